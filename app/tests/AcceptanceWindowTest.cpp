#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "WindowTest.h"
#include "app/MemoBox.h"

using namespace mirtal::test;

namespace {

class Acceptance : public WindowTest {
 protected:
  // Holds Ctrl and the digits down across one tick of Timer4, then lets go.
  void ctrlDigits(std::initializer_list<int> digits, QWidget* target = nullptr, int holdMs = 650,
                  Qt::KeyboardModifiers extra = Qt::NoModifier) {
    press(Qt::Key_Control, Qt::ControlModifier, target);
    for (int d : digits) press(static_cast<Qt::Key>(Qt::Key_0 + d), Qt::ControlModifier | extra, target);
    // Let go right after the first tick that changes the text, so that a
    // second tick cannot fall into the hold; wait the whole hold otherwise.
    const QString before = form->Memo1->toPlainText();
    if (holdMs > 650)
      QTest::qWait(holdMs);
    else
      (void)QTest::qWaitFor([&] { return form->Memo1->toPlainText() != before; }, holdMs);
    for (int d : digits) release(static_cast<Qt::Key>(Qt::Key_0 + d), Qt::ControlModifier | extra, target);
    release(Qt::Key_Control, Qt::NoModifier, target);
  }
  int caret() const { return form->Memo1->textCursor().position(); }
};

}  // namespace

TEST_F(Acceptance, SpaceTakesSlotOneWhenTheOptionIsOn) {
  open("привет\r\n");
  type("При");
  ASSERT_EQ(slotTexts()[0], "привет");
  form->CheckBox1->setChecked(true);
  type(" ");
  EXPECT_EQ(memoText(), "Привет ");
  EXPECT_EQ(caret(), 7);
  EXPECT_EQ(slotTexts(), std::vector<std::string>(6, ""));
}

TEST_F(Acceptance, SpaceIsJustASpaceWhenTheOptionIsOff) {
  open("привет\r\n");
  type("При ");
  EXPECT_EQ(memoText(), "При ");
  EXPECT_EQ(slotTexts(), std::vector<std::string>(6, ""));
}

TEST_F(Acceptance, CtrlDigitInsertsTheRestOfThatSlotAndASpace) {
  struct Case {
    const char* typed;
    int digit;
    const char* result;
  } cases[] = {
      {"до", 2, "дорога "},
      {"дор", 2, "дорг "},   // the rest of друг after three characters
      {"дом", 1, "дом "},    // the whole word typed: only the space
      {"до", 5, "до "},      // an empty slot gives a single space
  };
  open("дом\r\nдорога\r\nдруг\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    form->Memo1->clear();
    type(c.typed);
    ctrlDigits({c.digit});
    EXPECT_EQ(memoText(), c.result);
    EXPECT_EQ(caret(), form->Memo1->toPlainText().size());
  }
}

TEST_F(Acceptance, SpaceWithTheWholeWordTypedInsertsNothingBeforeIt) {
  open("дом\r\n");
  form->CheckBox1->setChecked(true);
  type("дом ");
  EXPECT_EQ(memoText(), "дом ");
}

TEST_F(Acceptance, TheRestReplacesTheSelection) {
  open("дорога\r\n");
  type("дор");
  QTextCursor c = form->Memo1->textCursor();
  c.setPosition(0);
  c.setPosition(1, QTextCursor::KeepAnchor);
  form->Memo1->setTextCursor(c);
  ctrlDigits({1});
  EXPECT_EQ(memoText(), "ога ор");
}

TEST_F(Acceptance, TheRestGoesInAtTheCaretInTheMiddleOfTheText) {
  open("дорога\r\n");
  type("x дор");
  form->Memo1->moveCursor(QTextCursor::Start);
  key(Qt::Key_Right);
  form->CheckBox1->setChecked(true);
  // The space key while the caret is after "x": slot 1 still comes from the end.
  type(" ");
  EXPECT_EQ(memoText(), "xога  дор");
}

TEST_F(Acceptance, HeldCombinationActsAtEveryTick) {
  open("дорога\r\n");
  type("до");
  ctrlDigits({1}, nullptr, 1150);
  // The rest and a space at the first tick, one more space at each further one.
  const std::string text = memoText();
  EXPECT_EQ(text.rfind("дорога  ", 0), 0u) << text;
  EXPECT_GE(text.size(), std::string("дорога  ").size());
}

TEST_F(Acceptance, TwoCombinationsInOneTickGiveTheRestThenASpace) {
  open("дорога\r\nдруг\r\n");
  type("до");
  ctrlDigits({1, 2});
  EXPECT_EQ(memoText(), "дорога  ");
}

TEST_F(Acceptance, CtrlDigitWorksWhileAPanelKeyHasTheFocus) {
  open("дом\r\nдорога\r\nдруг\r\n");
  type("до");
  form->CheckBox2->click();
  form->Button7->setFocus();
  ctrlDigits({3}, form->Button7);
  EXPECT_EQ(memoText(), "доуг ");  // the rest of друг after two characters
  EXPECT_TRUE(form->Button7->hasFocus());
}

TEST_F(Acceptance, KeypadDigitsDoNothing) {
  open("дом\r\n");
  type("до");
  ctrlDigits({1}, nullptr, 650, Qt::KeypadModifier);
  EXPECT_EQ(memoText(), "до");
}

TEST_F(Acceptance, AnOldCtrlPressDoesNotFireWithALaterDigit) {
  open("дом\r\n");
  type("до");
  key(Qt::Key_Control, Qt::ControlModifier);
  QTest::qWait(650);  // a tick passes with Ctrl already let go
  type("1");
  QTest::qWait(650);
  EXPECT_EQ(memoText(), "до1");
}

TEST_F(Acceptance, UndoCannotTakeAnInsertionBack) {
  open("дорога\r\n");
  type("до");
  ctrlDigits({1});
  ASSERT_EQ(memoText(), "дорога ");
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(memoText(), "дорога ");
  EXPECT_FALSE(form->Memo1->document()->isUndoAvailable());
}
