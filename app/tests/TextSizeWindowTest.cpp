// The size of the user's words: Ctrl+plus, Ctrl+minus and Ctrl+0 size the
// text box's and the slots' text, read back from the pixels; the window fits
// itself to the taller rows and stays on its screen. Ctrl+wheel, which only
// the window system delivers as a person's wheel does, is tested on a real X
// server (RealWindowTest_x11.cpp).

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "WindowTest.h"
#include "app/MemoBox.h"

using namespace mirtal::test;

namespace {

class TextSize : public WindowTest {
 protected:
  void chord(Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier, int times = 1) {
    for (int i = 0; i < times; ++i) {
      QTest::sendKeyEvent(QTest::Press, form->windowHandle(), k, QString(), mods);
      QTest::sendKeyEvent(QTest::Release, form->windowHandle(), k, QString(), mods);
    }
  }
  // The sizes a person sees: the letters of the text box and of slot 1.
  std::pair<int, int> seen() { return {inkHeight(form->Memo1->viewport()), inkHeight(form->Label3)}; }
};

}  // namespace

TEST_F(TextSize, TheKeysSizeTheWordsInTheTextAndTheSlots) {
  open("шкаф\r\n");
  type("Шк");
  const auto design = seen();
  ASSERT_GT(design.first, 0);
  ASSERT_GT(design.second, 0);

  chord(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 6);
  const auto larger = seen();
  EXPECT_GT(larger.first, design.first);
  EXPECT_GT(larger.second, 0);
  chord(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 8);
  const auto largest = seen();
  EXPECT_GT(largest.first, larger.first);
  EXPECT_GT(largest.second, larger.second);

  // Ctrl+minus takes it back step by step, Ctrl+= goes up again.
  chord(Qt::Key_Minus, Qt::ControlModifier, 8);
  EXPECT_EQ(seen(), larger);
  chord(Qt::Key_Minus);
  chord(Qt::Key_Equal);
  EXPECT_EQ(seen(), larger);

  // Ctrl+0: the design's sizes again.
  chord(Qt::Key_0);
  EXPECT_EQ(seen(), design);

  // The text is what it was.
  EXPECT_EQ(memoText(), "Шк");
}

TEST_F(TextSize, TheSizeStaysWithinEightAndTwentyEightPoints) {
  open("шкаф\r\n");
  type("Шк");
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int points;
  } cases[] = {
      {"far past the largest", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 28},
      {"far past the smallest", Qt::Key_Minus, Qt::ControlModifier, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chord(c.key, c.mods, 40);
    const auto atEnd = seen();
    chord(c.key, c.mods, 1);
    EXPECT_EQ(seen(), atEnd);  // one more press changes nothing
    // Every control that shows the user's words has the one size.
    for (QWidget* w : std::initializer_list<QWidget*>{form->Memo1, form->Edit4, form->ListBox1})
      EXPECT_EQ(QFontInfo(w->font()).pointSize(), c.points) << w->objectName().toStdString();
    EXPECT_EQ(form->textPoints(), c.points);
  }
  // The slots are never drawn smaller than the design draws them.
  chord(Qt::Key_0);
  const int designSlot = seen().second;
  chord(Qt::Key_Minus, Qt::ControlModifier, 5);
  EXPECT_EQ(seen().second, designSlot);
  // From the largest down, the slots match the text box once they are larger than the design.
  chord(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 40);
  for (QLabel* slot : form->SuggestionSlots()) EXPECT_EQ(QFontInfo(slot->font()).pointSize(), 28);
}

TEST_F(TextSize, TheWindowFitsTheLargerRowsAndStaysOnItsScreen) {
  open("шкаф\r\nшкала\r\nшкура\r\nшкола\r\nшкив\r\nшкет\r\n");
  type("шк");
  form->CheckBox2->click();
  const QRect room = form->screen()->availableGeometry();
  for (int points = TForm1::kSmallestTextPoints; points <= TForm1::kLargestTextPoints; points += 4) {
    SCOPED_TRACE(points);
    form->setTextPoints(points);
    QApplication::processEvents();
    const auto labels = form->SuggestionSlots();
    // The rows of slots do not run into each other or into the row under them.
    for (std::size_t k = 0; k < labels.size(); ++k) {
      ASSERT_FALSE(labels[k]->text().isEmpty());
      const QRect r = labels[k]->geometry();
      if (k % 3 != 2) {
        EXPECT_LE(r.bottom(), labels[k + 1]->geometry().top() + 1) << k;
      }
      EXPECT_LT(r.bottom(), form->CheckBox1->geometry().top()) << k;
    }
    // A caption stands beside its slot.
    const QRect caption = form->Label13->geometry(), slot2 = labels[1]->geometry();
    EXPECT_TRUE(slot2.top() <= caption.center().y() && caption.center().y() <= slot2.bottom());
    // The proposal is tall enough for its text and the keys stay under it.
    EXPECT_GE(form->Edit4->height(), form->Edit4->sizeHint().height());
    EXPECT_LE(form->Edit4->geometry().bottom(), form->Button14->geometry().top());
    // The window holds every control, the text box whole among them.
    for (QWidget* w : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (!w->isHidden() && !w->isWindow() && !w->geometry().isEmpty()) {
        EXPECT_TRUE(form->rect().contains(w->geometry())) << w->objectName().toStdString();
      }
    }
    // Its top-left corner is on the screen, and so is the rest when it fits.
    const QRect frame = form->frameGeometry();
    EXPECT_GE(frame.left(), room.left());
    EXPECT_GE(frame.top(), room.top());
    if (frame.height() <= room.height()) {
      EXPECT_LE(frame.bottom(), room.bottom());
    }
    if (frame.width() <= room.width()) {
      EXPECT_LE(frame.right(), room.right());
    }
  }
}
