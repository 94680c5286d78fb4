// Where the keyboard goes: a click on a button, a check box or a T9 key does
// its work and leaves the keyboard where it was, Tab still reaches every
// control and Space works the one it reached. Keys here go through the
// window to whatever has the focus, as a keyboard's do.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "WindowTest.h"
#include "app/MemoBox.h"

using namespace mirtal::test;

namespace {

class Focus : public WindowTest {
 protected:
  void typeAtFocus(const QString& text) {
    for (QChar c : text) {
      const Qt::Key k = c == u' ' ? Qt::Key_Space : static_cast<Qt::Key>(c.toUpper().unicode());
      QTest::sendKeyEvent(QTest::Press, form->windowHandle(), k, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, form->windowHandle(), k, QString(c), Qt::NoModifier);
    }
  }
  void typeAtFocus(const char* utf8Text) { typeAtFocus(QString::fromUtf8(utf8Text)); }
  void keyAtFocus(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::sendKeyEvent(QTest::Press, form->windowHandle(), k, QString(), mods);
    QTest::sendKeyEvent(QTest::Release, form->windowHandle(), k, QString(), mods);
  }
  static std::string focused() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toStdString() : "<nothing>";
  }
  // A click as the window system delivers it, at the control's middle.
  void clickThroughWindow(QWidget* w) {
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, w->mapTo(form.get(), w->rect().center()));
  }
  std::string count() const { return utf8(form->Label1->text()); }
};

}  // namespace

TEST_F(Focus, AClickDoesItsWorkOnceAndTheNextKeysGoIntoTheText) {
  struct Case {
    const char* name;
    const char* control;
    const char* before;  // typed before the click
    const char* after;   // typed after it
    const char* text;    // the text at the end
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      // The space would have pressed the learning button again.
      {"learning", "Button2", "зюзюка", " и ещё", "зюзюка и ещё",
       [this] { EXPECT_EQ(count(), "колличество слов в базе 2"); }},
      // The space would have unticked the box.
      {"the space bar's box", "CheckBox1", "", "при ", "привет ",
       [this] { EXPECT_TRUE(form->CheckBox1->isChecked()); }},
      {"copying", "Button17", "кот", "ы", "коты",
       [this] { EXPECT_EQ(utf8(QGuiApplication::clipboard()->text()), "кот"); }},
      {"the T9 box", "CheckBox2", "", "кот", "кот", [this] { EXPECT_TRUE(form->Edit4->isVisible()); }},
      // With the panel shown: the space would have put in another comma.
      {"the T9 comma key", "Button13", "", " ", ",  ", nullptr},
      {"a T9 letter key", "Button10", "", "д", "д", [this] { EXPECT_EQ(utf8(form->Label7->text()), "3"); }},
      {"clearing", "Button3", "кот", "пёс", "пёс", nullptr},
  };
  open("привет\r\n");
  form->Memo1->setFocus();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->Memo1->clear();
    typeAtFocus(c.before);
    auto* control = child<QWidget>(c.control);
    ASSERT_NE(control, nullptr);
    clickThroughWindow(control);
    EXPECT_EQ(focused(), "Memo1");
    typeAtFocus(c.after);
    EXPECT_EQ(memoText(), c.text);
    if (c.check) c.check();
    EXPECT_EQ(focused(), "Memo1");
  }
}

TEST_F(Focus, TabAndShiftTabStillReachTheControlsAndSpaceWorksThem) {
  struct Case {
    const char* name;
    int tabs;  // from the text box; negative: Shift+Tab. The T9 panel comes in after "Очистить" once shown.
    const char* reached;
    std::function<void()> check;  // after Space on it
  } cases[] = {
      {"the learning button", -1, "Button2", [this] { EXPECT_EQ(count(), "колличество слов в базе 2"); }},
      {"the space bar's box", 4, "CheckBox1", [this] { EXPECT_TRUE(form->CheckBox1->isChecked()); }},
      {"the T9 box", 5, "CheckBox2", [this] { EXPECT_TRUE(form->Edit4->isVisible()); }},
      {"a T9 key", 6, "Button6", [this] { EXPECT_EQ(utf8(form->Label7->text()), "7"); }},
  };
  open("привет\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->Memo1->setFocus();
    form->Memo1->setPlainText(QStringLiteral("кот"));
    for (int i = 0; i < std::abs(c.tabs); ++i)
      keyAtFocus(c.tabs < 0 ? Qt::Key_Backtab : Qt::Key_Tab, c.tabs < 0 ? Qt::ShiftModifier : Qt::NoModifier);
    ASSERT_EQ(focused(), c.reached);
    QTest::sendKeyEvent(QTest::Press, form->windowHandle(), Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, form->windowHandle(), Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier);
    c.check();
    // The control keeps the focus Tab gave it: Space goes on working it.
    EXPECT_EQ(focused(), c.reached);
  }
}
