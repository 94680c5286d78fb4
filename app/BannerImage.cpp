/*
 * Draws one picture scaled and centred in the control, and reports a left click released anywhere
 * over the control, empty margins included.
 */
#include "app/BannerImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace mirtal {

BannerImage::BannerImage(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void BannerImage::setImage(const QImage& image) {
  m_image = image;
  update();
}

QRect BannerImage::pictureRect() const {
  if (m_image.isNull()) return {};
  // A 200x100 picture in a 100x100 control becomes 100x50 and is drawn from y = 25.
  QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void BannerImage::paintEvent(QPaintEvent*) {
  if (m_image.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(pictureRect(), m_image);
}

void BannerImage::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the control is no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace mirtal
