#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include "app/BannerImage.h"

#include "WindowTest.h"
#include "app/MemoBox.h"
#include "tests/FileErrorCheck.h"
#include "tests/LocalHttpServer.h"
#include "tests/Platform.h"
#include "tests/TestText.h"
#include "wordbase/Cp1251.h"

using namespace mirtal::test;

namespace {

class TextCommands : public WindowTest {
 protected:
  // Answers the save dialog as a user does: types the name and presses
  // Enter; an empty name cancels. `offered` receives the name it offered.
  std::function<void(QWidget*)> typeName(const std::string& name, std::string* offered = nullptr) {
    return [name, offered](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr) << utf8(modal->objectName());
      const QStringList current = dialog->selectedFiles();
      // Qt names files with "/"; the user reads the system's separators.
      if (offered) *offered = current.isEmpty() ? std::string() : utf8(QDir::toNativeSeparators(current.front()));
      if (name.empty()) {
        dialog->reject();
        return;
      }
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      // The dialog's completer lists the folder as it loads it; on a busy
      // machine its list came up late and Enter took a file written before.
      edit->setCompleter(nullptr);
      edit->setText(QString::fromStdString(name));
      QTest::keyClick(edit, Qt::Key_Return);
    };
  }

  // Clicks "Сохранить текст" and answers the dialog with a name, or cancels it
  // when the name is empty; gives the name the dialog offered. Any question
  // after the dialog fails the test.
  std::string save(const std::string& name) {
    std::string offered;
    answeringModals({typeName(name, &offered)}, [&] { click("Button1"); });
    return offered;
  }

  // A message box's question and its buttons as a user meets them.
  static QMessageBox* messageBox(QWidget* modal, const char* objectName) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    EXPECT_NE(box, nullptr) << utf8(modal->objectName());
    if (box) {
      EXPECT_EQ(utf8(box->objectName()), objectName);
    }
    return box;
  }
  static QAbstractButton* buttonSaying(QMessageBox* box, const char* text) {
    for (QAbstractButton* b : box->buttons())
      if (utf8(b->text()) == text) return b;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
  }
  // An answer that clicks the button with this text.
  static std::function<void(QWidget*)> clickButton(const char* objectName, const char* text) {
    return [objectName, text](QWidget* modal) {
      QMessageBox* box = messageBox(modal, objectName);
      ASSERT_NE(box, nullptr);
      QAbstractButton* b = buttonSaying(box, text);
      ASSERT_NE(b, nullptr);
      QTest::mouseClick(b, Qt::LeftButton);
    };
  }
  // An answer that presses a key in the box.
  static std::function<void(QWidget*)> pressKey(const char* objectName, Qt::Key key) {
    return [objectName, key](QWidget* modal) {
      QMessageBox* box = messageBox(modal, objectName);
      ASSERT_NE(box, nullptr);
      QTest::keyClick(box, key);
    };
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
      {"Привет", "brief.txt", "brief.txt.txt", platform::savedTextBytes("Привет")},
      // Names in Russian, and in a script that no single-byte code page of
      // Russian holds.
      {"текст", "Заметка", "Заметка.txt", platform::savedTextBytes("текст")},
      {"x", "ελληνικά 日本", "ελληνικά 日本.txt", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->Memo1->setPlainText(QString::fromUtf8(c.text));
    save(path(c.name));
    EXPECT_EQ(fileBytes(utf8Path(c.file)), c.bytes);
  }
}

TEST_F(TextCommands, EveryCharacterOfTheTextReadsBackFromTheSavedFile) {
  // Every character the text box holds, saved and read back in the code page
  // other programs of the system read texts in.
  QString all;
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    const std::u16string unit = mirtal::cp1251::toUtf16(std::string(1, static_cast<char>(byte)));
    if (byte != 0x7F && unit != u"?") all += QString::fromStdU16String(unit);
  }
  all += QStringLiteral("\nЁё «»—…№");
  open();
  form->Memo1->setPlainText(all);
  save(path("all"));
  const std::string expected = platform::savedTextBytes(utf8(QString(all).replace(u'\n', QStringLiteral("\r\n"))));
  EXPECT_EQ(fileBytes("all.txt"), expected);
}

TEST_F(TextCommands, CtrlSSavesAsTheButtonDoesAndTheKeyboardStaysInTheText) {
  struct Case {
    const char* name;
    std::function<void()> save;
  } cases[] = {
      {"Ctrl+S",
       [this] {
         QTest::sendKeyEvent(QTest::Press, form->windowHandle(), Qt::Key_S, QStringLiteral("\x13"),
                             Qt::ControlModifier);
         QTest::sendKeyEvent(QTest::Release, form->windowHandle(), Qt::Key_S, QStringLiteral("\x13"),
                             Qt::ControlModifier);
       }},
      {"a click on «Сохранить текст»",
       [this] {
         QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                           form->Button1->mapTo(form.get(), form->Button1->rect().center()));
       }},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("note.txt");
    form->Memo1->setFocus();
    form->Memo1->setPlainText(QStringLiteral("Кот"));
    form->Memo1->moveCursor(QTextCursor::End);
    answeringModals({typeName(path("note"))}, [&] { c.save(); });
    EXPECT_EQ(fileBytes("note.txt"), platform::savedTextBytes("Кот"));
    // The window is active again, as a window manager makes it once the
    // dialog is gone; the next letter, sent where the keyboard's go, lands
    // in the text.
    // Waited for as the application sees it: Qt calls the window active while
    // the hidden dialog, its transient child, still holds the focus.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }));
    EXPECT_TRUE(form->Memo1->hasFocus());
    QTest::sendKeyEvent(QTest::Press, form->windowHandle(), static_cast<Qt::Key>(u'Ы'), QStringLiteral("ы"),
                        Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, form->windowHandle(), static_cast<Qt::Key>(u'Ы'), QStringLiteral("ы"),
                        Qt::NoModifier);
    EXPECT_EQ(memoText(), "Коты");
  }
}

TEST_F(TextCommands, AWrappedLineIsSavedAsOneLine) {
  open();
  const QString line = QString::fromUtf8("слово ").repeated(60);
  form->Memo1->setPlainText(line);
  ASSERT_GT(form->Memo1->document()->lastBlock().layout()->lineCount(), 1);
  save(path("long"));
  EXPECT_EQ(fileBytes("long.txt"), platform::savedTextBytes(utf8(line)));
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
  click("Button4");  // "1 - .", which goes before the space the word brought
  EXPECT_EQ(memoText(), "Длинный текст, и дорога. ");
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

TEST_F(TextCommands, ClosingAsksOnlyAboutTextChangedSinceItWasLastSavedOrCopied) {
  struct Case {
    const char* name;
    std::function<void()> before;
    bool asks;
  } cases[] = {
      {"nothing typed", [] {}, false},
      {"typed", [this] { type("Кот и пёс"); }, true},
      {"typed, then cleared", [this] { type("Кот"), click("Button3"); }, false},
      {"typed and saved", [this] { type("Кот"), save(path("note")); }, false},
      {"typed and copied", [this] { type("Кот"), click("Button17"); }, false},
      {"saved, then typed on", [this] { type("Кот"), save(path("note")), type(" и"); }, true},
      {"copied, then a word inserted", [this] { type("Кот"), click("Button17"), click("CheckBox2"), click("Button4"); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("note.txt");
    open();
    c.before();
    if (!c.asks) {
      EXPECT_TRUE(close());
      continue;
    }
    const std::string text = memoText();
    QMessageBox* asked = nullptr;
    answeringModals({[&](QWidget* modal) {
                      asked = messageBox(modal, "SaveTextQuestion");
                      ASSERT_NE(asked, nullptr);
                      EXPECT_EQ(utf8(asked->text()), "Текст не сохранён. Сохранить его перед закрытием?");
                      // Roles a keyboard and a screen reader know the buttons by.
                      EXPECT_EQ(asked->buttonRole(buttonSaying(asked, "Сохранить")), QMessageBox::AcceptRole);
                      EXPECT_EQ(asked->buttonRole(buttonSaying(asked, "Не сохранять")), QMessageBox::DestructiveRole);
                      EXPECT_EQ(asked->buttonRole(buttonSaying(asked, "Отмена")), QMessageBox::RejectRole);
                      EXPECT_EQ(asked->defaultButton(), buttonSaying(asked, "Сохранить"));
                      QTest::keyClick(asked, Qt::Key_Escape);
                    }},
                    [&] { form->close(); });
    EXPECT_NE(asked, nullptr);
    EXPECT_TRUE(form->isVisible()) << "Escape closed the window";
    EXPECT_EQ(memoText(), text);
    form->hide();
    form.reset();
  }
}

TEST_F(TextCommands, TheCloseQuestionSavesDiscardsOrKeepsTheWindow) {
  struct Case {
    const char* name;
    std::vector<std::function<void(QWidget*)>> answers;
    bool closes;
    const char* noteTxt;  // what note.txt holds afterwards
  };
  const std::vector<Case> cases = {
      {"Отмена", {clickButton("SaveTextQuestion", "Отмена")}, false, "<missing>"},
      {"Не сохранять", {clickButton("SaveTextQuestion", "Не сохранять")}, true, "<missing>"},
      {"Сохранить (Enter), a name",
       {pressKey("SaveTextQuestion", Qt::Key_Return), typeName(path("note"))},
       true,
       "Кот\r\nи пёс"},
      {"Сохранить, the dialog cancelled",
       {clickButton("SaveTextQuestion", "Сохранить"), typeName("")},
       false,
       "<missing>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("note.txt");
    std::filesystem::remove("bd.txt");
    // Out of order: the close writes it sorted.
    open("мяч\nдом\n");
    type("Кот\nи пёс");
    answeringModals(c.answers, [&] { form->close(); });
    EXPECT_EQ(!form->isVisible(), c.closes);
    EXPECT_EQ(fileBytes("note.txt"), platform::savedTextBytes(c.noteTxt));
    // The word base is saved before the question, whatever the answer.
    EXPECT_EQ(fileBytes("bd.txt"), w("дом\r\nмяч\r\n"));
    if (!c.closes) {
      EXPECT_EQ(memoText(), "Кот\nи пёс");
    }
    form->hide();
    form.reset();
  }
}

TEST_F(TextCommands, ATextTheCloseCannotWriteKeepsTheWindowAndSaysWhy) {
  open();
  type("Кот");
  answeringModals({clickButton("SaveTextQuestion", "Сохранить"), typeName(path("missing-folder/note"))},
                  [&] { form->close(); });
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(takeErrorReport(), fileErrorText(mirtal::FileError::Kind::Create, platform::missingFolderError(),
                                             dir.path() / "missing-folder" / "note.txt"));
  EXPECT_EQ(memoText(), "Кот");
}

TEST_F(TextCommands, WhenTheBaseCannotBeWrittenTheCloseAsksOnceAndSaysTheTextGoesToo) {
  // A folder in bd.txt's place: no save can replace it.
  ASSERT_TRUE(std::filesystem::create_directory("bd.txt"));
  open();
  type("Кот");
  // The close error alone comes up: no question about the text before or after it.
  EXPECT_FALSE(close());
  QMessageBox* box = waitForMessageBox(5000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(utf8(box->objectName()), "ErrorReport");
  EXPECT_NE(utf8(box->informativeText()).find("будет потерян текст в окне"), std::string::npos)
      << utf8(box->informativeText());
  auto* closeAnyway = box->findChild<QPushButton*>(QStringLiteral("CloseWithoutSaving"));
  ASSERT_NE(closeAnyway, nullptr);
  answeringModals({}, [&] {
    QTest::mouseClick(closeAnyway, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 2000));
  });
  EXPECT_TRUE(std::filesystem::is_directory("bd.txt"));
}

TEST_F(TextCommands, SavingOverAFileThisWindowDidNotWriteAsksFirst) {
  writeFile("note.txt", w("чужой текст"));
  open();
  type("мой");
  const std::string question = "Файл \"" + path("note.txt") + "\" уже существует. Заменить его?";
  auto asked = [&](std::function<void(QMessageBox*)> answer) {
    return [&question, answer](QWidget* modal) {
      QMessageBox* box = messageBox(modal, "ReplaceQuestion");
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(utf8(box->text()), question);
      EXPECT_EQ(box->defaultButton(), buttonSaying(box, "Нет"));
      answer(box);
    };
  };
  // Enter takes the default, Нет: the other file stays as it was.
  answeringModals({typeName(path("note")), asked([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); })},
                  [&] { click("Button1"); });
  EXPECT_EQ(fileBytes("note.txt"), w("чужой текст"));
  // Да replaces it.
  answeringModals({typeName(path("note")),
                   asked([](QMessageBox* box) { QTest::mouseClick(buttonSaying(box, "Да"), Qt::LeftButton); })},
                  [&] { click("Button1"); });
  EXPECT_EQ(fileBytes("note.txt"), platform::savedTextBytes("мой"));
  // The file this window wrote is saved again without a question.
  type(" текст");
  save(path("note"));
  EXPECT_EQ(fileBytes("note.txt"), platform::savedTextBytes("мой текст"));
  // Once another program has changed it, it is not what this window wrote.
  writeFile("note.txt", w("исправлено"));
  answeringModals({typeName(path("note")), asked([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); })},
                  [&] { click("Button1"); });
  EXPECT_EQ(fileBytes("note.txt"), w("исправлено"));
  // A new name needs no question either.
  save(path("other"));
  EXPECT_EQ(fileBytes("other.txt"), platform::savedTextBytes("мой текст"));
}
