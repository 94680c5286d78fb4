#pragma once
// A suggestion slot: a label that holds its whole word and, when the word is
// wider than the room it is given, draws it with an ellipsis in the middle:
// the start the user typed and the ending that tells words apart both show.

#include <QLabel>

namespace mirtal {

class SlotLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

  /// The text as drawn at the label's present width.
  QString shownText() const;
  /// The whole word's size; a word too long for any screen is not measured
  /// (a word of a megabyte took seconds) and asks for more room than there is.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  /// Words longer than this are never measured whole: only their ends can show.
  static constexpr qsizetype kMeasuredLength = 1024;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool tooLongToMeasure() const { return text().size() > kMeasuredLength; }
};

}  // namespace mirtal
