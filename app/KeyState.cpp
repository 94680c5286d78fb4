#include "app/KeyState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace mirtal {

AppKeyState::AppKeyState(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
}

AppKeyState::~AppKeyState() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

int AppKeyState::virtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  if (key == Qt::Key_Control) return vk::Control;
  if (key == Qt::Key_Space) return vk::Space;
  if (event.modifiers() & Qt::KeypadModifier) return 0;  // the keypad's digits are other keys
  if (key >= Qt::Key_1 && key <= Qt::Key_6) return vk::Digit1 + (key - Qt::Key_1);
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
  const bool answer = k->down || k->pressedSince;
  k->pressedSince = false;
  return answer;
}

void AppKeyState::expireMemories() {
  m_space.pressedSince = m_control.pressedSince = false;
  for (auto& d : m_digits) d.pressedSince = false;
}

void AppKeyState::releaseAll() {
  m_space = m_control = Key{};
  m_digits.fill(Key{});
}

bool AppKeyState::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
      // A key press reaches several objects (override, then the widget, its
      // parents); marking it down twice is harmless.
      auto* ke = static_cast<QKeyEvent*>(event);
      if (Key* k = slotFor(virtualKeyOf(*ke))) {
        k->down = true;
        k->pressedSince = true;
      }
      break;
    }
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(event);
      if (ke->isAutoRepeat()) break;
      if (Key* k = slotFor(virtualKeyOf(*ke))) k->down = false;
      break;
    }
    case QEvent::ApplicationDeactivate:
      // Releases while another program has the keyboard never reach us.
      releaseAll();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace mirtal
