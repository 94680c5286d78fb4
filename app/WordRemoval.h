#pragma once
// Taking words out of the base again: the text box's context menu, a slot's
// own menu, and the question before anything goes. It knows the window only
// through the few things a removal needs of it.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QPoint;
class QWidget;

namespace mirtal {

/// What removing words needs of the window.
struct RemovalSite {
  /// The words the slots offer now, slot 1 first.
  std::function<std::vector<std::string>()> offeredWords;
  /// What the last learning click added and is still in the base.
  std::function<std::vector<std::string>()> lastLearned;
  /// Takes the words out of the base and saves it; it reports its own errors.
  std::function<void(const std::vector<std::string>&)> remove;
};

class WordRemoval : public QObject {
  Q_OBJECT
 public:
  WordRemoval(RemovalSite site, QWidget* window);

  /// Adds "Удалить слово из базы" (the slots' words) and "Забыть последние
  /// запомненные слова" to the text box's context menu.
  void extendMemoMenu(QMenu& menu);
  /// A slot's own menu, at `pos` in the slot; nothing on an empty slot.
  void showSlotMenu(QLabel* slot, const QPoint& pos);
  /// Asks, Нет by default, then has the words removed.
  void askAndRemove(const std::vector<std::string>& words);

 private:
  RemovalSite m_site;
  QWidget* m_window;
};

}  // namespace mirtal
