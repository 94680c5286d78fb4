#include "app/MemoBox.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QWheelEvent>
#include <memory>

#include "app/QtText.h"
#include "wordbase/Cp1251.h"

namespace mirtal {

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Tab moves on to the next control, as in a dialog, rather than typing a tab.
  setTabChangesFocus(true);
}

QString MemoBox::representable(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += u'?';
      ++i;
    } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n' || c == u'\r' ||
               cp1251::canEncode(c.unicode())) {
      out += c;
    } else {
      out += u'?';
    }
  }
  return out;
}

std::string MemoBox::wholeText() const {
  const QString raw = document()->toRawText();
  std::string out;
  out.reserve(static_cast<std::size_t>(raw.size()));
  for (QChar c : raw) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
      out += "\r\n";
    else
      out += cp1251::fromUnit(c.unicode());
  }
  return out;
}

std::string MemoBox::lastLine() const {
  // Shift+Enter breaks a line inside a paragraph; it is a line break all the same.
  const QString block = document()->lastBlock().text();
  return fromQ(block.mid(block.lastIndexOf(QChar::LineSeparator) + 1));
}

void MemoBox::insertAtCaret(const std::string& cp1251Text) {
  QTextCursor cursor = textCursor();
  // With undo switched off the insertion is not recorded, and the undo
  // history before it is dropped, so undo cannot take it back.
  document()->setUndoRedoEnabled(false);
  if (cursor.hasSelection()) cursor.removeSelectedText();
  if (!cp1251Text.empty()) cursor.insertText(toQ(cp1251Text));
  document()->setUndoRedoEnabled(true);
  setTextCursor(cursor);
}

void MemoBox::clearSilently() {
  const QSignalBlocker blocker(this);
  // Removed as one edit that undo takes back; clear() would start a new
  // document and drop the undo history with the text.
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  all.removeSelectedText();
}

void MemoBox::keyPressEvent(QKeyEvent* event) {
  // The menu key and Shift+F10 open the context menu at the caret on every
  // platform; some send no context menu event of their own for them.
  const bool shiftOnly = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
  if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && shiftOnly)) {
    showContextMenu(viewport()->mapToGlobal(cursorRect().bottomLeft()));
    event->accept();
    return;
  }
  const QString text = event->text();
  const QString fixed = representable(text);
  if (fixed == text) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  QKeyEvent replaced(event->type(), event->key(), event->modifiers(), fixed, event->isAutoRepeat(),
                     static_cast<quint16>(event->count()));
  QPlainTextEdit::keyPressEvent(&replaced);
  event->setAccepted(replaced.isAccepted());
}

void MemoBox::contextMenuEvent(QContextMenuEvent* event) {
  showContextMenu(event->reason() == QContextMenuEvent::Keyboard ? viewport()->mapToGlobal(cursorRect().bottomLeft())
                                                                 : event->globalPos());
  event->accept();
}

void MemoBox::showContextMenu(const QPoint& globalPos) {
  // A platform that also turns the menu key into a context menu event would
  // otherwise open a second menu over the first.
  if (m_menuOpen) return;
  m_menuOpen = true;
  const std::unique_ptr<QMenu> menu(createStandardContextMenu());
  menu->setObjectName(QStringLiteral("Memo1Menu"));
  if (m_extendMenu) m_extendMenu(*menu);
  menu->exec(globalPos);
  m_menuOpen = false;
}

void MemoBox::inputMethodEvent(QInputMethodEvent* event) {
  const QString fixed = representable(event->commitString());
  if (fixed == event->commitString()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent replaced(event->preeditString(), event->attributes());
  replaced.setCommitString(fixed, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&replaced);
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  QMimeData plain;
  plain.setText(representable(source->text()));
  QPlainTextEdit::insertFromMimeData(&plain);
}

void MemoBox::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    event->ignore();
    return;
  }
  QPlainTextEdit::wheelEvent(event);
}

}  // namespace mirtal
