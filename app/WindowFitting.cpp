// The window's fitting rule: it takes exactly the rectangle of its visible
// controls, whenever one appears, disappears, moves or resizes; a suggestion
// slot gets the room its row leaves it; the window starts centred and never
// moves by itself but to keep a grown window on the screen.

#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <limits>
#include <optional>

#include "app/SlotLabel.h"
#include "app/Unit1.h"

using namespace mirtal;

int TForm1::slotRoom(const QLabel* label) const {
  // A slot ends before the first visible control to its right in its rows:
  // slots 1 to 3 at the captions of 4 to 6, slots 4 to 6 at the T9 panel or
  // the update notice while they are shown.
  const auto slotLabels = SuggestionSlots();
  const int top = label->y(), bottom = label->y() + label->height();
  std::optional<int> besideEnd;
  int othersRight = 0;
  for (const QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w->isHidden() || w->isWindow()) continue;
    if (std::find(slotLabels.begin(), slotLabels.end(), w) == slotLabels.end())
      othersRight = std::max(othersRight, w->x() + w->width());
    if (w != label && w->x() > label->x() && w->y() < bottom && top < w->y() + w->height())
      besideEnd = std::min(besideEnd.value_or(std::numeric_limits<int>::max()), w->x() - kSlotGap);
  }
  if (besideEnd) return std::max(0, *besideEnd - label->x());
  // With nothing there a slot is shown whole, the window growing with it up
  // to the screen's right edge where the window stands, never past it, so the
  // window never has to move; it always has the width the other controls
  // give the window anyway.
  const QScreen* screen = this->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const int end = isVisible()
                      ? room.right() - (frameGeometry().right() - geometry().right()) - mapToGlobal(QPoint()).x() + 1
                      : room.width() - (frameGeometry().width() - width());
  return std::max(0, std::max(end, othersRight) - label->x());
}

void TForm1::cutSlot(QLabel* slot) {
  const QSize whole = slot->sizeHint();
  const QSize cut(std::min(whole.width(), slotRoom(slot)), whole.height());
  if (slot->size() != cut) slot->resize(cut);
}

void TForm1::fitToControls() {
  if (m_fitting) return;
  m_fitting = true;
  QRect covered;
  const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* w : children)
    if (!w->isHidden() && !w->isWindow()) covered |= w->geometry();
  if (covered.isValid()) {
    const QPoint shift = covered.topLeft();
    if (!shift.isNull())
      for (QWidget* w : children)
        if (!w->isWindow()) w->move(w->pos() - shift);
    const int grownBy = covered.width() - width();
    setFixedSize(covered.size());
    if (grownBy > 0) keepOnScreen(grownBy);
  }
  m_fitting = false;
}

void TForm1::keepOnScreen(int grownBy) {
  // A window that grows to the right (the T9 panel shown) must not run off
  // the screen's edge: it moves left as far as it grew past it. One that
  // stood past the edge already, where the user put it, stays there.
  const QScreen* screen = this->screen();
  if (!isVisible() || !screen) return;
  const QRect room = screen->availableGeometry();
  const QRect frame = frameGeometry();
  const int overrun = std::min(frame.right() - room.right(), grownBy);
  if (overrun > 0) move(std::max(room.left(), frame.left() - overrun), frame.top());
}

void TForm1::refitOnControlChange(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
      if (watched->isWidgetType() && static_cast<QWidget*>(watched)->parentWidget() == this &&
          !static_cast<QWidget*>(watched)->isWindow()) {
        // Another control coming or going beside a slot changes its room.
        if (isVisible() && !m_fitting && !qobject_cast<SlotLabel*>(watched))
          for (QLabel* slot : SuggestionSlots()) cutSlot(slot);
        fitToControls();
      }
      break;
    default:
      break;
  }
}

void TForm1::showEvent(QShowEvent* event) {
  // The controls were shown first, so the window has fitted itself to them.
  QWidget::showEvent(event);
  if (!m_centred) {
    m_centred = true;
    if (QScreen* screen = this->screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
}
