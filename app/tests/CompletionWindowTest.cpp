#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QListView>
#include <QTest>

#include "WindowTest.h"
#include "app/CandidateList.h"
#include "app/MemoBox.h"
#include "tests/TestText.h"

using namespace mirtal::test;

TEST_F(WindowTest, CurrentWordFollowsTheTypedText) {
  struct Case {
    const char* typed;
    const char* word;
  } cases[] = {
      {"", ""},           {"кот", "кот"},           {"Кот и пёс", "пёс"},
      {"кот  ", ""},      {"кот\n", ""},            {"кот\nпёс", "пёс"},
      {"кот пёс\nдом", "дом"}, {"кот\n\nдом", "дом"}, {"кот\nдом пёс", "пёс"},
      {"кот,пёс", "кот,пёс"},  {"пёс.", "пёс."},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    form->Memo1->clear();
    type(c.typed);
    EXPECT_EQ(currentWord(), c.word);
  }
}

TEST_F(WindowTest, CurrentWordComesFromTheEndWhateverTheCaret) {
  open();
  type("кот пёс");
  form->Memo1->moveCursor(QTextCursor::Start);
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  EXPECT_EQ(currentWord(), "пёс");
}

TEST_F(WindowTest, ATabPastedIntoAWordStaysPartOfIt) {
  open();
  QApplication::clipboard()->setText(QString::fromUtf8("кот\tпёс"));
  form->Memo1->paste();
  EXPECT_EQ(currentWord(), "кот\tпёс");
}

TEST_F(WindowTest, EveryKeyReleaseFillsTheSlots) {
  open("дом\r\nдорога\r\nдруг\r\n");
  struct Case {
    const char* typed;
    std::vector<std::string> expected;
  } cases[] = {
      {"до", {"дом", "дорога", "друг", "", "", ""}},
      {"До", {"дом", "дорога", "друг", "", "", ""}},
      {"дор", {"дорога", "друг", "", "", "", ""}},
      {"дру", {"друг", "", "", "", "", ""}},
      {"дорогой", {"", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    form->Memo1->clear();
    type(c.typed);
    EXPECT_EQ(slotTexts(), c.expected);
  }
}

TEST_F(WindowTest, AKeyThatChangesNothingStillLooksUpAndAPasteWaitsForTheNextRelease) {
  open("дом\r\nдорога\r\nдруг\r\n");
  QApplication::clipboard()->setText(QString::fromUtf8("дру"));
  form->Memo1->paste();
  EXPECT_EQ(currentWord(), "дру");
  EXPECT_EQ(slotTexts()[0], "");
  key(Qt::Key_Shift);
  EXPECT_EQ(slotTexts()[0], "друг");
}

TEST_F(WindowTest, AnEmptyCurrentWordEmptiesTheSlotsAndTheCandidateList) {
  open("дом\r\nдорога\r\n");
  form->CheckBox2->click();
  click("Button10");  // д
  ASSERT_EQ(form->candidates()->rowCount(), 2);
  type("до");
  EXPECT_EQ(slotTexts()[0], "дом");
  EXPECT_EQ(form->candidates()->rowCount(), 2);
  type(" ");
  EXPECT_EQ(slotTexts(), std::vector<std::string>(6, ""));
  EXPECT_EQ(form->candidates()->rowCount(), 0);
  EXPECT_EQ(utf8(form->Label7->text()), "3");  // the digits stay
}

TEST_F(WindowTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  open();
  type(QString::fromUtf8("a\u4E2Dб"));
  QApplication::clipboard()->setText(QString::fromUtf8("x\u03B1y"));
  form->Memo1->paste();
  EXPECT_EQ(memoText(), "a?бx?y");
}

TEST_F(WindowTest, ALineBrokenWithShiftEnterStartsANewWord) {
  open();
  type("кот");
  key(Qt::Key_Return, Qt::ShiftModifier, nullptr, QStringLiteral("\r"));
  EXPECT_EQ(currentWord(), "");
  type("пёс");
  EXPECT_EQ(currentWord(), "пёс");
}
