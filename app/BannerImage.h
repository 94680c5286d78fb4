#pragma once
// The banner: a picture drawn scaled to fit with its proportions kept, centred.

#include <QImage>
#include <QWidget>

namespace mirtal {

class BannerImage : public QWidget {
  Q_OBJECT
 public:
  explicit BannerImage(QWidget* parent = nullptr);
  void setImage(const QImage& image);
  /// Where the picture is drawn inside the control.
  QRect pictureRect() const;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage m_image;
};

}  // namespace mirtal
