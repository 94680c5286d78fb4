#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QListView>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "WindowTest.h"
#include "app/CandidateList.h"
#include "app/MemoBox.h"
#include "app/SlotLabel.h"
#include "completion/Completion.h"
#include "tests/TestText.h"
#include "wordbase/WordBase.h"

using namespace mirtal::test;

TEST_F(WindowTest, CurrentWordIsTheCoresWordOfTheWholeTypedText) {
  // What the current word is, text by text, the core's own table pins
  // (completion/tests). Here: that the window hands the core its whole text
  // after every key, and that Enter ends a word as the core's CR LF does.
  struct Case {
    const char* typed;
    const char* word;
  } cases[] = {
      {"Кот и пёс", "пёс"}, {"кот  ", ""}, {"кот\n", ""}, {"кот\nпёс", "пёс"}, {"кот\n\nдом", "дом"},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    form->Memo1->clear();
    type(c.typed);
    EXPECT_EQ(currentWord(), c.word);
    EXPECT_EQ(form->CurrentWord(), std::string(mirtal::CurrentWordOf(form->Memo1->wholeText())));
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
  // Which words a lookup gives is the core's table (completion/tests); the
  // window shows them after every key, here a word typed letter by letter
  // past the last match, and with a capital.
  open("дом\r\nдорога\r\nдруг\r\n");
  for (const char* word : {"дорогой", "Дру"}) {
    SCOPED_TRACE(word);
    form->Memo1->clear();
    const QString letters = QString::fromUtf8(word);
    for (qsizetype i = 0; i < letters.size(); ++i) {
      type(letters.mid(i, 1));
      SCOPED_TRACE(utf8(form->Memo1->toPlainText()));
      std::vector<std::string> expected;
      for (const auto& slot : mirtal::LookupSuggestions(*form->WordBase, form->CurrentWord()))
        expected.push_back(u8(slot));
      EXPECT_EQ(slotTexts(), expected);
    }
  }
  // What a person sees after «до»: the two words it begins.
  form->Memo1->clear();
  type("до");
  EXPECT_EQ(slotTexts(), (std::vector<std::string>{"дом", "дорога", "", "", "", ""}));
}

TEST_F(WindowTest, ASlotShowsOnlyAWordThatBeginsWithTheTypedLetters) {
  // Case is ignored past slot 1; е and ё are told apart, so ёж falls
  // between two words that begin with "еж".
  open("до\r\nДом\r\nдорога\r\nеж\r\nёж\r\nежа\r\nежевика\r\nель\r\n");
  struct Case {
    const char* typed;
    std::vector<std::string> expected;
  } cases[] = {
      {"до", {"до", "Дом", "дорога", "", "", ""}},
      {"еж", {"еж", "", "ежа", "ежевика", "", ""}},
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

namespace {

// What a label with this font, palette and size draws for `text`: the slot
// must look exactly like it.
QImage drawnAs(const QLabel* slot, const QString& text) {
  QLabel plain(text);
  plain.setFont(slot->font());
  plain.setPalette(slot->palette());
  plain.setBackgroundRole(slot->backgroundRole());
  plain.setForegroundRole(slot->foregroundRole());
  plain.setTextFormat(Qt::PlainText);
  plain.setAttribute(Qt::WA_DontShowOnScreen);
  plain.resize(slot->size());
  return plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage drawn(QLabel* slot) { return slot->grab().toImage().convertToFormat(QImage::Format_RGB32); }

QString elided(const QLabel* slot) {
  return slot->fontMetrics().elidedText(slot->text(), Qt::ElideMiddle, slot->contentsRect().width());
}

class SlotLayout : public WindowTest {
 protected:
  // Slots 1 to 3 get short words and slot 4 `long4`, which begins with "а"
  // and sorts after "ав".
  void showInSlot4(const QString& long4) {
    open("аа\r\nаб\r\nав\r\n" + utf8(long4) + "\r\n");
    type("а");
  }
  QLabel* slot(int n) const { return form->SuggestionSlots()[static_cast<std::size_t>(n - 1)]; }
};

}  // namespace

TEST_F(SlotLayout, ALongWordInSlotsFourToSixIsDrawnWholeAndWidensTheWindow) {
  const QString word = QStringLiteral("автомобилестроительный");
  showInSlot4(word);
  QLabel* four = slot(4);
  ASSERT_EQ(four->text(), word);
  EXPECT_GT(four->geometry().right(), form->Memo1->geometry().right());  // wider than the text box
  EXPECT_LE(four->geometry().right(), form->width());
  EXPECT_EQ(drawn(four), drawnAs(four, word)) << "the word is cut";
  for (int caption : {12, 13, 14}) EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Label%1").arg(caption))->x(), 8);
}

TEST_F(SlotLayout, AWordWiderThanTheScreenIsCutWithAnEllipsisAndKeptWhole) {
  const QString word = QString(200000, QChar(u'ж'));
  showInSlot4(QStringLiteral("ая") + word);
  QLabel* four = slot(4);
  ASSERT_EQ(four->text().size(), word.size() + 2);  // the label holds it all
  const QRect screen = form->screen()->availableGeometry();
  EXPECT_LE(form->frameGeometry().width(), screen.width());
  EXPECT_TRUE(screen.contains(form->frameGeometry())) << "the window ran off the screen";
  EXPECT_GT(form->width(), form->Memo1->width());  // it did grow, up to the screen
  const QString shown = elided(four);
  // Cut in the middle: the start typed and the word's ending both show.
  ASSERT_TRUE(shown.contains(QChar(0x2026))) << utf8(shown.right(5));
  EXPECT_TRUE(shown.startsWith(QStringLiteral("ая"))) << utf8(shown.left(5));
  EXPECT_TRUE(shown.endsWith(QStringLiteral("жж"))) << utf8(shown.right(5));
  EXPECT_EQ(drawn(four), drawnAs(four, shown));
}

// A word of a megabyte: measuring it whole took seconds a key, it was drawn
// over the next control and the window jumped to the screen's left edge.
TEST_F(SlotLayout, AWordOfAMegabyteIsCutLikeAnyLongWordAndMovesNothing) {
  const QString word = QStringLiteral("аж") + QString(1 << 20, QChar(u'ж'));
  struct Case {
    const char* name;
    int slot;
    const char* typed;
    bool nearTheRightEdge;  // the window put where a long slot would run off the screen
  } cases[] = {
      {"slot 4", 4, "а", false},
      {"slot 4, the window at the screen's right edge", 4, "а", true},
      {"slot 1", 1, "аж", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open("аа\r\nаб\r\nав\r\n" + utf8(word) + "\r\n");
    const QRect screen = form->screen()->availableGeometry();
    if (c.nearTheRightEdge) form->move(screen.right() - form->frameGeometry().width() - 40, form->y());
    const QPoint where = form->pos();
    type(c.typed);
    QLabel* cut = slot(c.slot);
    ASSERT_EQ(cut->text().size(), word.size());  // the label holds it all, for Ctrl+n
    EXPECT_EQ(form->pos(), where) << "the window moved";
    EXPECT_TRUE(screen.contains(form->frameGeometry())) << "the window ran off the screen";
    QLabel oneLine(QStringLiteral("аж"));
    oneLine.setFont(cut->font());
    EXPECT_EQ(cut->height(), oneLine.sizeHint().height()) << "not one line high";
    // The slots of one column touch by design (25 pixels high, 24 apart); any other overlap is a fault.
    for (QWidget* other : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      const bool sameColumn = qobject_cast<mirtal::SlotLabel*>(other) && other->x() == cut->x();
      if (other != cut && other->isVisible() && !other->isWindow() && !sameColumn) {
        EXPECT_FALSE(cut->geometry().intersects(other->geometry())) << utf8(other->objectName());
      }
    }
    const QString shown = static_cast<mirtal::SlotLabel*>(cut)->shownText();
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << utf8(shown.left(5));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("ажж"))) << utf8(shown.left(5));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("жж"))) << utf8(shown.right(5));
    EXPECT_LE(cut->fontMetrics().horizontalAdvance(shown), cut->contentsRect().width());
    EXPECT_EQ(drawn(cut), drawnAs(cut, shown));
    form->hide();
    form.reset();
  }
}

TEST_F(SlotLayout, SlotsOneToThreeStopAtTheRightColumn) {
  const QString word = QStringLiteral("превысокомногорассмотрительствующий");
  open(utf8(word) + "\r\n");
  type("пре");
  QLabel* one = slot(1);
  ASSERT_EQ(one->text(), word);
  EXPECT_LT(one->geometry().right(), form->Label17->x());
  const QString shown = elided(one);
  ASSERT_TRUE(shown.contains(QChar(0x2026))) << utf8(shown);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("прев"))) << utf8(shown);
  EXPECT_TRUE(shown.endsWith(QStringLiteral("щий"))) << utf8(shown);
  EXPECT_EQ(drawn(one), drawnAs(one, shown));
  // The captions of the right column stay where they are, readable.
  EXPECT_EQ(form->childAt(form->Label17->geometry().center()), form->Label17);
}

TEST_F(SlotLayout, ALongSlotFourWordStopsBeforeTheUpdateNotice) {
  const QString word = QStringLiteral("автомобилестроительный");
  showInSlot4(word);
  ASSERT_GT(slot(4)->geometry().right(), 480);
  form->Label2->show();
  const QRect notice = form->Label2->geometry();
  EXPECT_LT(slot(4)->geometry().right(), notice.left());
  // The notice is drawn whole and clickable over all its width.
  for (int x = notice.left(); x <= notice.right(); x += 5)
    EXPECT_EQ(form->childAt(x, notice.center().y()), form->Label2) << "at x " << x;
  const QString shown = elided(slot(4));
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << utf8(shown);
  EXPECT_EQ(drawn(slot(4)), drawnAs(slot(4), shown));
  // Once the notice is gone, the word is whole again.
  form->Label2->hide();
  EXPECT_EQ(drawn(slot(4)), drawnAs(slot(4), word));
}

TEST_F(WindowTest, TextFromAnInputMethodHoldsOnlyWhatTheCodePageCan) {
  open();
  form->Memo1->setFocus();
  // As an input method sends it: the text being composed, then the commit.
  QInputMethodEvent composing(QString::fromUtf8("中"), {});
  QApplication::sendEvent(form->Memo1, &composing);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("a中б"));
  QApplication::sendEvent(form->Memo1, &commit);
  EXPECT_EQ(memoText(), "a?б");
  // What the box draws is what it holds: no composition is left on screen.
  EXPECT_TRUE(form->Memo1->document()->firstBlock().layout()->preeditAreaText().isEmpty());
  EXPECT_EQ(form->Memo1->wholeText(), "a?\xE1");
}
