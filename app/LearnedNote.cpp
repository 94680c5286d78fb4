#include "app/LearnedNote.h"

#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "app/Accessibility.h"
#include "app/QtText.h"
#include "app/ShownWords.h"

namespace mirtal {
namespace {

QString learnedText(const std::vector<std::string>& words, bool whole) {
  QStringList all;
  if (whole)
    for (const std::string& word : words) all << ShownWord(word);
  return ru("Запомнены новые слова (%1): %2")
      .arg(static_cast<qulonglong>(words.size()))
      .arg(whole ? all.join(QStringLiteral(", ")) : SomeWords(words));
}

}  // namespace

LearnedNote::LearnedNote(QLabel* count, Announcer* announcer, QWidget* window)
    : QObject(window), m_count(count), m_announcer(announcer), m_window(window), m_timer(new QTimer(this)) {
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, &LearnedNote::hide);
}

void LearnedNote::setLearned(std::vector<std::string> added) {
  m_learned = std::move(added);
  showList();
}

void LearnedNote::showList() {
  if (m_learned.empty()) {
    m_count->setToolTip({});
    m_count->setAccessibleDescription({});
    return;
  }
  // The whole list, wrapped (only a rich-text tooltip wraps), however long:
  // the note shows a few words only.
  const QString whole = learnedText(m_learned, true);
  m_count->setToolTip(QStringLiteral("<p>") + whole.toHtmlEscaped() + QStringLiteral("</p>"));
  m_count->setAccessibleDescription(whole);
}

void LearnedNote::tell() {
  // A click that found nothing new says so, or the user cannot tell it from
  // a click that did not happen.
  const QString text = m_learned.empty() ? ru("Новых слов нет") : learnedText(m_learned, false);
  // Beside the count, over the window rather than in it: nothing moves. A
  // note of the window's own rather than Qt's tooltip, so that it goes at
  // once when the window closes or the user types on.
  if (!m_note) {
    m_note = new QLabel(m_window, Qt::ToolTip | Qt::FramelessWindowHint);
    m_note->setObjectName(QStringLiteral("LearnedWords"));
    m_note->setWindowTitle(ru("Запомненные слова"));
    m_note->setForegroundRole(QPalette::ToolTipText);
    m_note->setBackgroundRole(QPalette::ToolTipBase);
    m_note->setAutoFillBackground(true);
    m_note->setFrameShape(QFrame::Box);
    m_note->setMargin(3);
  }
  m_note->setText(text);
  m_note->adjustSize();
  m_note->move(m_count->mapToGlobal(QPoint(0, m_count->height())));
  m_note->show();
  m_timer->start(kShownMs);
  m_announcer->say(text);
}

void LearnedNote::hide() {
  if (m_note) m_note->hide();
}

void LearnedNote::forget(const std::vector<std::string>& removed) {
  const std::size_t before = m_learned.size();
  for (const std::string& word : removed) std::erase(m_learned, word);
  if (m_learned.size() == before) return;
  hide();
  showList();
}

}  // namespace mirtal
