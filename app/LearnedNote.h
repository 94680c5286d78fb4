#pragma once
// What the user learns of a learning click: a note under the word count for
// a while, the whole list in the count's tooltip, the same spoken to a screen
// reader. It keeps that list while its words are in the base, so that they
// can be forgotten again.

#include <QObject>
#include <string>
#include <vector>

class QLabel;
class QTimer;
class QWidget;

namespace mirtal {

class Announcer;

class LearnedNote : public QObject {
  Q_OBJECT
 public:
  /// `count` is the label of the word count the note stands under.
  LearnedNote(QLabel* count, Announcer* announcer, QWidget* window);

  /// The words the last learning click added (maybe none), in text order.
  void setLearned(std::vector<std::string> added);
  /// Shows and speaks what the last learning added, or that it added nothing.
  void tell();
  /// The note has been seen (the user typed on, the window closes).
  void hide();
  /// Words taken out of the base: the note must not name words that are gone.
  void forget(const std::vector<std::string>& removed);
  /// What the last learning added and is still in the base.
  const std::vector<std::string>& learned() const { return m_learned; }

  /// How long the note stays when nothing puts it away.
  static constexpr int kShownMs = 10000;

 private:
  void showList();

  QLabel* m_count;
  Announcer* m_announcer;
  QWidget* m_window;
  QLabel* m_note = nullptr;  // made at the first learning
  QTimer* m_timer;
  std::vector<std::string> m_learned;
};

}  // namespace mirtal
