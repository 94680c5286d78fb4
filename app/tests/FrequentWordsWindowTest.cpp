#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "WindowTest.h"
#include "app/CandidateList.h"
#include "app/MemoBox.h"
#include "completion/FrequencyOrder.h"
#include "tests/TestText.h"

using namespace mirtal::test;

namespace {

class FrequentWords : public WindowTest {
 protected:
  void SetUp() override {
    if (mirtal::FrequencyOrder().rankedCount() == 0) GTEST_SKIP() << "this build has no built-in ranks";
  }
  // The box is clicked as a person clicks it, in its middle.
  void clickFrequentFirst() {
    QTest::mouseClick(form->CheckBox3, Qt::LeftButton, {}, form->CheckBox3->rect().center());
  }
  std::vector<std::string> candidates() const {
    std::vector<std::string> out;
    for (const auto& c : form->candidates()->items()) out.push_back(u8(c));
    return out;
  }
  static std::vector<std::string> six(std::initializer_list<const char*> filled) {
    std::vector<std::string> out(filled.begin(), filled.end());
    out.resize(6);
    return out;
  }
};

constexpr const char* kPrivBase =
    "привал\r\nпривале\r\nпривалов\r\nприват\r\nприват-доцент\r\nприват-доцента\r\nпривет\r\n";

}  // namespace

TEST_F(FrequentWords, TheBoxStandsRightOfT9UncheckedAtEveryStart) {
  open(kPrivBase);
  QCheckBox* box = child<QCheckBox>("CheckBox3");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(utf8(box->text()), "сначала частые слова");
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isChecked());
  // On the row of the two others, to their right, inside the window.
  EXPECT_EQ(box->y(), form->CheckBox2->y());
  EXPECT_GE(box->x(), form->CheckBox2->geometry().right());
  EXPECT_LE(box->geometry().right(), form->Memo1->geometry().right());
  EXPECT_GE(box->width(), box->sizeHint().width()) << "the caption is cut";
  // After the T9 box in the tab order.
  QWidget* next = form->CheckBox2->nextInFocusChain();
  while (next != nullptr && next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
  EXPECT_EQ(next, box);

  clickFrequentFirst();
  ASSERT_TRUE(box->isChecked());
  ASSERT_TRUE(close());
  open();
  EXPECT_FALSE(form->CheckBox3->isChecked()) << "the choice must not be kept";
}

TEST_F(FrequentWords, UncheckedAlphabeticalCheckedCommonFirstAndThisRunsWordsFirst) {
  open(kPrivBase);
  type("прив");
  EXPECT_EQ(slotTexts(), six({"привал", "привале", "привалов", "приват", "приват-доцент", "приват-доцента"}));
  form->Memo1->clear();
  clickFrequentFirst();
  type("прив");
  EXPECT_EQ(slotTexts(), six({"привет", "привал", "привале", "привалов", "приват", "приват-доцент"}));
  // A word typed whole in this run comes first from then on.
  type("ат-доцента ");
  type("прив");
  EXPECT_EQ(slotTexts(), six({"приват-доцента", "привет", "привал", "привале", "привалов", "приват"}));
  // Unchecked again: exactly as before.
  clickFrequentFirst();
  type("а");
  EXPECT_EQ(slotTexts(), six({"привал", "привале", "привалов", "приват", "приват-доцент", "приват-доцента"}));
}

TEST_F(FrequentWords, NamesComeWithTheirCapitalAndCapitalsTypedStayCapitals) {
  open("москит\r\nмост\r\nМосква\r\nздравствуйте\r\nздравница\r\n");
  clickFrequentFirst();
  form->CheckBox1->setChecked(true);
  struct Case {
    const char* typed;
    std::vector<std::string> shown;
    const char* text;  // after the space bar took slot 1
  } cases[] = {
      {"мос", six({"Москва", "мост", "москит"}), "Москва "},
      {"Мос", six({"Москва", "мост", "москит"}), "Москва "},
      {"ЗДРАВС", six({"ЗДРАВСТВУЙТЕ"}), "ЗДРАВСТВУЙТЕ "},
      {"здр", six({"здравствуйте", "здравница"}), "здравствуйте "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    form->Memo1->clear();
    type(c.typed);
    EXPECT_EQ(slotTexts(), c.shown);
    type(" ");
    EXPECT_EQ(memoText(), c.text);
  }
}

TEST_F(FrequentWords, T9ProposesAndListsTheCommonWordsFirst) {
  open("абажур\r\nбы\r\nв\r\nваза\r\nвам\r\nгвоздь\r\nгде\r\n");
  form->CheckBox2->click();
  click("Button7");  // а б в г
  EXPECT_EQ(candidates(), (std::vector<std::string>{"абажур", "бы", "в", "ваза", "вам", "гвоздь", "где"}));
  click("Button15");
  clickFrequentFirst();
  click("Button7");
  EXPECT_EQ(candidates(), (std::vector<std::string>{"в", "бы", "где", "вам", "гвоздь", "абажур", "ваза"}));
  EXPECT_EQ(utf8(form->Edit4->text()), "в");
  click("Button10");  // д е ж з
  EXPECT_EQ(candidates(), (std::vector<std::string>{"где"}));
  EXPECT_EQ(utf8(form->Edit4->text()), "где");
  click("Button14");
  EXPECT_EQ(memoText(), "где ");
}

TEST_F(FrequentWords, AWordEndedByEnterOrTakenWithTheSpaceCountsAsUsed) {
  open(kPrivBase);
  clickFrequentFirst();
  type("привалов\n");
  type("прив");
  EXPECT_EQ(slotTexts(), six({"привалов", "привет", "привал", "привале", "приват", "приват-доцент"}));
  // Taken with the space bar: slot 1 of "приват-" is the word, and it counts.
  form->CheckBox1->setChecked(true);
  type("ат-д ");
  EXPECT_EQ(memoText(), "привалов\nприват-доцент ");
  // Used once each, neither ranked: in base order, before the ranked привет.
  type("прив");
  EXPECT_EQ(slotTexts(), six({"привалов", "приват-доцент", "привет", "привал", "привале", "приват"}));
}
