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

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace mirtal
