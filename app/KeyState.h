#pragma once
// Stands in for the system's asynchronous key state: watches the keys of every
// control of the application (other programs' keys are not watched) and
// answers for the space bar, Ctrl and the main keyboard's digits 1 to 6.

#include <QObject>
#include <array>

#include "completion/Acceptance.h"

class QKeyEvent;

namespace mirtal {

class AppKeyState : public QObject, public KeyStateSource {
  Q_OBJECT
 public:
  /// Installs itself as an application-wide event filter.
  explicit AppKeyState(QObject* parent = nullptr);
  ~AppKeyState() override;

  bool query(int virtualKey) override;

  /// Forgets every "pressed since the previous query" memory, so that a key
  /// nobody asked about cannot fire long after it was pressed.
  void expireMemories();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Key {
    bool down = false;
    bool pressedSince = false;
  };
  static int virtualKeyOf(const QKeyEvent& event);
  Key* slotFor(int virtualKey);
  void releaseAll();

  Key m_space, m_control;
  std::array<Key, 6> m_digits{};
};

}  // namespace mirtal
