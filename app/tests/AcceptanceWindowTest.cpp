#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <vector>

#include "WindowTest.h"
#include "app/KeyState.h"
#include "app/MemoBox.h"

using namespace mirtal::test;

namespace {

class Acceptance : public WindowTest {
 protected:
  // Holds Ctrl and the digits down until they act, or across one tick of
  // Timer4 when they do not, then lets go.
  void ctrlDigits(std::initializer_list<int> digits, QWidget* target = nullptr, int holdMs = 650,
                  Qt::KeyboardModifiers extra = Qt::NoModifier) {
    const QString before = form->Memo1->toPlainText();
    press(Qt::Key_Control, Qt::ControlModifier, target);
    for (int d : digits) press(static_cast<Qt::Key>(Qt::Key_0 + d), Qt::ControlModifier | extra, target);
    // Let go as soon as the text has changed (at once, as the window sees
    // the chord), so that a tick cannot fall into the hold; wait the whole
    // hold otherwise.
    if (holdMs > 650)
      QTest::qWait(holdMs);
    else
      (void)QTest::qWaitFor([&] { return form->Memo1->toPlainText() != before; }, holdMs);
    for (int d : digits) release(static_cast<Qt::Key>(Qt::Key_0 + d), Qt::ControlModifier | extra, target);
    release(Qt::Key_Control, Qt::NoModifier, target);
  }
  int caret() const { return form->Memo1->textCursor().position(); }

  // One key event as a keyboard sends it: a digit's press does not press
  // Ctrl again first, unlike QTest's key functions.
  void sendKey(QEvent::Type type, Qt::Key k, Qt::KeyboardModifiers mods, const QString& text = {}) {
    QKeyEvent event(type, k, mods, text);
    QApplication::sendEvent(form->Memo1, &event);
  }
  void ctrlDown() { sendKey(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier); }
  void ctrlUp() { sendKey(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier); }
  // A fresh text, typed, and a tick just gone: the start of each timed case.
  void startOver(const char* typed) {
    form->Memo1->clear();
    type(typed);
    waitTicks(1);
  }
  void waitTicks(int ticks) {
    QSignalSpy spy(form->Timer4, &QTimer::timeout);
    while (spy.size() < ticks) ASSERT_TRUE(spy.wait(2000));
  }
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
      {"до", 2, "дорога "}, {"д", 3, "друг "}, {"дом", 1, "дом "},  // the whole word typed: only the space
      {"до", 5, "до "},                                             // an empty slot gives a single space
      {"дор", 2, "дор "},  // друг does not begin with "дор": its slot is empty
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

TEST_F(Acceptance, AChordOnASlotWhoseWordDoesNotBeginWithTheTypedLettersGivesASpace) {
  // None of the words after зонт begins with "зон": their slots stay empty,
  // and taking one writes no piece of a word that was not begun.
  struct Case {
    int digit;
    const char* result;
  } cases[] = {{6, "зон "}, {2, "зон "}, {1, "зонт "}};
  open("зонт\r\nидём\r\nмы\r\nнаверное\r\nпарк\r\nпогода\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digit);
    startOver("зон");
    EXPECT_EQ(slotTexts(), (std::vector<std::string>{"зонт", "", "", "", "", ""}));
    // A person's Ctrl+n: Ctrl goes down, the digit is tapped, Ctrl is let go.
    const auto digit = static_cast<Qt::Key>(Qt::Key_0 + c.digit);
    const QString text = QString::number(c.digit);
    ctrlDown();
    sendKey(QEvent::KeyPress, digit, Qt::ControlModifier, text);
    sendKey(QEvent::KeyRelease, digit, Qt::ControlModifier, text);
    ctrlUp();
    waitTicks(2);
    EXPECT_EQ(memoText(), c.result);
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

TEST_F(Acceptance, AHeldChordActsOnceAndAPressAgainActsAgain) {
  // A tremor or a slow release holds the chord across several ticks, the
  // keyboard repeating the digit meanwhile: one press, one word. Letting go
  // of Ctrl or of the digit and pressing it again is a new press.
  enum Again { None, CtrlAgain, DigitAgain };
  struct Case {
    const char* name;
    Again again;
    const char* result;
  } cases[] = {
      {"held 1.3 s", None, "дорога "},
      {"held, Ctrl let go and pressed again", CtrlAgain, "дорога  "},
      {"held, the digit let go and pressed again", DigitAgain, "дорога  "},
  };
  open("дорога\r\n");
  const QString one = QStringLiteral("1");
  // 1.3 s of the keyboard's repeats of the held digit, one every 100 ms.
  auto hold = [&] {
    for (int i = 0; i < 13; ++i) {
      QTest::qWait(100);
      QKeyEvent repeat(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, one, true);
      QApplication::sendEvent(form->Memo1, &repeat);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startOver("до");
    ctrlDown();
    sendKey(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, one);
    hold();
    if (c.again == CtrlAgain) {
      ctrlUp();
      waitTicks(1);
      ctrlDown();
    } else if (c.again == DigitAgain) {
      sendKey(QEvent::KeyRelease, Qt::Key_1, Qt::ControlModifier, one);
      QTest::qWait(100);
      sendKey(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, one);
    }
    if (c.again != None) hold();
    sendKey(QEvent::KeyRelease, Qt::Key_1, Qt::ControlModifier, one);
    ctrlUp();
    waitTicks(2);
    EXPECT_EQ(memoText(), c.result);
  }
}

TEST_F(Acceptance, TwoCombinationsInOneTickGiveTheRestThenASpace) {
  open("дорога\r\nдруг\r\n");
  type("до");
  ctrlDigits({1, 2});
  EXPECT_EQ(memoText(), "дорога  ");
}

TEST_F(Acceptance, CtrlDigitWorksWhileAPanelKeyHasTheFocus) {
  open("дом\r\nдорога\r\nдруг\r\n");
  type("д");
  form->CheckBox2->click();
  form->Button7->setFocus();
  ctrlDigits({3}, form->Button7);
  EXPECT_EQ(memoText(), "друг ");
  EXPECT_TRUE(form->Button7->hasFocus());
}

TEST_F(Acceptance, AClickOnAFilledSlotTakesItsWordAsCtrlDigitDoes) {
  struct Case {
    const char* typed;
    int slot;
    const char* result;
    bool pointingHand;
  } cases[] = {
      {"до", 2, "дорога ", true},
      {"д", 3, "друг ", true},
      {"дом", 1, "дом ", true},  // the whole word typed: only the space
      {"до", 5, "до", false},    // an empty slot takes nothing
  };
  open("дом\r\nдорога\r\nдруг\r\n");
  form->Memo1->setFocus();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " slot " + std::to_string(c.slot));
    form->Memo1->clear();
    type(c.typed);
    QLabel* slot = form->SuggestionSlots()[static_cast<std::size_t>(c.slot - 1)];
    EXPECT_EQ(slot->cursor().shape() == Qt::PointingHandCursor, c.pointingHand);
    // Through the window, as the window system delivers a click.
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, slot->mapTo(form.get(), slot->rect().center()));
    EXPECT_EQ(memoText(), c.result);
    EXPECT_EQ(caret(), form->Memo1->toPlainText().size());
    EXPECT_TRUE(form->Memo1->hasFocus());
    if (c.pointingHand) {
      EXPECT_EQ(slotTexts(), std::vector<std::string>(6, ""));
      EXPECT_NE(slot->cursor().shape(), Qt::PointingHandCursor);
    }
  }
}

TEST_F(Acceptance, AMarkAfterTheSpaceOfATakenWordGoesBeforeThatSpace) {
  enum Take { ByCtrl, BySpace, ByT9Word, Typed };
  struct Case {
    const char* name;
    Take take;
    const char* after;  // typed after the word, or the T9 key to click
    const char* result;
  } cases[] = {
      {"comma", ByCtrl, ",", "Сегодня, "},
      {"full stop", ByCtrl, ".", "Сегодня. "},
      {"two marks", ByCtrl, "?!", "Сегодня?! "},
      {"ellipsis and a closing quote", ByCtrl, "…»", "Сегодня…» "},
      {"the other marks", ByCtrl, ":", "Сегодня: "},
      {"semicolon", ByCtrl, ";", "Сегодня; "},
      {"closing bracket", ByCtrl, ")", "Сегодня) "},
      {"closing double quote", ByCtrl, "”", "Сегодня” "},
      {"a letter keeps the space", ByCtrl, "и,", "Сегодня и,"},
      {"a dash is no such mark", ByCtrl, "-", "Сегодня -"},
      {"an opening quote is no such mark", ByCtrl, "«", "Сегодня «"},
      {"Backspace and a typed space", ByCtrl, "\b ,", "Сегодня ,"},
      {"taken with the space bar", BySpace, ",", "Сегодня, "},
      {"a T9 word", ByT9Word, "!", "сегодня! "},
      {"a space typed by hand stays", Typed, ",", "Сегодня ,"},
      {"the T9 comma key", ByCtrl, "Button13", "Сегодня, "},
      {"the T9 full stop key", ByCtrl, "Button4", "Сегодня. "},
      {"the T9 comma key after a typed space", Typed, "Button13", "Сегодня , "},
  };
  open("сегодня\r\n");
  form->CheckBox2->click();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->Memo1->clear();
    form->CheckBox1->setChecked(c.take == BySpace);
    switch (c.take) {
      case ByCtrl:
        type("Сег");
        ctrlDigits({1});
        break;
      case BySpace:
        type("Сег ");
        break;
      case ByT9Word:
        // 6 - РСТУ, 3 - ДЕЖЗ, 2 - АБВГ: "сег" as the keys spell it.
        for (const char* keyName : {"Button11", "Button10", "Button7"}) click(keyName);
        ASSERT_EQ(utf8(form->Edit4->text()), "сегодня");
        click("Button14");
        break;
      case Typed:
        type("Сегодня ");
        break;
    }
    const std::string after = c.after;
    if (after.rfind("Button", 0) == 0) {
      click(c.after);
    } else {
      for (QChar ch : QString::fromStdString(after)) {
        if (ch == u'\b')
          key(Qt::Key_Backspace, Qt::NoModifier, nullptr, QStringLiteral("\b"));
        else
          type(QString(ch));
      }
    }
    EXPECT_EQ(memoText(), c.result);
    EXPECT_EQ(caret(), form->Memo1->toPlainText().size());
  }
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

TEST_F(Acceptance, AChordIsTakenWhereverItFallsInTheTimersCycle) {
  // A slow typist's press: Ctrl held a while, the digit tapped, Ctrl let go
  // just after; none of it held across a tick, or a tick falling between
  // Ctrl going down and the digit going down.
  struct Case {
    const char* name;
    bool tickBetweenCtrlAndDigit;
    int phaseMs;  // after a tick, when Ctrl goes down
  } cases[] = {
      {"tick between Ctrl and the digit, digit at once", true, 0},
      {"tick between Ctrl and the digit, digit late", true, 300},
      {"chord right after a tick", false, 0},
      {"chord in mid cycle", false, 200},
      {"chord just before a tick", false, 400},
  };
  open("дорога\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startOver("до");
    QTest::qWait(c.phaseMs);
    ctrlDown();
    if (c.tickBetweenCtrlAndDigit) {
      waitTicks(1);
      QTest::qWait(c.phaseMs);
    } else {
      QTest::qWait(60);
    }
    sendKey(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
    QTest::qWait(60);
    sendKey(QEvent::KeyRelease, Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
    QTest::qWait(30);
    ctrlUp();
    waitTicks(2);  // taken at the next tick, and only once
    EXPECT_EQ(memoText(), "дорога ");
  }
}

TEST_F(Acceptance, AChordIsTakenAtOnceBeforeTheNextLetter) {
  // A slow typist's chord and, 30 ms after it, the next letter: the word is
  // completed first, wherever the chord falls in the timer's cycle, and the
  // ticks after it do not take the same press again.
  struct Case {
    const char* name;
    int phaseMs;  // after a tick, when Ctrl goes down
  } cases[] = {
      {"right after a tick", 0},
      {"100 ms in", 100},
      {"mid cycle", 250},
      {"just before a tick", 400},
  };
  open("дом\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startOver("до");
    QTest::qWait(c.phaseMs);
    ctrlDown();
    sendKey(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
    sendKey(QEvent::KeyRelease, Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
    ctrlUp();
    QTest::qWait(30);
    type("а");
    EXPECT_EQ(memoText(), "дом а");
    waitTicks(2);
    EXPECT_EQ(memoText(), "дом а");
  }
}

TEST_F(Acceptance, AChordTakenAtOnceAndHeldIsNotTakenAgain) {
  // The press is taken once, when it goes down; neither the ticks of the
  // hold nor a key repeat from the keyboard take it again.
  open("дорога\r\n");
  startOver("до");
  ctrlDown();
  sendKey(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
  EXPECT_EQ(memoText(), "дорога ");
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"), true);
  QApplication::sendEvent(form->Memo1, &repeat);
  EXPECT_EQ(memoText(), "дорога ");
  waitTicks(1);
  EXPECT_EQ(memoText(), "дорога ");
  waitTicks(1);
  EXPECT_EQ(memoText(), "дорога ");
  sendKey(QEvent::KeyRelease, Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
  ctrlUp();
  waitTicks(2);
  EXPECT_EQ(memoText(), "дорога ");
}

TEST_F(Acceptance, AChordIsTakenWhenTheWindowLosesTheKeyboardBeforeTheTick) {
  open("дорога\r\n");
  type("до");
  waitTicks(1);
  ctrlDown();
  sendKey(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
  // Another program takes the keyboard, as Qt tells the application; the
  // releases go there.
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QApplication::sendEvent(qApp, &deactivate);
  waitTicks(2);
  EXPECT_EQ(memoText(), "дорога ");
}

TEST_F(Acceptance, CtrlLetGoBeforeALoneDigitMakesNoChord) {
  struct Case {
    const char* name;
    int ticksBetween;
  } cases[] = {{"digit in the same cycle", 0}, {"digit a tick later", 1}, {"digit two ticks later", 2}};
  open("дорога\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startOver("до");
    // Ctrl+C, say: Ctrl down and up, then a digit typed on its own.
    ctrlDown();
    sendKey(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    sendKey(QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    ctrlUp();
    if (c.ticksBetween) waitTicks(c.ticksBetween);
    type("1");
    waitTicks(2);
    EXPECT_EQ(memoText(), "до1");
  }
}

TEST_F(Acceptance, ShiftDoesNotHideTheDigit) {
  // Shift turns the digit keys into these characters on the Latin and the
  // Russian layouts; the key is still the digit key.
  struct Case {
    Qt::Key key;
    const char16_t* text;
    const char* result;
  } cases[] = {
      {Qt::Key_Exclam, u"!", "дом "},
      {Qt::Key_At, u"@", "дорога "},
      {Qt::Key_QuoteDbl, u"\"", "дорога "},
      {static_cast<Qt::Key>(0x2116), u"№", "друг "},
  };
  open("дом\r\nдорога\r\nдруг\r\n");
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(utf8(text));
    startOver("д");
    ctrlDown();
    sendKey(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
    sendKey(QEvent::KeyPress, c.key, Qt::ControlModifier | Qt::ShiftModifier, text);
    sendKey(QEvent::KeyRelease, c.key, Qt::ControlModifier | Qt::ShiftModifier, text);
    sendKey(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    ctrlUp();
    waitTicks(2);
    EXPECT_EQ(memoText(), c.result);
  }
}

TEST(AppKeyStateScanCodes, DigitsAreKnownByTheirPhysicalKey) {
  // X11's key codes: 10 to 15 are the main keyboard's 1 to 6, whatever the
  // layout and Shift make of their characters; 87 is the keypad's 1.
  mirtal::AppKeyState keys(nullptr, QStringLiteral("xcb"));
  struct Case {
    quint32 scanCode;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int expected;
  } cases[] = {
      {10, Qt::Key_Exclam, Qt::ShiftModifier, mirtal::vk::Digit1},
      {15, Qt::Key_Colon, Qt::ShiftModifier, mirtal::vk::Digit1 + 5},
      {12, Qt::Key_3, Qt::ControlModifier, mirtal::vk::Digit1 + 2},
      {87, Qt::Key_1, Qt::NoModifier, 0},
      {87, Qt::Key_1, Qt::KeypadModifier, 0},
      {16, Qt::Key_7, Qt::NoModifier, 0},
      {37, Qt::Key_Control, Qt::NoModifier, mirtal::vk::Control},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scanCode);
    const QKeyEvent event(QEvent::KeyPress, c.key, c.mods, c.scanCode, 0, 0);
    EXPECT_EQ(keys.virtualKeyOf(event), c.expected);
  }
}

TEST(AppKeyStateChords, EachPressIsTakenOnceAtOnceOrAtAPoll) {
  struct Step {
    QEvent::Type type;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool autoRepeat = false;
  };
  const Step ctrlDown{QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier};
  const Step ctrlUp{QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier};
  const Step oneOverride{QEvent::ShortcutOverride, Qt::Key_1, Qt::ControlModifier};
  const Step oneDown{QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier};
  const Step oneRepeat{QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, true};
  const Step oneUp{QEvent::KeyRelease, Qt::Key_1, Qt::ControlModifier};
  const Step plainOneDown{QEvent::KeyPress, Qt::Key_1, Qt::NoModifier};
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int atOnce;              // chords taken as they happened
    std::vector<int> polls;  // 1 where a poll after the steps takes slot 1
  } cases[] = {
      // One press reaches the filter as an override and as a press.
      {"a chord let go", {ctrlDown, oneOverride, oneDown, oneUp, ctrlUp}, 1, {0, 0}},
      {"a chord held: no poll takes it again", {ctrlDown, oneOverride, oneDown, oneRepeat}, 1, {0, 0, 0}},
      // Ctrl went down while the digit was down: only a poll can take it.
      {"the digit first, then Ctrl", {plainOneDown, ctrlDown, oneUp, ctrlUp}, 0, {1, 0}},
      {"the digit first, then Ctrl, held", {plainOneDown, ctrlDown, oneRepeat}, 0, {1, 0, 0}},
      // A new press of either key is a new chord.
      {"held, Ctrl pressed again", {ctrlDown, oneDown, oneRepeat, ctrlUp, ctrlDown, oneRepeat}, 1, {1, 0}},
      {"held, the digit pressed again", {ctrlDown, oneDown, oneRepeat, oneUp, oneDown}, 2, {0, 0}},
      {"Ctrl let go before the digit", {ctrlDown, ctrlUp, plainOneDown}, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mirtal::AppKeyState keys(nullptr, QStringLiteral("offscreen"));
    QSignalSpy taken(&keys, &mirtal::AppKeyState::chordPressed);
    QObject receiver;
    for (const Step& s : c.steps) {
      QKeyEvent event(s.type, s.key, s.mods, s.key == Qt::Key_1 ? QStringLiteral("1") : QString(), s.autoRepeat);
      QApplication::sendEvent(&receiver, &event);
    }
    EXPECT_EQ(taken.size(), c.atOnce);
    for (const QList<QVariant>& signal : taken) EXPECT_EQ(signal.front().toInt(), 1);
    std::vector<int> polls;
    for (std::size_t i = 0; i < c.polls.size(); ++i) {
      int slot1 = 0;
      mirtal::PollCtrlDigits(keys, [&](int slot) { slot1 += slot == 1; });
      polls.push_back(slot1);
    }
    EXPECT_EQ(polls, c.polls);
  }
}
