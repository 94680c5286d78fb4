#pragma once
// Stands in for the system's asynchronous key state: watches the keys of every
// control of the application (other programs' keys are not watched) and
// answers for the space bar, Ctrl and the main keyboard's digits 1 to 6.

#include <QObject>
#include <QString>
#include <array>

#include "completion/Acceptance.h"

class QKeyEvent;

namespace mirtal {

class AppKeyState : public QObject, public KeyStateSource {
  Q_OBJECT
 public:
  /// Installs itself as an application-wide event filter. `platform` names
  /// the windowing platform whose scan codes identify the digit keys (the
  /// running one when empty).
  explicit AppKeyState(QObject* parent = nullptr, const QString& platform = {});
  ~AppKeyState() override;

  /// The space bar and a digit answer when down now or pressed since their
  /// previous query. Ctrl answers for the digit asked just before it: when it
  /// is down now, or it was down at some moment while that digit was down
  /// since the digit's previous query. So a Ctrl+digit chord that really
  /// happened and was not taken at once (chordPressed) is taken at the next
  /// poll, however short it was, and a Ctrl pressed long before a lone digit
  /// never makes a chord with it.
  bool query(int virtualKey) override;

  /// Forgets the space bar's "pressed since" memory at each poll, so a space
  /// typed elsewhere cannot take a suggestion much later. A chord's memory
  /// needs no expiry: every poll asks every digit and so consumes it.
  void expireMemories();

  /// The virtual key of a key event: the digits by their physical key where
  /// the platform's scan codes are known, so Shift or the layout cannot hide
  /// them; 0 for keys not watched (the numeric keypad's digits among them).
  int virtualKeyOf(const QKeyEvent& event) const;

 signals:
  /// A digit went down while Ctrl was down: a chord seen as it happened, to
  /// be taken at once, before the next key. That press is then spent: no
  /// poll takes it again while it is held, as no poll takes a chord twice
  /// (a slow release or a tremor must not insert again); Ctrl or the digit
  /// let go and pressed again is a new press.
  void chordPressed(int slot);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Key {
    bool down = false;
    bool pressedSince = false;
    bool chordSince = false;    // digits only: Ctrl was down with it since its previous query
    bool takenAtOnce = false;   // digits only: this press was a chord taken as it went down
    bool pollPassesIt = false;  // digits only: taken at once, and no poll has seen it since
    bool spent = false;         // digits only: this press made a chord that was taken, at once or at a poll
  };
  Key* slotFor(int virtualKey);
  void keyDown(int virtualKey, bool autoRepeat = false);
  void keyUp(int virtualKey);
  /// Ctrl is up: a digit still held makes a new chord only with a new Ctrl.
  void controlUp();

  Key m_space, m_control;
  std::array<Key, 6> m_digits{};
  bool m_askedDigitChord = false;    // the chord memory of the digit asked last
  Key* m_askedDigit = nullptr;       // the digit asked last, when it answered
  quint32 m_firstDigitScanCode = 0;  // scan code of the digit 1 key; 0 where unknown
};

}  // namespace mirtal
