/*
 * Tracks whether the memo's text exists only in the window, and drives the draft, the save dialog
 * and the closing question from that. The memo's textChanged signal sets m_unsaved and starts the
 * draft's delay; saving or copying clears the flag and removes the draft. A save passes from the
 * dialog through the name refusal and the replace question to the write, and the flag falls only
 * once the write has returned.
 */
#include "app/TextSaving.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTextCursor>

#include "app/MemoBox.h"
#include "app/QtText.h"
#include "app/Questions.h"
#include "app/SavedText.h"
#include "app/TextDraft.h"
#include "app/TextSaveDialog.h"
#include "wordbase/ProgramFiles.h"

namespace mirtal {

TextSaving::TextSaving(MemoBox* memo, TextSaveDialog* dialog, QWidget* window)
    : QObject(window), m_memo(memo), m_dialog(dialog), m_window(window) {
  // The draft calls back when its delay ends, so it stores the text of that moment, not of the
  // change that started the delay.
  m_draft = new TextDraft(
      kDraftFile,
      [this]() -> std::optional<std::string> {
        if (!atRisk()) return std::nullopt;
        return m_memo->wholeText();
      },
      this);
  dialog->setRefusal([this](const QString& chosen) { return refusesName(chosen); });
  connect(memo, &QPlainTextEdit::textChanged, this, [this] {
    m_unsaved = true;
    m_draft->textChanged();
  });
}

// An emptied memo is not at risk even with m_unsaved set, so the next draft update removes the
// file.
bool TextSaving::atRisk() const { return m_unsaved && !m_memo->document()->isEmpty(); }

bool TextSaving::save() {
  for (;;) {
    // The name is kept without ".txt": after "a" was written to "a.txt", the dialog offers "a"
    // again and the suffix does not pile up.
    m_dialog->selectFile(m_chosenName);
    if (m_dialog->exec() == QDialog::Accepted) break;
    // A native dialog closes before its name is refused: it opens again.
    if (!m_dialog->refusedLast()) return false;
  }
  const QStringList chosen = m_dialog->selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return false;
  m_chosenName = chosen.front();
  // UTF-16 into the path: a narrow name would pass through the ANSI code page
  // on Windows, which holds few of the names a user may type.
  const std::filesystem::path file((m_chosenName + QStringLiteral(".txt")).toStdU16String());
  // The dialog saw the name without ".txt", so it cannot have asked.
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && !isLastWritten(file) && !confirmReplace(file)) return false;
  // If this throws, the lines below are skipped: m_unsaved stays set and the draft stays on disk.
  writeWholeFile(file, SavedTextBytes(m_memo->wholeText()), &m_writtenIdentity);
  m_writtenFile = std::filesystem::absolute(file, ec);
  m_unsaved = false;
  m_draft->discard();
  return true;
}

void TextSaving::copied() {
  m_unsaved = false;
  m_draft->discard();
}

bool TextSaving::askBeforeClose() {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Mirtal"),
                  ru("Текст не сохранён. Сохранить его перед закрытием?"),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_window);
  box.setObjectName(QStringLiteral("SaveTextQuestion"));
  box.button(QMessageBox::Save)->setText(ru("Сохранить"));
  box.button(QMessageBox::Discard)->setText(ru("Не сохранять"));
  box.button(QMessageBox::Cancel)->setText(ru("Отмена"));
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Discard:
      return true;
    case QMessageBox::Save:
      // A save given up in the dialog or at the replace question returns false, which here means
      // do not close.
      return save();
    default:
      return false;
  }
}

// m_unsaved is left as it is, so a later keepDraftNow() would write the draft again.
void TextSaving::letGo() { m_draft->discard(); }

void TextSaving::offerDraft() {
  const std::optional<std::string> text = m_draft->leftOver();
  if (!text) return;
  if (!AskYesNo(m_window, "DraftQuestion", QMessageBox::Question, ru("Восстановить текст, который не был сохранён?"),
                true)) {
    m_draft->discard();
    return;
  }
  QString restored = toQ(*text);
  // Undoes the CR LF that wholeText() puts between lines.
  restored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_memo->setPlainText(restored);
  m_memo->moveCursor(QTextCursor::End);
  // Still saved nowhere but in the draft.
  m_unsaved = true;
}

void TextSaving::keepDraftNow() { m_draft->update(); }

bool TextSaving::refusesName(const QString& chosen) {
  // Tests the name save() would write: "bd" is checked as "bd.txt".
  const QString name = chosen + QStringLiteral(".txt");
  if (!IsProgramFile(std::filesystem::path(name.toStdU16String()), std::filesystem::current_path())) return false;
  Tell(m_dialog, "ProgramFileRefusal", QMessageBox::Warning,
       ru("Под именем «%1» в этой папке программа хранит свои файлы (базу слов bd.txt, info.txt): текст "
          "записался бы вместо них. Выберите другое имя.")
           .arg(QFileInfo(name).fileName()));
  return true;
}

bool TextSaving::isLastWritten(const std::filesystem::path& file) const {
  if (m_writtenFile.empty()) return false;
  std::error_code ec;
  FileIdentity now;
  // The path alone is not enough: a file put in its place since then has another identity, and the
  // user is asked. A failed identityOf() leads to the question too.
  return std::filesystem::absolute(file, ec) == m_writtenFile && identityOf(file, now) && now == m_writtenIdentity;
}

bool TextSaving::confirmReplace(const std::filesystem::path& file) {
  const QString shown =
      QDir::toNativeSeparators(QString::fromStdU16String(std::filesystem::absolute(file).u16string()));
  // Replacing loses the other file; not replacing loses nothing.
  return AskYesNo(m_window, "ReplaceQuestion", QMessageBox::Warning,
                  ru("Файл \"%1\" уже существует. Заменить его?").arg(shown), false);
}

}  // namespace mirtal
