#include "app/SlotLabel.h"

#include <QPainter>
#include <QStyle>

namespace mirtal {

namespace {

// Wider than any screen, yet far from overflowing the window's sums.
constexpr int kWiderThanAnyScreen = 1 << 20;

}  // namespace

QString SlotLabel::shownText() const {
  const int room = contentsRect().width();
  if (!tooLongToMeasure()) return fontMetrics().elidedText(text(), Qt::ElideMiddle, room);
  // Half the measured length from each end is more than any room shows.
  constexpr qsizetype half = kMeasuredLength / 2;
  const QString ends = text().left(half) + text().right(half);
  const QString shown = fontMetrics().elidedText(ends, Qt::ElideMiddle, room);
  // The ends fit whole only when their letters take no room at all; the
  // ellipsis still says that the middle is missing.
  return shown == ends ? text().left(half) + QChar(0x2026) + text().right(half) : shown;
}

QSize SlotLabel::sizeHint() const {
  if (!tooLongToMeasure()) return QLabel::sizeHint();
  const QMargins m = contentsMargins();
  return {kWiderThanAnyScreen, fontMetrics().height() + m.top() + m.bottom() + 2 * margin()};
}

QSize SlotLabel::minimumSizeHint() const {
  if (!tooLongToMeasure()) return QLabel::minimumSizeHint();
  return {0, sizeHint().height()};
}

void SlotLabel::paintEvent(QPaintEvent* event) {
  const QString shown = shownText();
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), shown, foregroundRole());
}

}  // namespace mirtal
