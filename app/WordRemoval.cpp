// What the user learns of a learning click, and taking words out of the base
// again: the text box's context menu, a slot's own menu, and the question
// before anything goes. A removal is saved at once, as a learning is.

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "app/Accessibility.h"
#include "app/MemoBox.h"
#include "app/QtText.h"
#include "app/Unit1.h"
#include "wordbase/WordBase.h"

using namespace mirtal;

namespace {

// A word as a menu or a question shows it: a very long one (a pasted line
// learned as one word) by its two ends, so that no menu grows off the screen
// or takes long to measure.
QString shown(const std::string& word) {
  constexpr std::size_t kEnd = 30;
  if (word.size() <= 2 * kEnd + 1) return toQ(word);
  return toQ(word.substr(0, kEnd)) + QStringLiteral("…") + toQ(word.substr(word.size() - kEnd));
}

// The first few words and "…" for the rest: enough to recognise a typo,
// short enough to read at a glance.
QString someWords(const std::vector<std::string>& words) {
  constexpr std::size_t kShown = 5;
  QStringList shownWords;
  for (std::size_t i = 0; i < words.size() && i < kShown; ++i) shownWords << shown(words[i]);
  QString text = shownWords.join(QStringLiteral(", "));
  if (words.size() > kShown) text += QStringLiteral(" …");
  return text;
}

QString learnedText(const std::vector<std::string>& words, bool whole) {
  QStringList all;
  if (whole)
    for (const std::string& word : words) all << shown(word);
  return ru("Запомнены новые слова (%1): %2")
      .arg(static_cast<qulonglong>(words.size()))
      .arg(whole ? all.join(QStringLiteral(", ")) : someWords(words));
}

}  // namespace

void TForm1::showLearnedList(const std::vector<std::string>& words) {
  if (words.empty()) {
    Label1->setToolTip({});
    Label1->setAccessibleDescription({});
    return;
  }
  // The whole list, wrapped (only a rich-text tooltip wraps), however long:
  // the note shows a few words only.
  const QString whole = learnedText(words, true);
  Label1->setToolTip(QStringLiteral("<p>") + whole.toHtmlEscaped() + QStringLiteral("</p>"));
  Label1->setAccessibleDescription(whole);
}

void TForm1::showLearned(const std::vector<std::string>& added) {
  showLearnedList(added);
  // A click that found nothing new says so, or the user cannot tell it from
  // a click that did not happen.
  const QString text = added.empty() ? ru("Новых слов нет") : learnedText(added, false);
  // Beside the count, over the window rather than in it: nothing moves. A
  // note of the window's own rather than Qt's tooltip, so that it goes at
  // once when the window closes or the user types on.
  if (!m_learnedNote) {
    m_learnedNote = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    m_learnedNote->setObjectName(QStringLiteral("LearnedWords"));
    m_learnedNote->setWindowTitle(ru("Запомненные слова"));
    m_learnedNote->setForegroundRole(QPalette::ToolTipText);
    m_learnedNote->setBackgroundRole(QPalette::ToolTipBase);
    m_learnedNote->setAutoFillBackground(true);
    m_learnedNote->setFrameShape(QFrame::Box);
    m_learnedNote->setMargin(3);
    m_learnedNoteTimer = new QTimer(this);
    m_learnedNoteTimer->setSingleShot(true);
    connect(m_learnedNoteTimer, &QTimer::timeout, this, &TForm1::hideLearnedNote);
  }
  m_learnedNote->setText(text);
  m_learnedNote->adjustSize();
  m_learnedNote->move(Label1->mapToGlobal(QPoint(0, Label1->height())));
  m_learnedNote->show();
  m_learnedNoteTimer->start(10000);
  m_announcer->say(text);
}

void TForm1::hideLearnedNote() {
  if (m_learnedNote) m_learnedNote->hide();
}

void TForm1::extendMemoMenu(QMenu& menu) {
  menu.addSeparator();
  QMenu* remove = menu.addMenu(ru("Удалить слово из базы"));
  remove->setObjectName(QStringLiteral("RemoveWordMenu"));
  std::vector<std::string> offered;
  for (const QLabel* slot : SuggestionSlots()) {
    const std::string word = fromQ(slot->text());
    if (!word.empty() && std::find(offered.begin(), offered.end(), word) == offered.end()) offered.push_back(word);
  }
  for (const std::string& word : offered)
    connect(remove->addAction(shown(word)), &QAction::triggered, this,
            [this, word] { runGuarded([this, &word] { askAndRemove({word}); }); });
  remove->setEnabled(!offered.empty());

  QAction* forget =
      menu.addAction(ru("Забыть последние запомненные слова (%1)").arg(static_cast<qulonglong>(m_lastLearned.size())));
  forget->setObjectName(QStringLiteral("ForgetLastLearned"));
  forget->setEnabled(!m_lastLearned.empty());
  connect(forget, &QAction::triggered, this, [this] { runGuarded([this] { askAndRemove(m_lastLearned); }); });
}

void TForm1::showSlotMenu(QLabel* slot, const QPoint& pos) {
  const std::string word = fromQ(slot->text());
  if (word.empty()) return;
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("SlotMenu"));
  QAction* remove = menu.addAction(ru("Удалить «%1» из базы").arg(shown(word)));
  if (menu.exec(slot->mapToGlobal(pos)) == remove) runGuarded([this, &word] { askAndRemove({word}); });
}

void TForm1::askAndRemove(std::vector<std::string> words) {
  if (words.empty()) return;
  // A slow hand may have picked the wrong entry: Нет is the default.
  const QString question = words.size() == 1 ? ru("Удалить «%1» из базы?").arg(shown(words.front()))
                                             : ru("Удалить из базы последние запомненные слова (%1): %2?")
                                                   .arg(static_cast<qulonglong>(words.size()))
                                                   .arg(someWords(words));
  QMessageBox box(QMessageBox::Question, QStringLiteral("Mirtal"), question, QMessageBox::Yes | QMessageBox::No, this);
  box.setObjectName(QStringLiteral("RemoveWordQuestion"));
  box.button(QMessageBox::Yes)->setText(ru("Да"));
  box.button(QMessageBox::No)->setText(ru("Нет"));
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  if (box.exec() != QMessageBox::Yes) return;

  const std::size_t learnedBefore = m_lastLearned.size();
  for (const std::string& word : words) {
    WordBase->remove(word);
    std::erase(m_lastLearned, word);
  }
  // The note must not name words that are gone.
  if (m_lastLearned.size() != learnedBefore) {
    hideLearnedNote();
    showLearnedList(m_lastLearned);
  }
  setCaption(Label1, WordCountText(*WordBase));
  // The slots change at once, not at the next key.
  Memo1KeyUp();
  // Saved at once, as a learning is; when that fails the words stay out of
  // the base in memory and the next save takes them out of the file too.
  saveWordBase();
}
