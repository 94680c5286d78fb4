// The size of the user's words: the text box, the slots and the T9 proposal
// and list take the size the user sets (Ctrl+plus, Ctrl+minus, Ctrl+0,
// Ctrl+wheel). Taller slot rows and a taller proposal push what lies under
// them down, and the window fits itself to its controls as always.

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QWheelEvent>
#include <algorithm>

#include "app/MemoBox.h"
#include "app/Unit1.h"

void TForm1::changeTextSize(int steps) {
  const int now = m_textPoints != 0 ? m_textPoints : qRound(QFontInfo(m_designTextFont).pointSizeF());
  setTextPoints(std::clamp(now + steps, kSmallestTextPoints, kLargestTextPoints));
}

void TForm1::setTextPoints(int points) {
  if (points != 0) points = std::clamp(points, kSmallestTextPoints, kLargestTextPoints);
  m_textPoints = points;
  QFont text = m_designTextFont;
  if (points != 0) text.setPointSize(points);
  for (QWidget* w : std::initializer_list<QWidget*>{Memo1, Edit4, ListBox1}) w->setFont(text);
  // The slots never get smaller than the design draws them: they are read at
  // a glance while typing.
  QFont slotText = m_designSlotFont;
  if (points != 0) {
    slotText.setPointSize(points);
    if (QFontMetrics(slotText).height() < QFontMetrics(m_designSlotFont).height()) slotText = m_designSlotFont;
  }

  const auto slotLabels = SuggestionSlots();
  const std::array<QLabel*, 6> captions = {Label12, Label13, Label14, Label17, Label18, Label19};
  const auto inPanel = [this](const QWidget* w) {
    return std::find(m_t9Panel.begin(), m_t9Panel.end(), w) != m_t9Panel.end();
  };
  const int rowGrowth = std::max(0, QFontMetrics(slotText).height() - QFontMetrics(m_designSlotFont).height());
  const int rowDelta = rowGrowth - m_slotRowGrowth;
  if (rowDelta != 0) {
    // What lies under the slot rows moves down by as much as the three rows grew.
    const int below = CheckBox1->y();
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (w->isWindow() || inPanel(w) || w->y() < below) continue;
      if (std::find(slotLabels.begin(), slotLabels.end(), w) != slotLabels.end()) continue;
      w->move(w->x(), w->y() + 3 * rowDelta);
    }
    // Each row moves by the growth of the rows above it; a caption stays
    // beside the middle of its slot.
    const int captionDelta = rowGrowth / 2 - m_slotRowGrowth / 2;
    for (std::size_t k = 0; k < slotLabels.size(); ++k) {
      const int row = static_cast<int>(k % 3);
      slotLabels[k]->move(slotLabels[k]->x(), slotLabels[k]->y() + row * rowDelta);
      captions[k]->move(captions[k]->x(), captions[k]->y() + row * rowDelta + captionDelta);
    }
    m_slotRowGrowth = rowGrowth;
  }
  for (QLabel* slot : slotLabels) {
    slot->setFont(slotText);
    cutSlot(slot);
  }

  // The proposal grows to its text's height; the panel's controls under it move down.
  const int editDelta = Edit4->sizeHint().height() - (Edit4->height() - m_edit4Growth);
  const int editGrowth = std::max(0, editDelta);
  if (editGrowth != m_edit4Growth) {
    const int shift = editGrowth - m_edit4Growth;
    for (QWidget* w : m_t9Panel)
      if (w != Edit4 && w->y() > Edit4->y()) w->move(w->x(), w->y() + shift);
    Edit4->resize(Edit4->width(), Edit4->height() + shift);
    m_edit4Growth = editGrowth;
  }
}

bool TForm1::textSizeKeyEvent(QObject* watched, QEvent* event) {
  // The window's own controls only, not a dialog of it.
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || static_cast<QWidget*>(watched)->isWindow())
    return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Shift gives plus on most layouts, the keypad has a plus of its own: both
  // count; Ctrl+Alt is AltGr, which types.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (mods != Qt::ControlModifier) return false;
  switch (key->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      guarded([this] { changeTextSize(1); });
      return true;
    case Qt::Key_Minus:
      guarded([this] { changeTextSize(-1); });
      return true;
    case Qt::Key_0:
      guarded([this] { setTextPoints(0); });
      return true;
    default:
      return false;
  }
}

void TForm1::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) return QWidget::wheelEvent(event);
  // A fine-grained wheel or touchpad sends parts of a step.
  m_wheelRest += event->angleDelta().y();
  const int steps = m_wheelRest / QWheelEvent::DefaultDeltasPerStep;
  m_wheelRest -= steps * QWheelEvent::DefaultDeltasPerStep;
  if (steps != 0) changeTextSize(steps);
  event->accept();
}
