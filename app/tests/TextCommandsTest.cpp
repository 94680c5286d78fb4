#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include "app/BannerImage.h"

#include "WindowTest.h"
#include "app/MemoBox.h"
#include "tests/FileErrorCheck.h"
#include "tests/LocalHttpServer.h"
#include "tests/Platform.h"
#include "tests/TestText.h"

using namespace mirtal::test;

namespace {

class TextCommands : public WindowTest {
 protected:
  // Clicks "Сохранить текст" and answers the dialog with a name, or cancels it
  // when the name is empty; gives the name the dialog offered.
  std::string save(const std::string& name) {
    std::string offered;
    answeringModal(
        [&](QWidget* modal) {
          auto* dialog = qobject_cast<QFileDialog*>(modal);
          ASSERT_NE(dialog, nullptr);
          const QStringList current = dialog->selectedFiles();
          // Qt names files with "/"; the user reads the system's separators.
          offered = current.isEmpty() ? std::string() : utf8(QDir::toNativeSeparators(current.front()));
          if (name.empty()) {
            dialog->reject();
          } else {
            // As a user does: type the name into the dialog and press Enter.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString(name));
            QTest::keyClick(edit, Qt::Key_Return);
          }
        },
        [&] { click("Button1"); });
    return offered;
  }
};

}  // namespace

TEST_F(TextCommands, SaveAppendsTxtAndWritesTheExactBytes) {
  open();
  struct Case {
    const char* text;
    const char* name;
    const char* file;
    std::string bytes;
  } cases[] = {
      {"a\nb", "brief", "brief.txt", "a\r\nb"},
      {"a\nb\n", "brief", "brief.txt", "a\r\nb\r\n"},  // the second save replaces the first
      {"", "empty", "empty.txt", ""},
      {"Привет", "brief.txt", "brief.txt.txt", w("Привет")},
      // Names in Russian, and in a script that no single-byte code page of
      // Russian holds.
      {"текст", "Заметка", "Заметка.txt", w("текст")},
      {"x", "ελληνικά 日本", "ελληνικά 日本.txt", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->Memo1->setPlainText(QString::fromUtf8(c.text));
    save(path(c.name));
    EXPECT_EQ(fileBytes(utf8Path(c.file)), c.bytes);
  }
}

TEST_F(TextCommands, AWrappedLineIsSavedAsOneLine) {
  open();
  const QString line = QString::fromUtf8("слово ").repeated(60);
  form->Memo1->setPlainText(line);
  ASSERT_GT(form->Memo1->document()->lastBlock().layout()->lineCount(), 1);
  save(path("long"));
  EXPECT_EQ(fileBytes("long.txt"), w(utf8(line)));
}

TEST_F(TextCommands, TheDialogOffersTheLastNameAndACancelWritesNothing) {
  open();
  form->Memo1->setPlainText(QStringLiteral("first"));
  save(path("note"));
  form->Memo1->setPlainText(QStringLiteral("second"));
  EXPECT_EQ(save(""), path("note"));
  EXPECT_EQ(fileBytes("note.txt"), "first");
  EXPECT_EQ(save(""), path("note"));  // a cancel does not change the name kept
}

TEST_F(TextCommands, AFileThatCannotBeCreatedIsReportedAndNothingChanges) {
  open();
  form->Memo1->setPlainText(QStringLiteral("text"));
  save(path("missing-folder/x"));
  const std::string report = takeErrorReport();
  // The program's own words are Russian; the reason is the system's, in the
  // language of the user's locale (English under the tests' C locale).
  EXPECT_EQ(report, fileErrorText(mirtal::FileError::Kind::Create, platform::missingFolderError(),
                                  dir.path() / "missing-folder" / "x.txt"));
  EXPECT_EQ(memoText(), "text");
}

TEST_F(TextCommands, TheFirstSaveWaitsForTheUpdateCheck) {
  LocalHttpServer server;
  server.on("/", HttpAnswer::canned(200));
  server.on("/new/soft/kelvra/1.3.txt", HttpAnswer::canned(200));
  SiteSettings settings = quietSiteSettings();
  settings.siteAddress = server.address();
  open(std::nullopt, settings);
  QElapsedTimer clock;
  clock.start();
  qint64 dialogAfter = -1;
  answeringModal(
      [&](QWidget* modal) {
        dialogAfter = clock.elapsed();
        static_cast<QDialog*>(modal)->reject();
      },
      [&] { click("Button1"); });
  EXPECT_GE(dialogAfter, 1000);
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_TRUE(form->UpdateCheckDone);
  save("");
  EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(TextCommands, CopyPutsTheWholeTextOnTheClipboardAsPlainTextAndLeavesTheSelection) {
  open();
  type("раз\nдва");
  QTextCursor part = form->Memo1->textCursor();
  part.setPosition(1);
  part.setPosition(3, QTextCursor::KeepAnchor);
  form->Memo1->setTextCursor(part);
  click("Button17");
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->formats(), QStringList{QStringLiteral("text/plain")});
  EXPECT_EQ(utf8(copied->text()), "раз\nдва");
  EXPECT_EQ(form->Memo1->textCursor().anchor(), 1);
  EXPECT_EQ(form->Memo1->textCursor().position(), 3);
}

TEST_F(TextCommands, AWordTakenAfterTheCopyGoesInAtTheCaretAndTheTextStays) {
  // The copy once left the whole text selected, so the next word taken
  // replaced all of it, beyond undo.
  open("дорога\r\n");
  type("Длинный текст, и до");
  click("Button17");
  press(Qt::Key_Control, Qt::ControlModifier);
  press(Qt::Key_1, Qt::ControlModifier, nullptr, QStringLiteral("1"));
  (void)QTest::qWaitFor([&] { return memoText() != "Длинный текст, и до"; }, 1500);
  release(Qt::Key_1, Qt::ControlModifier, nullptr, QStringLiteral("1"));
  release(Qt::Key_Control);
  EXPECT_EQ(memoText(), "Длинный текст, и дорога ");
  click("CheckBox2");
  click("Button17");
  click("Button4");  // "1 - ."
  EXPECT_EQ(memoText(), "Длинный текст, и дорога . ");
}

TEST_F(TextCommands, ClearKeepsTheCurrentWordAndSlotsUntilTheNextEdit) {
  open("дом\r\nдорога\r\n");
  type("до");
  ASSERT_EQ(slotTexts()[0], "дом");
  click("Button3");
  EXPECT_EQ(memoText(), "");
  EXPECT_EQ(currentWord(), "до");
  EXPECT_EQ(slotTexts()[0], "дом");
  click("Button3");
  EXPECT_EQ(currentWord(), "до");
  type("д");
  EXPECT_EQ(currentWord(), "д");
  EXPECT_EQ(slotTexts()[0], "дом");
}

TEST_F(TextCommands, UndoInTheTextBoxBringsTheClearedTextBack) {
  open("дом\r\n");
  form->Memo1->setFocus();
  type("Кот и пёс\nдо");
  // Tab, Tab and the space bar from the text box press "Очистить".
  key(Qt::Key_Tab, Qt::NoModifier, QApplication::focusWidget());
  key(Qt::Key_Tab, Qt::NoModifier, QApplication::focusWidget());
  ASSERT_EQ(QApplication::focusWidget(), form->Button3);
  key(Qt::Key_Space, Qt::NoModifier, form->Button3, QStringLiteral(" "));
  ASSERT_EQ(memoText(), "");
  EXPECT_EQ(currentWord(), "до");
  EXPECT_EQ(slotTexts()[0], "дом");

  QTest::mouseClick(form->Memo1->viewport(), Qt::LeftButton);
  ASSERT_TRUE(form->Memo1->hasFocus());
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(memoText(), "Кот и пёс\nдо");
  EXPECT_EQ(currentWord(), "до");
  // A second undo goes on to the typing before the clear, as usual.
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(memoText(), "Кот и пёс\nдо");
}

TEST_F(TextCommands, SiteLinkAndNoticeOpenTheSiteInTheDefaultBrowser) {
  open();
  recordLaunches();
  QTest::mouseClick(form->Label4, Qt::LeftButton);
  EXPECT_EQ(opened.addresses, std::vector<QString>{QStringLiteral("http://127.0.0.1:9")});
  form->Label2->show();
  QTest::mouseClick(form->Label2, Qt::LeftButton);
  EXPECT_EQ(opened.addresses.size(), 2u);
  EXPECT_TRUE(opened.programs.empty());
}

TEST_F(TextCommands, HoverColoursOfTheSiteLink) {
  open();
  QTest::mouseMove(form->Label4, form->Label4->rect().center());
  EXPECT_EQ(form->Label4->palette().color(QPalette::WindowText),
            form->palette().color(QPalette::Active, QPalette::Highlight));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(form->Label4, &leave);
  EXPECT_EQ(form->Label4->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(TextCommands, BannerStartsTheFirstBrowserThatExists) {
  std::filesystem::create_directory("folder-browser");
  writeFile("first", "");
  writeFile("second", "");
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::string started;  // empty: nothing
  } cases[] = {
      {"first of two", {path("missing"), path("first"), path("second")}, path("first")},
      {"a folder is skipped", {path("folder-browser"), path("second")}, path("second")},
      {"none present", {path("missing"), path("folder-browser")}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SiteSettings settings = quietSiteSettings();
    settings.bannerBrowserPaths = c.paths;
    open(std::nullopt, settings);
    recordLaunches();
    EXPECT_EQ(form->Image1->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(form->Image1, Qt::LeftButton);
    if (c.started.empty()) {
      EXPECT_TRUE(opened.programs.empty());
    } else {
      ASSERT_EQ(opened.programs.size(), 1u);
      EXPECT_EQ(opened.programs[0].first.toStdString(), c.started);
      EXPECT_EQ(opened.programs[0].second, QStringList{QStringLiteral("https://ads.mirtal.example/click")});
    }
    EXPECT_TRUE(opened.addresses.empty());
    form->hide();
    form.reset();
  }
}
