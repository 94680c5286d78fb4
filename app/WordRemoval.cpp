/*
 * Builds the menu entries that take words out of the base and puts a yes-or-no question before
 * each removal. Entries of the text box's menu and of a slot's menu both end in askAndRemove,
 * which calls the site's remove only after a yes. Words are read afresh from the site's callbacks
 * or the slot's label, so no list is kept here between calls.
 */
#include "app/WordRemoval.h"

#include <QLabel>
#include <QMenu>
#include <algorithm>

#include "app/QtText.h"
#include "app/Questions.h"
#include "app/ShownWords.h"

namespace mirtal {

WordRemoval::WordRemoval(RemovalSite site, QWidget* window)
    : QObject(window), m_site(std::move(site)), m_window(window) {}

void WordRemoval::extendMemoMenu(QMenu& menu) {
  menu.addSeparator();
  QMenu* remove = menu.addMenu(ru("Удалить слово из базы"));
  remove->setObjectName(QStringLiteral("RemoveWordMenu"));
  std::vector<std::string> offered;
  // Empty slots and repeats are dropped, slot order kept: "a", "", "a", "b" gives entries for "a"
  // and "b".
  for (const std::string& word : m_site.offeredWords())
    if (!word.empty() && std::find(offered.begin(), offered.end(), word) == offered.end()) offered.push_back(word);
  // Each action holds its own copy of the word, since the local list is gone once this returns.
  for (const std::string& word : offered)
    connect(remove->addAction(ShownWord(word)), &QAction::triggered, this, [this, word] { askAndRemove({word}); });
  remove->setEnabled(!offered.empty());

  const std::vector<std::string> learned = m_site.lastLearned();
  QAction* forget =
      menu.addAction(ru("Забыть последние запомненные слова (%1)").arg(static_cast<qulonglong>(learned.size())));
  forget->setObjectName(QStringLiteral("ForgetLastLearned"));
  forget->setEnabled(!learned.empty());
  // The list as it is when the item is chosen, not when the menu opened.
  connect(forget, &QAction::triggered, this, [this] { askAndRemove(m_site.lastLearned()); });
}

void WordRemoval::showSlotMenu(QLabel* slot, const QPoint& pos) {
  // Copied before the menu opens, so a slot that changes meanwhile cannot change which word is
  // removed.
  const std::string word = fromQ(slot->text());
  if (word.empty()) return;
  QMenu menu(m_window);
  menu.setObjectName(QStringLiteral("SlotMenu"));
  QAction* remove = menu.addAction(ru("Удалить «%1» из базы").arg(ShownWord(word)));
  // A dismissed menu gives null, which matches no action, so nothing is asked.
  if (menu.exec(slot->mapToGlobal(pos)) == remove) askAndRemove({word});
}

void WordRemoval::askAndRemove(const std::vector<std::string>& words) {
  if (words.empty()) return;
  // A slow hand may have picked the wrong entry: Нет is the default.
  const QString question = words.size() == 1 ? ru("Удалить «%1» из базы?").arg(ShownWord(words.front()))
                                             : ru("Удалить из базы последние запомненные слова (%1): %2?")
                                                   .arg(static_cast<qulonglong>(words.size()))
                                                   .arg(SomeWords(words));
  if (!AskYesNo(m_window, "RemoveWordQuestion", QMessageBox::Question, question, false)) return;
  m_site.remove(words);
}

}  // namespace mirtal
