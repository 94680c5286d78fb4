// The window started on a bd.txt that is not what the program writes: NUL
// bytes, a folder, a line of a megabyte, hundreds of megabytes. It starts,
// loses no word, never writes over what it could not read, and at close
// writes the file in its own form unless it is in that form already. (A read-only
// file is StartCloseTest's; an unreadable file and a named pipe, which only
// POSIX systems make, are OddBaseFileTest_posix's.)

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "WindowTest.h"
#include "app/CandidateList.h"
#include "app/MemoBox.h"
#include "tests/FileErrorCheck.h"
#include "tests/Platform.h"
#include "tests/TestText.h"
#include "wordbase/FileIo.h"
#include "wordbase/WordBase.h"

using mirtal::FileError;
using namespace mirtal::test;

namespace {

class OddBaseFile : public WindowTest {
 protected:
  std::string countText() const { return utf8(form->Label1->text()); }
};

}  // namespace

TEST_F(OddBaseFile, NulBytesEndLinesAndNoWordBehindThemIsLost) {
  const std::string nul(1, '\0');
  writeFile("bd.txt", w("раз") + nul + w("два\r\nтри") + nul + nul + w("четыре\r\n") + nul + w("пять"));
  open();
  // Each NUL ends a line as a line feed would; two in a row leave an empty line.
  EXPECT_EQ(countText(), "колличество слов в базе 6");
  ASSERT_TRUE(close());
  EXPECT_EQ(fileBytes("bd.txt"), w("\r\nдва\r\nпять\r\nраз\r\nтри\r\nчетыре\r\n"));
}

TEST_F(OddBaseFile, ClosingRewritesTheBaseOnlyWhenItsFileIsNotWhatTheProgramWrites) {
  struct Case {
    const char* name;
    const char* bdTxt;
    void (*meanwhile)();  // while the window is open
    bool rewritten;
    const char* after;
  } cases[] = {
      {"as the program writes it", "кот\r\nпёс\r\n", nullptr, false, "кот\r\nпёс\r\n"},
      {"out of order", "пёс\r\nкот\r\n", nullptr, true, "кот\r\nпёс\r\n"},
      {"line feeds alone", "кот\nпёс\n", nullptr, true, "кот\r\nпёс\r\n"},
      {"a word twice", "кот\r\nКОТ\r\nпёс\r\n", nullptr, true, "кот\r\nпёс\r\n"},
      {"another copy learned a word meanwhile", "кот\r\nпёс\r\n",
       [] { writeFile("bd.txt", w("кот\r\nпёс\r\nслон\r\n")); }, true, "кот\r\nпёс\r\nслон\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.bdTxt);
    if (c.meanwhile) c.meanwhile();
    mirtal::FileIdentity before, after;
    ASSERT_TRUE(mirtal::identityOf("bd.txt", before));
    ASSERT_TRUE(close());
    ASSERT_TRUE(mirtal::identityOf("bd.txt", after));
    // A save puts a new file in place, so a written file is another file.
    EXPECT_EQ(!(after == before), c.rewritten);
    EXPECT_EQ(fileBytes("bd.txt"), w(c.after));
  }
}

TEST_F(OddBaseFile, AFolderNamedLikeTheBaseIsLeftAlone) {
  ASSERT_TRUE(std::filesystem::create_directory("bd.txt"));
  writeFile("bd.txt/inside", "kept");
  open();
  // Not a file: nothing to read, as when there is none.
  EXPECT_EQ(countText(), "колличество слов в базе");
  form->Memo1->setPlainText(QString::fromUtf8("слово"));
  click("Button2");
  // The reason in words, so that it says "a folder" and not "access denied".
  EXPECT_TRUE(showsFileError(takeErrorReport(), FileError::Kind::Create, folderReason(), "bd.txt"));
  EXPECT_EQ(countText(), "колличество слов в базе 1");  // the word stays in memory
  EXPECT_TRUE(showsFileError(refusedCloseReport(), FileError::Kind::Create, folderReason(), "bd.txt"));
  EXPECT_TRUE(std::filesystem::is_directory("bd.txt"));
  EXPECT_EQ(fileBytes("bd.txt/inside"), "kept");
}

TEST_F(OddBaseFile, ALineOfAMegabyteIsOneWord) {
  const std::string longWord(1 << 20, '\xE0');  // а, a million times
  writeFile("bd.txt", w("кот\r\n") + longWord + w("\r\nпёс\r\n"));
  QElapsedTimer took;
  took.start();
  open();
  EXPECT_EQ(countText(), "колличество слов в базе 3");
  const int width = form->width();
  // The lookup hands it on like any word, and the window keeps its size: a
  // window as wide as the word would be millions of pixels wide.
  type("а");
  EXPECT_EQ(form->SuggestionSlots()[0]->text().size(), 1 << 20);
  ASSERT_EQ(form->width(), width);
  QTest::qWait(50);
  // So does the keypad, whose proposal box holds all of it too.
  form->CheckBox2->click();
  click("Button7");
  ASSERT_EQ(form->candidates()->items().size(), 1u);
  EXPECT_EQ(form->candidates()->items()[0], longWord);
  EXPECT_EQ(form->Edit4->text().size(), 1 << 20);
  // An empty text asks nothing at close: the base is what is looked at here.
  form->Memo1->clear();
  ASSERT_TRUE(close());
  EXPECT_EQ(fileBytes("bd.txt"), longWord + w("\r\nкот\r\nпёс\r\n"));
  EXPECT_LT(took.elapsed(), 30000);
}

TEST_F(OddBaseFile, AHugeBaseLoadsWholeAndAnUnchangedOneIsLeftAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr std::size_t kMegabytes = 50;  // the sanitizers triple the memory
#else
  constexpr std::size_t kMegabytes = 200;
#endif
  const auto space = std::filesystem::space(dir.path());
  if (space.available < 3 * (kMegabytes << 20)) GTEST_SKIP() << "too little disk for a " << kMegabytes << " MB base";
  if (const std::size_t mb = platform::availableMemoryMb(); mb != 0 && mb < 12 * kMegabytes)
    GTEST_SKIP() << "too little memory for a " << kMegabytes << " MB base";

  // Eight small letters a word, in order, as the program writes a base.
  std::string bytes;
  bytes.reserve((kMegabytes << 20) + 16);
  std::string word(8, '\xE0');
  std::size_t words = 0;
  while (bytes.size() < kMegabytes << 20) {
    bytes += word;
    bytes += "\r\n";
    ++words;
    for (std::size_t i = word.size(); i-- > 0;) {
      if (word[i] != '\xFF') {
        ++word[i];
        break;
      }
      word[i] = '\xE0';
    }
  }
  writeFile("bd.txt", bytes);

  QElapsedTimer took;
  took.start();
  open();
  EXPECT_EQ(countText(), "колличество слов в базе " + std::to_string(words));
  type("аааабв");
  EXPECT_EQ(slotTexts()[0], "аааабваа");
  mirtal::FileIdentity loaded, closed;
  ASSERT_TRUE(mirtal::identityOf("bd.txt", loaded));
  // An empty text asks nothing at close: the base is what is looked at here.
  form->Memo1->clear();
  ASSERT_TRUE(close());
  // Nothing was learned and the file is in the form the program writes: the
  // close leaves the very same file, not a copy of it.
  ASSERT_TRUE(mirtal::identityOf("bd.txt", closed));
  EXPECT_TRUE(closed == loaded) << "bd.txt was written again";
  const std::string written = fileBytes("bd.txt");
  EXPECT_EQ(written.size(), bytes.size());
  EXPECT_TRUE(written == bytes) << "the base came back changed";
  std::printf("a %zu MB base of %zu words: start, one lookup and close in %lld ms\n", kMegabytes, words,
              static_cast<long long>(took.elapsed()));
}

TEST_F(OddBaseFile, TheCloseErrorOffersToCloseWithoutSavingAndSaysWhatWouldBeLost) {
  ASSERT_TRUE(std::filesystem::create_directory("bd.txt"));
  writeFile("bd.txt/inside", "kept");
  open();
  form->Memo1->setPlainText(QString::fromUtf8("раз два три"));
  click("Button2");
  (void)takeErrorReport();

  // The safe answer is the default one: Enter keeps the window and the words.
  EXPECT_FALSE(close());
  QMessageBox* box = waitForMessageBox(5000);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(utf8(box->informativeText()).find("выученные в этом сеансе: 3"), std::string::npos)
      << utf8(box->informativeText());
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !box->isVisible(); }, 2000));
  QTest::qWait(50);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->WordBase->count(), 3u);

  // The second choice closes without writing anything.
  EXPECT_FALSE(close());
  box = waitForMessageBox(5000);
  ASSERT_NE(box, nullptr);
  auto* closeAnyway = box->findChild<QPushButton*>(QStringLiteral("CloseWithoutSaving"));
  ASSERT_NE(closeAnyway, nullptr);
  EXPECT_EQ(utf8(closeAnyway->text()), "Закрыть без сохранения");
  QTest::mouseClick(closeAnyway, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 2000));
  EXPECT_TRUE(std::filesystem::is_directory("bd.txt"));
  EXPECT_EQ(fileBytes("bd.txt/inside"), "kept");
}

TEST_F(OddBaseFile, TheCloseErrorSaysTheTextInTheBoxWillBeLostToo) {
  // Closing never saves the text; when there is some, the box must not
  // promise that nothing will be lost.
  struct Case {
    const char* name;
    bool learn;
    const char* text;
    const char* says;
    const char* saysNot;
  } cases[] = {
      {"nothing learned, no text", false, "", "ничего не потеряется", "текст"},
      {"nothing learned, some text", false, "раз два", "будет потерян текст в окне", "ничего не потеряется"},
      {"words learned, no text", true, "", "выученные в этом сеансе: 2", "текст"},
      {"words learned, some text", true, "раз два", "Текст в окне тоже будет потерян", "ничего не потеряется"},
  };
  ASSERT_TRUE(std::filesystem::create_directory("bd.txt"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    if (c.learn) {
      form->Memo1->setPlainText(QString::fromUtf8("раз два"));
      click("Button2");
      (void)takeErrorReport();
    }
    form->Memo1->setPlainText(QString::fromUtf8(c.text));
    const std::string said = refusedCloseLoss();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(said.find(c.saysNot), std::string::npos) << said;
    if (c.learn) {
      EXPECT_NE(said.find("выученные в этом сеансе: 2"), std::string::npos) << said;
    }
    form->hide();
    form.reset();
  }
}
