// The window's fitting rule: it takes exactly the rectangle of its visible
// controls, whenever one appears, disappears, moves or resizes; a suggestion
// slot gets the room its row leaves it; the window starts centred, wholly on
// its screen, and never moves by itself but to keep a grown window on it.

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
    const int grownRight = covered.width() - width(), grownDown = covered.height() - height();
    setFixedSize(covered.size());
    if (grownRight > 0 || grownDown > 0) keepOnScreen(grownRight, grownDown);
  }
  m_fitting = false;
}

QRect TForm1::screenRoom() const {
  const QScreen* screen = this->screen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TForm1::keepOnScreen(int grownRight, int grownDown) {
  // A window that grows to the right (the T9 panel shown) or down (larger
  // text) must not run off the screen's edge: it moves back as far as it grew
  // past it, never past the left or top edge, so that its corner and the
  // text box stay in sight. One that stood past the edge already, where the
  // user put it, stays there.
  if (!isVisible() || !this->screen()) return;
  const QRect room = screenRoom();
  const QRect frame = frameGeometry();
  const int overRight = std::min(frame.right() - room.right(), grownRight);
  const int overDown = std::min(frame.bottom() - room.bottom(), grownDown);
  QPoint to = frame.topLeft();
  if (overRight > 0) to.setX(std::max(room.left(), frame.left() - overRight));
  if (overDown > 0) to.setY(std::max(room.top(), frame.top() - overDown));
  if (to != frame.topLeft()) move(to);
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
    if (this->screen()) {
      // Centred; a window larger than its screen (a large scale factor on a
      // small screen) keeps its title bar and top-left corner on it.
      const QRect room = screenRoom();
      QRect frame = frameGeometry();
      frame.moveCenter(room.center());
      move(std::max(frame.left(), room.left()), std::max(frame.top(), room.top()));
    }
  }
}
