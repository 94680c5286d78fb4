// What the window does so that nothing the user owns is lost: the save
// dialog that will not write over the program's own files, info.txt left to
// a user who owns one, no empty bd.txt made, a link to nowhere reported, the
// draft that keeps an unsaved text, and the note that words were kept.
#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "WindowTest.h"
#include "app/MemoBox.h"
#include "tests/Platform.h"
#include "tests/TestText.h"
#include "wordbase/ProgramFiles.h"

using namespace mirtal::test;
namespace fs = std::filesystem;

namespace {

class SafeFiles : public WindowTest {
 protected:
  // Types a name into the save dialog and presses Enter. The key goes in
  // once this answer has returned: a refusal asks its own question inside
  // the dialog, which the next answer must be free to take.
  static std::function<void(QWidget*)> typeName(const std::string& name) {
    return [name](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr) << utf8(modal->objectName());
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      edit->setCompleter(nullptr);
      edit->setText(QString::fromStdString(name));
      QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    };
  }
  // Reads a message box, then presses Enter in it (its default button).
  static std::function<void(QWidget*)> readAndEnter(const char* objectName, std::string* text) {
    return [objectName, text](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr) << utf8(modal->objectName());
      EXPECT_EQ(utf8(box->objectName()), objectName);
      if (text) *text = utf8(box->text());
      QTest::keyClick(box, Qt::Key_Return);
    };
  }
  static std::function<void(QWidget*)> press(const char* objectName, const char* buttonText) {
    return [objectName, buttonText](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr) << utf8(modal->objectName());
      EXPECT_EQ(utf8(box->objectName()), objectName);
      for (QAbstractButton* b : box->buttons())
        if (utf8(b->text()) == buttonText) return QTest::mouseClick(b, Qt::LeftButton);
      ADD_FAILURE() << "no button " << buttonText;
    };
  }
};

}  // namespace

// The dialog opens in the folder of bd.txt, which lists it; a text saved as
// "bd" replaced every word of the base.
TEST_F(SafeFiles, TheTextIsNeverSavedOverTheProgramsOwnFiles) {
  const std::string base = w("молоко\r\nхлеб\r\n");
  fs::create_directory("sub");
  struct Case {
    const char* name;
    std::string typed;  // what the user types as the name
  } cases[] = {
      {"the word base", "bd"},
      {"the about file", "info"},
      {"the word base by a longer way", "sub/../bd"},
      {"the draft", ".mirtal-draft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("bd.txt", base);
    open();
    const std::string info = fileBytes("info.txt");
    form->Memo1->setPlainText(QString::fromUtf8("Список покупок: хлеб, молоко."));
    std::string refusal;
    answeringModals(
        {typeName(path(c.typed.c_str())), readAndEnter("ProgramFileRefusal", &refusal), typeName(path("покупки"))},
        [&] { click("Button1"); });
    EXPECT_NE(refusal.find("Выберите другое имя"), std::string::npos) << refusal;
    EXPECT_EQ(fileBytes("bd.txt"), base);
    EXPECT_EQ(fileBytes("info.txt"), info);
    EXPECT_EQ(fileBytes(utf8Path("покупки.txt")), platform::savedTextBytes("Список покупок: хлеб, молоко."));
    // The text is safe now: closing asks nothing and leaves the base as it was.
    EXPECT_TRUE(close());
    EXPECT_EQ(fileBytes("bd.txt"), base);
    form.reset();
    fs::remove(utf8Path("покупки.txt"));
  }
}

TEST_F(SafeFiles, ALinkToTheWordBaseIsTheWordBase) {
  writeFile("bd.txt", w("хлеб\r\n"));
  std::error_code ec;
  fs::create_symlink("bd.txt", "list.txt", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  open();
  form->Memo1->setPlainText(QStringLiteral("x"));
  std::string refusal;
  answeringModals({typeName(path("list")), readAndEnter("ProgramFileRefusal", &refusal), typeName(path("other"))},
                  [&] { click("Button1"); });
  EXPECT_NE(refusal.find("list.txt"), std::string::npos) << refusal;
  EXPECT_EQ(fileBytes("bd.txt"), w("хлеб\r\n"));
  EXPECT_EQ(fileBytes("other.txt"), "x");
}

TEST_F(SafeFiles, InfoTxtIsWrittenOnlyWhenItIsTheProgramsOwn) {
  const std::string ours = mirtal::InfoFileText(quietSiteSettings().siteAddress);
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string after;
  } cases[] = {
      {"none there", std::nullopt, ours},
      {"the program's line", ours, ours},
      {"the program's line with another site and no line end",
       w("Mirtal програма для тех кто медленно печатает, адресс сайта http://old.example"), ours},
      {"the user's notes", w("Мои важные заметки\r\nпро info\r\n"), w("Мои важные заметки\r\nпро info\r\n")},
      {"the program's line and more", ours + w("мои слова\r\n"), ours + w("мои слова\r\n")},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove("info.txt", ec);
    if (c.before) writeFile("info.txt", *c.before);
    open();
    EXPECT_EQ(fileBytes("info.txt"), c.after);
    form->hide();
    form.reset();
  }
}

TEST_F(SafeFiles, ClosingWithAnEmptyBaseCreatesNoBdTxt) {
  open();
  EXPECT_TRUE(close());
  EXPECT_EQ(fileBytes("bd.txt"), "<missing>");
  // With a word learned, it does.
  open();
  type("кот");
  click("Button2");
  click("Button17");  // the text copied: the close asks nothing about it
  EXPECT_TRUE(close());
  EXPECT_EQ(fileBytes("bd.txt"), w("кот\r\n"));
}

TEST_F(SafeFiles, ALinkToNowhereIsReportedAndLeftAsItIs) {
  std::error_code ec;
  fs::create_symlink("gone/words.txt", "bd.txt", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  open();
  const std::string report = takeErrorReport();
  EXPECT_NE(report.find("bd.txt"), std::string::npos) << report;
  EXPECT_TRUE(close());
  EXPECT_TRUE(fs::is_symlink("bd.txt"));
  EXPECT_EQ(fs::read_symlink("bd.txt"), fs::path("gone/words.txt"));
  EXPECT_FALSE(fs::exists("gone"));
}

TEST_F(SafeFiles, AnUnsavedTextIsKeptInTheDraftUntilItIsSafe) {
  open();
  type("полчаса текста");
  ASSERT_TRUE(QTest::qWaitFor([] { return fileBytes(mirtal::kDraftFile) == w("полчаса текста"); }, 10000))
      << fileBytes(mirtal::kDraftFile);
  // Copying puts it somewhere: the draft goes.
  click("Button17");
  EXPECT_EQ(fileBytes(mirtal::kDraftFile), "<missing>");
  type("\nещё");
  ASSERT_TRUE(QTest::qWaitFor([] { return fileBytes(mirtal::kDraftFile) == w("полчаса текста\r\nещё"); }, 10000));
  // The session ends without a question: the draft is written at once.
  type("!");
  form->keepBeforeSessionEnd();
  EXPECT_EQ(fileBytes(mirtal::kDraftFile), w("полчаса текста\r\nещё!"));
  // A clean close that lets the text go removes it.
  answeringModals({press("SaveTextQuestion", "Не сохранять")}, [&] { form->close(); });
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(fileBytes(mirtal::kDraftFile), "<missing>");
}

TEST_F(SafeFiles, TheNextStartOffersTheDraftBack) {
  struct Case {
    const char* name;
    const char* answer;
    std::string text;   // in the text box afterwards
    std::string draft;  // the draft afterwards
  } cases[] = {
      {"taken back", "Да", "полчаса\nтекста", w("полчаса\r\nтекста")},
      {"declined", "Нет", "", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(mirtal::kDraftFile, w("полчаса\r\nтекста"));
    open();
    answeringModals({press("DraftQuestion", c.answer)}, [&] { form->offerDraft(); });
    EXPECT_EQ(memoText(), c.text);
    EXPECT_EQ(fileBytes(mirtal::kDraftFile), c.draft);
    if (!c.text.empty()) {
      // Saved nowhere yet: a close still asks.
      answeringModals({press("SaveTextQuestion", "Отмена")}, [&] { form->close(); });
      EXPECT_TRUE(form->isVisible());
    }
    form->hide();
    form.reset();
  }
  // No draft, no question.
  open();
  answeringModals({}, [&] { form->offerDraft(); });
}

// An editor saved bd.txt again in UTF-8 while the window was open: the next
// learning keeps every word and says so once.
TEST_F(SafeFiles, WordsABdTxtChangedOutsideLacksAreKeptAndTheUserIsTold) {
  open("дом\nкот\n");
  writeFile("bd.txt", "\xD0\xB4\xD0\xBE\xD0\xBC\r\n\xD0\xBA\xD0\xBE\xD1\x82\r\n");
  type("мяч");
  std::string note;
  answeringModals({readAndEnter("KeptWordsNote", &note)}, [&] { click("Button2"); });
  EXPECT_NE(note.find("(2)"), std::string::npos) << note;
  const std::string after = fileBytes("bd.txt");
  for (const char* word : {"дом\r\n", "кот\r\n", "мяч\r\n"}) EXPECT_NE(after.find(w(word)), std::string::npos) << word;
  // Told once: the next learning finds the file as it left it.
  type(" мир");
  answeringModals({}, [&] { click("Button2"); });
}
