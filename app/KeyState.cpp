#include "app/KeyState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace mirtal {

namespace {

// The scan code of the main keyboard's 1; 2 to 6 follow it. X11 and Wayland
// give evdev codes plus 8, Windows its set-1 codes.
quint32 firstDigitScanCode(const QString& platform) {
  if (platform == QLatin1String("xcb") || platform == QLatin1String("wayland")) return 10;
  if (platform == QLatin1String("windows")) return 2;
  return 0;
}

// Without scan codes a shifted digit is known by its character on the Latin
// and the Russian layouts: ! @ # $ % ^ and ! " № ; % :.
int digitOfShiftedKey(int key) {
  switch (key) {
    case Qt::Key_Exclam:
      return 1;
    case Qt::Key_At:
    case Qt::Key_QuoteDbl:
      return 2;
    case Qt::Key_NumberSign:
    case 0x2116:
      return 3;  // №
    case Qt::Key_Dollar:
    case Qt::Key_Semicolon:
      return 4;
    case Qt::Key_Percent:
      return 5;
    case Qt::Key_AsciiCircum:
    case Qt::Key_Colon:
      return 6;
    default:
      return 0;
  }
}

}  // namespace

AppKeyState::AppKeyState(QObject* parent, const QString& platform)
    : QObject(parent),
      m_firstDigitScanCode(firstDigitScanCode(platform.isEmpty() ? QGuiApplication::platformName() : platform)) {
  QCoreApplication::instance()->installEventFilter(this);
}

AppKeyState::~AppKeyState() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

int AppKeyState::virtualKeyOf(const QKeyEvent& event) const {
  const int key = event.key();
  if (key == Qt::Key_Control) return vk::Control;
  if (key == Qt::Key_Space) return vk::Space;
  if (event.modifiers() & Qt::KeypadModifier) return 0;  // the keypad's digits are other keys
  const quint32 scan = event.nativeScanCode();
  if (m_firstDigitScanCode != 0 && scan != 0) {
    if (scan >= m_firstDigitScanCode && scan < m_firstDigitScanCode + 6)
      return vk::Digit1 + static_cast<int>(scan - m_firstDigitScanCode);
    return 0;
  }
  if (key >= Qt::Key_1 && key <= Qt::Key_6) return vk::Digit1 + (key - Qt::Key_1);
  if (event.modifiers() & Qt::ShiftModifier) {
    if (const int digit = digitOfShiftedKey(key)) return vk::Digit1 + digit - 1;
  }
  return 0;
}

AppKeyState::Key* AppKeyState::slotFor(int virtualKey) {
  if (virtualKey == vk::Space) return &m_space;
  if (virtualKey == vk::Control) return &m_control;
  if (virtualKey >= vk::Digit1 && virtualKey < vk::Digit1 + 6) return &m_digits[virtualKey - vk::Digit1];
  return nullptr;
}

bool AppKeyState::query(int virtualKey) {
  Key* k = slotFor(virtualKey);
  if (!k) return false;
  if (k == &m_control) {
    const bool answer = m_control.down || m_askedDigitChord;
    // The chord is taken now: while it stays held it is no new press.
    if (answer && m_askedDigit) m_askedDigit->spent = true;
    m_askedDigitChord = false;
    m_askedDigit = nullptr;
    return answer;
  }
  // The poll right after a chord taken at once would take the same press
  // again whenever a tick fell into it, however short it was.
  const bool answer = ((k->down && !k->spent) || k->pressedSince) && !k->pollPassesIt;
  if (k != &m_space) {
    m_askedDigitChord = answer && (k->chordSince || (k->down && m_control.down));
    m_askedDigit = answer ? k : nullptr;
  }
  k->pressedSince = k->chordSince = k->pollPassesIt = false;
  return answer;
}

void AppKeyState::expireMemories() { m_space.pressedSince = false; }

void AppKeyState::keyDown(int virtualKey, bool autoRepeat) {
  Key* k = slotFor(virtualKey);
  if (!k) return;
  // One press is seen several times (the override, the widget, its parents)
  // and a held key repeats; a press taken at once must not come back as a
  // memory for the poll.
  if (k->takenAtOnce) return;
  const bool wasDown = k->down;
  if (!wasDown && !autoRepeat) k->spent = false;
  k->down = true;
  // A held chord's repeats are the same press, already taken.
  if (k->spent) return;
  k->pressedSince = true;
  // Both keys down at one moment, in whichever order they went down; a Ctrl
  // pressed anew makes a new chord with a digit still held. Every key that
  // comes with Ctrl down passes here too, and is no new Ctrl.
  if (k == &m_control) {
    if (wasDown) return;
    for (Key& d : m_digits) {
      d.spent = d.takenAtOnce = d.pollPassesIt = false;
      if (d.down) d.chordSince = true;
    }
  } else if (k != &m_space && m_control.down) {
    // A key's repeat is no new press (its first press may have gone to
    // another program): the poll takes it while it is held.
    if (wasDown || autoRepeat) {
      k->chordSince = true;
      return;
    }
    k->takenAtOnce = k->pollPassesIt = k->spent = true;
    k->pressedSince = k->chordSince = false;
    emit chordPressed(static_cast<int>(k - m_digits.data()) + 1);
  }
}

void AppKeyState::keyUp(int virtualKey) {
  if (virtualKey == vk::Control) return controlUp();
  if (Key* k = slotFor(virtualKey)) k->down = k->takenAtOnce = k->pollPassesIt = k->spent = false;
}

void AppKeyState::controlUp() {
  m_control.down = false;
  for (Key& d : m_digits) d.spent = false;
}

bool AppKeyState::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
      // A key press reaches several objects (override, then the widget, its
      // parents); marking it down twice is harmless.
      auto* ke = static_cast<QKeyEvent*>(event);
      const int virtualKey = virtualKeyOf(*ke);
      // The modifiers a key comes with are the truth about Ctrl, also when
      // its own press or release went to another program; so Ctrl first,
      // then the key that came with it.
      if (ke->modifiers() & Qt::ControlModifier)
        keyDown(vk::Control);
      else if (virtualKey != vk::Control)
        controlUp();
      keyDown(virtualKey, ke->isAutoRepeat());
      break;
    }
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(event);
      if (!ke->isAutoRepeat()) keyUp(virtualKeyOf(*ke));
      break;
    }
    case QEvent::ApplicationDeactivate:
      // Releases while another program has the keyboard never reach us, so
      // every key counts as up; what was pressed before is still taken.
      m_space.down = m_control.down = false;
      for (Key& d : m_digits) d.down = d.takenAtOnce = d.pollPassesIt = d.spent = false;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace mirtal
