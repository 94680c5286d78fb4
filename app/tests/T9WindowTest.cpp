/*
 * Drives word entry by digit keys through button clicks and checks where its state shows: the
 * candidate list, the proposal in Edit4 and the pressed digits in Label7. The fixture opens the
 * window on a small word base and shows the panel; the tests then press keys and see what narrows,
 * ends or survives an entry. An entry lasts across clicks, so the order of presses matters.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "WindowTest.h"
#include "app/CandidateList.h"
#include "app/MemoBox.h"
#include "tests/TestText.h"

using namespace mirtal::test;

namespace {

class T9Window : public WindowTest {
 protected:
  TForm1& openWithPanel(const std::string& bd) {
    open(bd);
    // The click toggles the panel, so this relies on it being hidden after open(); another click
    // hides it again.
    form->CheckBox2->click();
    return *form;
  }
  std::vector<std::string> candidates() const {
    std::vector<std::string> out;
    for (const auto& c : form->candidates()->items()) out.push_back(u8(c));
    return out;
  }
  std::string choice() const { return utf8(form->Edit4->text()); }
  std::string digits() const { return utf8(form->Label7->text()); }
};

}  // namespace

TEST_F(T9Window, TwoPressesOfKeyTwoNarrowAndProposeTheExactLength) {
  openWithPanel("абажур\r\nаг\r\nага\r\nваза\r\nдом\r\n");
  click("Button7");
  EXPECT_EQ(candidates(), (std::vector<std::string>{"абажур", "аг", "ага", "ваза"}));
  // No one-letter word matches, so the first candidate is proposed.
  EXPECT_EQ(choice(), "абажур");
  click("Button7");
  EXPECT_EQ(candidates(), (std::vector<std::string>{"абажур", "аг", "ага", "ваза"}));
  // All four words still fit two presses, but only "аг" has exactly two letters, so it displaces
  // the longer "абажур".
  EXPECT_EQ(choice(), "аг");
  EXPECT_EQ(digits(), "22");
  EXPECT_TRUE(form->ListBox1->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(T9Window, OneLetterWordProposedAndCapitalsAndYoNeverMatch) {
  openWithPanel("абажур\r\nаг\r\nв\r\nБаня\r\nбани\r\nёж\r\n");
  click("Button7");
  // "Баня" is left out for its capital, while "бани" matches.
  EXPECT_EQ(candidates(), (std::vector<std::string>{"абажур", "аг", "бани", "в"}));
  EXPECT_EQ(choice(), "в");
  click("Button10");  // д е ж з: ё has no key
  EXPECT_TRUE(candidates().empty());
  EXPECT_EQ(choice(), "в");  // the previous proposal stays
  click("Button7");
  EXPECT_TRUE(candidates().empty());
}

TEST_F(T9Window, AKeyReleaseWithNoCurrentWordEmptiesTheListForTheRestOfTheEntry) {
  openWithPanel("абажур\r\nаг\r\n");
  click("Button7");
  ASSERT_EQ(candidates().size(), 2u);
  key(Qt::Key_Shift);  // released in the text box, which is empty
  EXPECT_TRUE(candidates().empty());
  EXPECT_EQ(choice(), "абажур");
  EXPECT_EQ(digits(), "2");
  // Another digit does not refill the list; only a new entry does.
  click("Button7");
  EXPECT_TRUE(candidates().empty());
  click("Button15");  // очистить: a new entry starts
  click("Button7");
  EXPECT_EQ(candidates().size(), 2u);
}

TEST_F(T9Window, ChooseInsertsTheProposalOrWhatTheUserTypedOverIt) {
  openWithPanel("абажур\r\nаг\r\n");
  form->Memo1->setFocus();
  type("x ");
  click("Button7");
  click("Button7");
  click("Button14");
  EXPECT_EQ(memoText(), "x аг ");
  EXPECT_TRUE(candidates().empty());
  EXPECT_EQ(digits(), "");
  EXPECT_EQ(choice(), "");
  // The clicks leave the keyboard in the text, for the next word.
  EXPECT_TRUE(form->Memo1->hasFocus());

  click("Button7");
  // Edit4 can be edited, and its text is inserted even though the base lacks "абв".
  form->Edit4->setText(QString::fromUtf8("абв"));
  click("Button14");
  EXPECT_EQ(memoText(), "x аг абв ");
  click("Button14");  // nothing proposed: one space
  EXPECT_EQ(memoText(), "x аг абв  ");
}

TEST_F(T9Window, DoubleClickInsertsThatCandidate) {
  openWithPanel("абажур\r\nаг\r\nага\r\nваза\r\n");
  click("Button7");
  // Rows count from 0, so index 2 is "ага".
  const QRect third = form->ListBox1->visualRect(form->candidates()->index(2));
  QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {}, third.center());
  QTest::mouseDClick(form->ListBox1->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(memoText(), "ага ");
  EXPECT_TRUE(candidates().empty());
  EXPECT_EQ(choice(), "");
}

TEST_F(T9Window, PunctuationKeysLeaveTheEntryAlone) {
  openWithPanel("абажур\r\nаг\r\n");
  type("да");
  click("Button7");
  click("Button4");
  click("Button13");
  EXPECT_EQ(memoText(), "да. , ");
  EXPECT_EQ(candidates().size(), 2u);
  EXPECT_EQ(digits(), "2");
  EXPECT_EQ(choice(), "абажур");
}

TEST_F(T9Window, HidingAndShowingKeepsTheEntryAndMovesTheLabels) {
  openWithPanel("абажур\r\nаг\r\nага\r\n");
  const int wide = form->width();
  EXPECT_EQ(form->Label4->x(), 763);
  EXPECT_EQ(form->Label2->x(), 737);
  // QRect::right() is x + width - 1, hence the + 1. The window is 851 wide unless the label
  // reaches further: a label 100 wide at 763 would need 863.
  EXPECT_EQ(wide, form->Label4->geometry().right() + 1 > 851 ? form->Label4->geometry().right() + 1 : 851);
  click("Button7");
  form->CheckBox2->click();
  EXPECT_FALSE(form->ListBox1->isVisible());
  EXPECT_EQ(form->Label4->x(), 496);
  EXPECT_EQ(form->Label2->x(), 476);
  EXPECT_LT(form->width(), wide);
  form->CheckBox2->click();
  EXPECT_EQ(form->width(), wide);
  EXPECT_EQ(candidates().size(), 3u);
  // The digit pressed before hiding still counts, making this the second press, so the two-letter
  // word is proposed.
  click("Button7");
  EXPECT_EQ(choice(), "аг");
}
