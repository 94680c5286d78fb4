// The window on a real X server, driven by keys and clicks that the server
// delivers: a key reaches whatever really has the focus, Tab moves the focus
// as the toolkit does, and a click lands on what lies under the pointer.

#include <X11/keysym.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "WindowTest.h"
#include "XDisplay.h"
#include "app/BannerImage.h"
#include "app/MemoBox.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

using namespace mirtal::test;

namespace {

using Names = std::vector<std::string>;

class RealWindow : public WindowTest {
 protected:
  XInput x{std::getenv("DISPLAY")};

  static bool waitFor(const std::function<bool()>& done, int ms = 5000) { return QTest::qWaitFor(done, ms); }

  static std::string focused() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toStdString() : "<nothing>";
  }

  // A click at the place where the X server shows the control.
  void clickOn(QWidget* w) {
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    const QPoint at = w->mapTo(w->window(), w->rect().center());
    int left = 0, top = 0;
    x.origin(w->window()->winId(), left, top);
    x.click(left + at.x(), top + at.y());
  }

  // Presses Tab `count` times and names what has the focus after each.
  Names tabWalk(int count) {
    Names seen;
    for (int i = 0; i < count; ++i) {
      const std::string before = focused();
      x.key(XK_Tab);
      (void)waitFor([&] { return focused() != before; }, 2000);
      seen.push_back(focused());
    }
    return seen;
  }

  // A program that writes the number of its arguments and each argument on
  // a line to `<name>.args` beside itself, the whole file at once.
  static std::filesystem::path stubProgram(const std::filesystem::path& folder, const std::string& name) {
    const auto program = folder / name;
    const std::string out = (folder / name).string() + ".args";
    writeFile(program, "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$@\"; } > '" + out + ".part' && mv '" + out +
                           ".part' '" + out + "'\n");
    ::chmod(program.c_str(), 0755);
    return program;
  }
};

}  // namespace

TEST_F(RealWindow, KeysGoWhereTheFocusIsAndCtrlTwoTakesTheSecondSuggestion) {
  open("дом\r\nдорога\r\nдруг\r\nель\r\n");
  ASSERT_EQ(focused(), "Button2");
  // Until the focus timer ticks, a letter goes to the learning button, which
  // takes none. On a machine too slow to type before the tick this is skipped.
  if (form->Timer2->isActive() && form->Timer2->remainingTime() > 300) x.type("д");
  ASSERT_TRUE(waitFor([] { return focused() == "Memo1"; })) << focused();

  x.type("до");
  ASSERT_TRUE(waitFor([&] { return slotTexts()[1] == "дорога"; })) << ::testing::PrintToString(slotTexts());
  EXPECT_EQ(memoText(), "до");
  // друг and ель follow in the base but do not begin with до: their slots stay empty.
  EXPECT_EQ(slotTexts(), (Names{"дом", "дорога", "", "", "", ""}));

  // Ctrl+2 held as a person holds it, let go once it has acted.
  x.press(XK_Control_L);
  x.press(XK_2);
  const bool taken = waitFor([&] { return memoText() != "до"; }, 3000);
  x.release(XK_2);
  x.release(XK_Control_L);
  ASSERT_TRUE(taken);
  EXPECT_EQ(memoText(), "дорога ");
  EXPECT_EQ(form->Memo1->textCursor().position(), 7);
  EXPECT_EQ(slotTexts(), Names(6, ""));
}

TEST_F(RealWindow, TabVisitsTheControlsInTheirOrder) {
  open();
  ASSERT_TRUE(waitFor([] { return focused() == "Memo1"; })) << focused();
  EXPECT_EQ(tabWalk(8),
            (Names{"Button1", "Button3", "Button17", "CheckBox1", "CheckBox2", "CheckBox3", "Button2", "Memo1"}));

  // The keypad, shown with the space bar on "T9", takes its place between
  // "Очистить" and the copy button.
  EXPECT_EQ(tabWalk(5).back(), "CheckBox2");
  x.key(XK_space);
  ASSERT_TRUE(waitFor([&] { return form->Edit4->isVisible(); }));
  EXPECT_EQ(tabWalk(22),
            (Names{"CheckBox3", "Button2",  "Memo1",    "Button1",  "Button3",   "Edit4",    "Button14", "Button15",
                   "Button6",   "Button9",  "Button12", "Button5",  "Button8",   "Button11", "Button4",  "Button7",
                   "Button10",  "Button13", "ListBox1", "Button17", "CheckBox1", "CheckBox2"}));
}

TEST_F(RealWindow, ClicksReachTheControlUnderThePointer) {
  open("дом\r\nдорога\r\nдруг\r\nель\r\nжук\r\n");
  clickOn(form->Memo1);
  ASSERT_TRUE(waitFor([] { return focused() == "Memo1"; })) << focused();
  x.type("до");
  ASSERT_TRUE(waitFor([&] { return slotTexts()[0] == "дом"; })) << ::testing::PrintToString(slotTexts());

  // "выбрать первое слово пробелом", then back into the text for the space.
  clickOn(form->CheckBox1);
  ASSERT_TRUE(waitFor([&] { return form->CheckBox1->isChecked(); }));
  clickOn(form->Memo1);
  ASSERT_TRUE(waitFor([] { return focused() == "Memo1"; })) << focused();
  x.type(" ");
  EXPECT_TRUE(waitFor([&] { return memoText() == "дом "; })) << memoText();

  clickOn(form->Button3);
  EXPECT_TRUE(waitFor([&] { return memoText().empty(); })) << memoText();

  const int narrow = form->width();
  clickOn(form->CheckBox2);
  ASSERT_TRUE(waitFor([&] { return form->Edit4->isVisible(); }));
  EXPECT_GT(form->width(), narrow);

  // "3 - ДЕЖЗ": every word of the base begins with one of its letters.
  clickOn(form->Button10);
  ASSERT_TRUE(waitFor([&] { return form->Label7->text() == QStringLiteral("3"); }));
  EXPECT_EQ(utf8(form->Edit4->text()), "дом");
  clickOn(form->Button14);
  EXPECT_TRUE(waitFor([&] { return memoText() == "дом "; })) << memoText();
  EXPECT_TRUE(form->Label7->text().isEmpty());
}

TEST_F(RealWindow, AClickLeavesTheKeyboardInTheText) {
  open("привет\r\n");
  clickOn(form->Memo1);
  ASSERT_TRUE(waitFor([] { return focused() == "Memo1"; })) << focused();
  x.type("зюзюка");
  ASSERT_TRUE(waitFor([&] { return memoText() == "зюзюка"; })) << memoText();

  // Learning: the words typed next go into the text, and the space does not
  // press the button again.
  clickOn(form->Button2);
  ASSERT_TRUE(waitFor([&] { return utf8(form->Label1->text()) == "колличество слов в базе 2"; }));
  EXPECT_EQ(focused(), "Memo1");
  x.type(" и ещё");
  EXPECT_TRUE(waitFor([&] { return memoText() == "зюзюка и ещё"; })) << memoText();
  EXPECT_EQ(utf8(form->Label1->text()), "колличество слов в базе 2");

  // "выбрать первое слово пробелом" ticked with the mouse: the letters go in
  // and the space takes the word instead of unticking the box.
  clickOn(form->CheckBox1);
  ASSERT_TRUE(waitFor([&] { return form->CheckBox1->isChecked(); }));
  x.type(" при ");
  EXPECT_TRUE(waitFor([&] { return memoText() == "зюзюка и ещё привет "; })) << memoText();
  EXPECT_TRUE(form->CheckBox1->isChecked());

  // The T9 key "0 - ,": one comma, and the space after it is a space.
  clickOn(form->CheckBox2);
  ASSERT_TRUE(waitFor([&] { return form->Button13->isVisible(); }));
  clickOn(form->Button13);
  ASSERT_TRUE(waitFor([&] { return memoText() == "зюзюка и ещё привет, "; })) << memoText();
  x.type(" ");
  EXPECT_TRUE(waitFor([&] { return memoText() == "зюзюка и ещё привет,  "; })) << memoText();

  // Copying the whole text: what is typed next is not lost.
  clickOn(form->Button17);
  x.type("ы");
  EXPECT_TRUE(waitFor([&] { return memoText() == "зюзюка и ещё привет,  ы"; })) << memoText();
  EXPECT_EQ(focused(), "Memo1");
}

TEST_F(RealWindow, AClickOnASlotTakesItsWord) {
  open("дом\r\nдорога\r\nдруг\r\n");
  clickOn(form->Memo1);
  ASSERT_TRUE(waitFor([] { return focused() == "Memo1"; })) << focused();
  x.type("до");
  ASSERT_TRUE(waitFor([&] { return slotTexts()[1] == "дорога"; })) << ::testing::PrintToString(slotTexts());
  clickOn(form->Label10);
  EXPECT_TRUE(waitFor([&] { return memoText() == "дорога "; })) << memoText();
  EXPECT_EQ(focused(), "Memo1");
  x.type("д");
  EXPECT_TRUE(waitFor([&] { return memoText() == "дорога д"; })) << memoText();
}

TEST_F(RealWindow, AChordHeldAcrossSeveralTicksTakesOneWord) {
  open("дом\r\nдорога\r\n");
  clickOn(form->Memo1);
  ASSERT_TRUE(waitFor([] { return focused() == "Memo1"; })) << focused();
  x.type("до");
  ASSERT_TRUE(waitFor([&] { return slotTexts()[1] == "дорога"; })) << ::testing::PrintToString(slotTexts());
  // A slow release: 1.3 s, two ticks of the key poll and the keyboard's
  // repeats, before Ctrl+2 is let go.
  x.press(XK_Control_L);
  x.press(XK_2);
  QTest::qWait(1300);
  x.release(XK_2);
  x.release(XK_Control_L);
  QTest::qWait(1100);
  EXPECT_EQ(memoText(), "дорога ");
  // Pressed again, it takes again: slot 1 is empty now, so a space.
  x.press(XK_Control_L);
  x.key(XK_2);
  x.release(XK_Control_L);
  EXPECT_TRUE(waitFor([&] { return memoText() == "дорога  "; })) << memoText();
}

TEST_F(RealWindow, CtrlWheelOverTheTextOrASlotSizesTheWords) {
  open("шкаф\r\n");
  clickOn(form->Memo1);
  ASSERT_TRUE(waitFor([] { return focused() == "Memo1"; })) << focused();
  x.type("шк");
  ASSERT_TRUE(waitFor([&] { return slotTexts()[0] == "шкаф"; })) << ::testing::PrintToString(slotTexts());
  const int text = inkHeight(form->Memo1->viewport()), slot = inkHeight(form->Label3);
  ASSERT_GT(text, 0);
  // The wheel turned at a point of a control, with Ctrl held.
  auto ctrlWheel = [&](QWidget* over, int notches) {
    const QPoint at = over->mapTo(form.get(), over->rect().center());
    int left = 0, top = 0;
    x.origin(form->winId(), left, top);
    x.press(XK_Control_L);
    x.wheel(left + at.x(), top + at.y(), notches);
    x.release(XK_Control_L);
  };
  ctrlWheel(form->Memo1, 6);
  EXPECT_TRUE(waitFor([&] { return inkHeight(form->Memo1->viewport()) > text; }));
  const int larger = inkHeight(form->Memo1->viewport());
  // Over a slot too; the slots grow once they are larger than the design draws them.
  ctrlWheel(form->Label3, 14);
  EXPECT_TRUE(waitFor([&] { return inkHeight(form->Label3) > slot; }));
  EXPECT_GT(inkHeight(form->Memo1->viewport()), larger);
  // Ctrl+0: the design's sizes again.
  x.press(XK_Control_L);
  x.key(XK_0);
  x.release(XK_Control_L);
  EXPECT_TRUE(waitFor([&] { return inkHeight(form->Memo1->viewport()) == text; }));
  EXPECT_EQ(inkHeight(form->Label3), slot);
  // The wheel alone sizes nothing.
  int left = 0, top = 0;
  x.origin(form->winId(), left, top);
  const QPoint at = form->Memo1->mapTo(form.get(), form->Memo1->rect().center());
  x.wheel(left + at.x(), top + at.y(), 3);
  QTest::qWait(300);
  EXPECT_EQ(inkHeight(form->Memo1->viewport()), text);
  EXPECT_EQ(memoText(), "шк");
}

TEST_F(RealWindow, SiteLinkAndBannerStartRealPrograms) {
  const auto bin = dir.path() / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(dir.path() / "folder");
  const auto browser = stubProgram(bin, "browser");
  stubProgram(bin, "xdg-open");
  SiteSettings settings = quietSiteSettings();
  // A missing path and a folder are passed over; the browser after them is
  // started, and the one after it is not looked at.
  settings.bannerBrowserPaths = {(dir.path() / "absent").string(), (dir.path() / "folder").string(), browser.string(),
                                 (bin / "xdg-open").string()};
  // The desktop's default browser is what xdg-open on PATH opens.
  ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
  open(std::nullopt, settings);

  clickOn(form->Image1);
  ASSERT_TRUE(waitFor([&] { return fileBytes(bin / "browser.args") != "<missing>"; }, 10000));
  EXPECT_EQ(fileBytes(bin / "browser.args"), "1\nhttps://ads.mirtal.example/click\n");

  clickOn(form->Label4);
  ASSERT_TRUE(waitFor([&] { return fileBytes(bin / "xdg-open.args") != "<missing>"; }, 10000));
  EXPECT_EQ(fileBytes(bin / "xdg-open.args"), "1\nhttp://127.0.0.1:9\n");
}

TEST_F(RealWindow, AnErrorReportTakesTheClicksMeantForTheWindowBeneath) {
  // info.txt cannot be written over a folder: the report comes up at start.
  std::filesystem::create_directory("info.txt");
  form = std::make_unique<TForm1>(quietSiteSettings());
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QMessageBox* report = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) report = box;
    return report != nullptr;
  }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(report));
  form->Memo1->setPlainText(QStringLiteral("слово"));

  // "Очистить" lies under the report's modality: the click does not reach it.
  // The report's own button answers, and only once it is gone does the window.
  clickOn(form->Button3);
  QPointer<QMessageBox> open = report;
  clickOn(report->button(QMessageBox::Ok));
  ASSERT_TRUE(waitFor([&] { return !open || !open->isVisible(); }));
  EXPECT_EQ(memoText(), "слово");
  clickOn(form->Button3);
  EXPECT_TRUE(waitFor([&] { return memoText().empty(); })) << memoText();
}
