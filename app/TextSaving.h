#pragma once
// Keeping the user's text: "Сохранить текст" (the dialog, the name chosen last,
// the question before another file is replaced), whether the text is saved
// or copied anywhere, the question at a close, and the draft that keeps an
// unsaved text through a crash, a kill or the session's end.

#include <QObject>
#include <QString>
#include <filesystem>

#include "wordbase/FileIo.h"

class QWidget;

namespace mirtal {

class MemoBox;
class TextDraft;
class TextSaveDialog;

class TextSaving : public QObject {
  Q_OBJECT
 public:
  /// Follows `memo`'s text; `dialog` is the window's save dialog, which is
  /// given the refusal of the program's own files.
  TextSaving(MemoBox* memo, TextSaveDialog* dialog, QWidget* window);

  /// The save dialog, then the text written to the chosen name + ".txt";
  /// false when the user cancelled or would not replace another file.
  /// Throws when the file cannot be written.
  bool save();
  /// The whole text went to the clipboard: it is somewhere now.
  void copied();
  /// Whether the text holds something changed since it was last saved or copied.
  bool atRisk() const;
  /// Asks at a close whether the unsaved text is to be saved and does it;
  /// false keeps the window. Throws when the save fails.
  bool askBeforeClose();
  /// The window closes with the text saved or let go on purpose: no draft.
  void letGo();

  /// Offers back the text an earlier run left unsaved, Да by default.
  void offerDraft();
  /// Writes the draft now if the text is at risk: the session ends.
  void keepDraftNow();

 private:
  /// Refuses a name under which the text would write over one of the
  /// program's own files, saying why.
  bool refusesName(const QString& chosen);
  /// Whether `file` is still the file this window wrote last, untouched since.
  bool isLastWritten(const std::filesystem::path& file) const;
  /// Asks before a file the user may not mean is replaced; Нет by default.
  bool confirmReplace(const std::filesystem::path& file);

  MemoBox* m_memo;
  TextSaveDialog* m_dialog;
  QWidget* m_window;
  TextDraft* m_draft;
  QString m_chosenName;  // the full path chosen at the last confirmed save
  // The file the last save wrote, as it was written; a later save there needs no question.
  std::filesystem::path m_writtenFile;
  FileIdentity m_writtenIdentity;
  bool m_unsaved = false;  // changed since it was last saved or copied
};

}  // namespace mirtal
