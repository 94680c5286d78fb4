// The window as assistive technology reads it, through Qt's accessibility
// interfaces in the process. What Orca says over the real bus is checked by
// ScreenReaderTest_atspi.py.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <fstream>

#include "WindowTest.h"
#include "app/Accessibility.h"
#include "app/BannerImage.h"
#include "app/MemoBox.h"

using namespace mirtal::test;

namespace {

// Each test opens a window, drives it by keys, clicks or accessible actions, then reads the result
// back through the interfaces Qt keeps for its objects. Qt owns those interfaces, so nothing here
// deletes one.
class Accessibility : public WindowTest {
 protected:
  static QAccessibleInterface* iface(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
  // An object with no interface gives an empty name, so a check for a non-empty name fails in that
  // case too instead of crashing.
  static QString name(QObject* o) {
    QAccessibleInterface* i = iface(o);
    return i ? i->text(QAccessible::Name) : QString();
  }
  // Qt's focus chain is a ring, so the walk ends on coming round to Button2 again. The list holds
  // each widget once, in Tab order, and two such lists can be compared to show that the order has
  // not moved.
  QList<QWidget*> focusChain() const {
    QWidget* start = form->Button2;
    QList<QWidget*> chain{start};
    for (QWidget* w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) chain << w;
    return chain;
  }
  // Found by type among the window's children, so call it after open(). It gives nullptr when
  // there is none.
  mirtal::Announcer* announcer() const { return form->findChild<mirtal::Announcer*>(); }
  // Every object assistive technology reaches from the window down.
  static QList<QAccessibleInterface*> tree(QAccessibleInterface* root) {
    // Depth first, a parent before its children. A null child is skipped, and only as many
    // children are visited as childCount() reports.
    QList<QAccessibleInterface*> all{root};
    for (int i = 0; i < root->childCount(); ++i)
      if (QAccessibleInterface* c = root->child(i)) all += tree(c);
    return all;
  }
};

}  // namespace

TEST_F(Accessibility, EveryControlHasAName) {
  open();
  form->CheckBox2->click();  // the panel too
  for (QWidget* w : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Hidden controls are skipped, which is why the T9 panel has to be opened first: otherwise its
    // keys would pass unchecked.
    if (w->isWindow() || !w->isVisible()) continue;
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_FALSE(name(w).isEmpty());
  }
}

TEST_F(Accessibility, WindowIsAFrameNamedByItsCaptionWithoutTheHolders) {
  open();
  QAccessibleInterface* window = iface(form.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(utf8(window->text(QAccessible::Name)), "Mirtal ver 1.3");
  QStringList reached;
  // An interface need not stand for a QObject, as with the rows of a list, so those without one
  // are left out of the names.
  for (QAccessibleInterface* i : tree(window))
    if (i->object()) reached << i->object()->objectName();
  for (const char* holder : {"Label7", "Label8", "Label23"}) EXPECT_FALSE(reached.contains(QLatin1String(holder)));
  for (const char* shown : {"Label1", "Label4", "Label3", "Memo1", "Image1", "CheckBox2"})
    EXPECT_TRUE(reached.contains(QLatin1String(shown))) << shown;
  // child() and indexOfChild() must number the same list. If one of them counted a holder and the
  // other did not, the indexes would part from there on.
  for (int i = 0; i < window->childCount(); ++i) EXPECT_EQ(window->indexOfChild(window->child(i)), i);
}

TEST_F(Accessibility, SlotsReadTheirNumberAndTheirWord) {
  open("дом\r\nдорога\r\n");
  const auto labels = form->SuggestionSlots();
  type("до");
  // An empty slot keeps its number and has no trailing space after it: "Вариант 3".
  const char* expected[] = {"Вариант 1 дом", "Вариант 2 дорога", "Вариант 3", "Вариант 4", "Вариант 5", "Вариант 6"};
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(utf8(name(labels[i])), expected[i]);
}

TEST_F(Accessibility, AFilledSlotIsAButtonWhosePressTakesItsWord) {
  open("дом\r\nдорога\r\n");
  type("до");
  const auto labels = form->SuggestionSlots();
  struct Case {
    // Counted from 0, so slot 1 is the one read as "Вариант 2".
    std::size_t slot;
    bool pressable;
  } cases[] = {{0, true}, {1, true}, {2, false}, {5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    QAccessibleInterface* i = iface(labels[c.slot]);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->role(), QAccessible::Button);
    // An empty slot stays a button, but a disabled one that does not list the press action.
    EXPECT_EQ(i->state().disabled, !c.pressable);
    QAccessibleActionInterface* actions = i->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames().contains(QAccessibleActionInterface::pressAction()), c.pressable);
  }
  // Pressed by assistive technology: the word goes in as with Ctrl+2.
  iface(labels[1])->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // "до" is typed already, so the press adds "рога" and a space.
  EXPECT_EQ(memoText(), "дорога ");
  // Empty now, it takes nothing more.
  iface(labels[1])->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(memoText(), "дорога ");
}

// The cases are one running text, "дор м", and depend on their order: the memo is not cleared
// between them.
TEST_F(Accessibility, SuggestionsAreSaidWhenTheyChangeAndOnlyThen) {
  open("дом\r\nдорога\r\nмёд\r\n");
  QSignalSpy said(announcer(), &mirtal::Announcer::spoken);
  struct Case {
    const char* keys;
    const char* said;  // nullptr: nothing
  } cases[] = {
      {"д", "дом, дорога"},                  // мёд follows in the base but does not begin with д
      {"о", nullptr},                        // the same words
      {"р", "дорога"},      {" ", nullptr},  // the slots empty: nothing to say
      {"м", "мёд"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Cleared before the key, so that the count covers this key alone.
    said.clear();
    type(c.keys);
    if (!c.said) {
      EXPECT_EQ(said.count(), 0);
      continue;
    }
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(utf8(said[0][0].toString()), c.said);
    // What a screen reader finds: a notification carrying the words, shown.
    QAccessibleInterface* note = iface(announcer());
    EXPECT_EQ(note->role(), QAccessible::Notification);
    EXPECT_EQ(utf8(note->text(QAccessible::Name)), c.said);
    EXPECT_FALSE(note->state().invisible);
  }
  // It shows nothing to the eye and takes no place in the layout.
  EXPECT_TRUE(announcer()->geometry().isEmpty());
  EXPECT_EQ(announcer()->focusPolicy(), Qt::NoFocus);
}

TEST_F(Accessibility, TakingAWordSaysIt) {
  // The three words in "а" are what the click on Button7 is to find; "дом" and "дорога" are for
  // the space bar.
  open("абажур\r\nаг\r\nага\r\nдом\r\nдорога\r\n");
  QSignalSpy said(announcer(), &mirtal::Announcer::spoken);
  form->CheckBox1->setChecked(true);
  type("до");
  said.clear();
  press(Qt::Key_Space, Qt::NoModifier, nullptr, QStringLiteral(" "));
  release(Qt::Key_Space, Qt::NoModifier, nullptr, QStringLiteral(" "));
  ASSERT_GE(said.count(), 1);
  EXPECT_EQ(utf8(said[0][0].toString()), "дом");

  form->CheckBox2->click();
  click("Button7");
  // The spy still holds what was said for the space, so the newest entry is the one to read.
  EXPECT_EQ(utf8(said.last()[0].toString()), "абажур, 3 варианта");
  said.clear();
  click("Button14");
  ASSERT_EQ(said.count(), 1);
  EXPECT_EQ(utf8(said[0][0].toString()), "абажур");
}

// The form follows the last digit, unless the last two are 11 to 14: 21 gives "вариант" and 1004
// "варианта", but 11 and 112 give "вариантов". Zero is said in words, and an empty proposal leaves
// out the comma as well.
TEST_F(Accessibility, T9SpeechCountsInRussian) {
  struct Case {
    const char* proposal;
    std::size_t count;
    const char* said;
  } cases[] = {
      {"дом", 1, "дом, 1 вариант"},     {"дом", 3, "дом, 3 варианта"},      {"дом", 11, "дом, 11 вариантов"},
      {"дом", 21, "дом, 21 вариант"},   {"дом", 112, "дом, 112 вариантов"}, {"дом", 1004, "дом, 1004 варианта"},
      {"дом", 0, "дом, нет вариантов"}, {"", 0, "нет вариантов"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EQ(utf8(mirtal::t9Speech(QString::fromUtf8(c.proposal), c.count)), c.said);
  }
}

TEST_F(Accessibility, CountAndAddressAreReadAsShown) {
  open("кот\r\nпёс\r\n");
  EXPECT_EQ(utf8(name(form->Label1)), "колличество слов в базе 2");
  EXPECT_EQ(name(form->Label4), form->Label4->text());
  EXPECT_EQ(iface(form->Label4)->role(), QAccessible::Link);
}

TEST_F(Accessibility, LinkAndBannerOfferTheirClick) {
  std::ofstream("browser").put('\n');
  SiteSettings settings = quietSiteSettings();
  settings.bannerBrowserPaths = {path("browser")};
  open(std::nullopt, settings);
  // Set before any press, so that the address and the program land in opened, where the checks
  // below look for them.
  recordLaunches();
  const QList<QWidget*> orderBefore = focusChain();
  // The casts give the braced list one element type, without which the loop does not compile if
  // the two classes differ.
  for (QWidget* w : {static_cast<QWidget*>(form->Label4), static_cast<QWidget*>(form->Image1)}) {
    SCOPED_TRACE(w->objectName().toStdString());
    QAccessibleActionInterface* actions = iface(w)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Being pressable must not make either one a Tab stop; the focus chain is compared at the end
    // for the same reason.
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
  }
  EXPECT_EQ(opened.addresses, std::vector<QString>{QStringLiteral("http://127.0.0.1:9")});
  ASSERT_EQ(opened.programs.size(), 1u);
  EXPECT_EQ(opened.programs[0].first, QString::fromStdString(path("browser")));
  EXPECT_EQ(focusChain(), orderBefore);
}

// setChecked() emits toggled but not clicked, so a panel that followed clicks alone would fail at
// the second step.
TEST_F(Accessibility, T9PanelFollowsTheBoxHoweverItChanges) {
  open();
  QAccessibleActionInterface* toggle = iface(form->CheckBox2)->actionInterface();
  ASSERT_NE(toggle, nullptr);
  toggle->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(form->CheckBox2->isChecked());
  EXPECT_TRUE(form->ListBox1->isVisible());
  form->CheckBox2->setChecked(false);
  EXPECT_FALSE(form->ListBox1->isVisible());
  form->CheckBox2->setFocus();
  QTest::keyClick(form->CheckBox2, Qt::Key_Space);
  EXPECT_TRUE(form->ListBox1->isVisible());
}

TEST_F(Accessibility, HugeCandidateListAnswersWithTheRowsOnScreen) {
  std::string base;
  // Starting at 100000 keeps every number six digits long, so sorting as text and counting give
  // the same order, from а100000 to а199999.
  for (int i = 0; i < 100000; ++i) base += "а" + std::to_string(100000 + i) + "\r\n";
  open(base);
  form->CheckBox2->click();
  click("Button7");
  ASSERT_EQ(form->ListBox1->model()->rowCount(), 100000);
  QAccessibleInterface* list = iface(form->ListBox1);
  EXPECT_EQ(list->role(), QAccessible::List);
  const int reported = list->childCount();
  // 161 / 13 is a little over 12 rows; the bounds leave room around that.
  EXPECT_GE(reported, 5);
  EXPECT_LE(reported, 20);  // 161 pixels of 13-pixel rows
  QAccessibleInterface* first = list->child(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->role(), QAccessible::ListItem);
  EXPECT_EQ(utf8(first->text(QAccessible::Name)), "а100000");
  EXPECT_EQ(list->indexOfChild(first), 0);
  EXPECT_EQ(first->parent(), list);
  // Tabbing in makes the first row current; Down goes to the second; the
  // rows reported grow as the list scrolls, up to a bound.
  form->ListBox1->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(form->ListBox1->currentIndex().row(), 0);
  EXPECT_TRUE(first->state().focused);
  key(Qt::Key_Down, Qt::NoModifier, form->ListBox1);
  EXPECT_EQ(form->ListBox1->currentIndex().row(), 1);
  EXPECT_TRUE(list->child(1)->state().focused);
  key(Qt::Key_End, Qt::NoModifier, form->ListBox1);
  EXPECT_LE(list->childCount(), 100);  // no walk over all the rows, even at the end
  // A row can be asked for by its own number even beyond childCount(), which here is at most 100.
  QAccessibleInterface* last = list->child(99999);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(utf8(last->text(QAccessible::Name)), "а199999");
  EXPECT_TRUE(last->state().focused);
  key(Qt::Key_Home, Qt::NoModifier, form->ListBox1);
  // Back at the top the count shrinks again, so the rows passed on the way do not stay in it.
  EXPECT_LE(list->childCount(), 20);
}

TEST_F(Accessibility, EnterOnACandidateTakesItAsADoubleClickDoes) {
  open("абажур\r\nаг\r\nага\r\nваза\r\n");
  QSignalSpy said(announcer(), &mirtal::Announcer::spoken);
  form->CheckBox2->click();
  click("Button7");
  form->ListBox1->setFocus(Qt::TabFocusReason);
  // Focus by Tab made "абажур" current, so one Down reaches "аг".
  key(Qt::Key_Down, Qt::NoModifier, form->ListBox1);
  said.clear();
  key(Qt::Key_Return, Qt::NoModifier, form->ListBox1);
  EXPECT_EQ(memoText(), "аг ");
  // Taking a candidate also ends the T9 entry: the list and Edit4 are both emptied.
  EXPECT_EQ(form->ListBox1->model()->rowCount(), 0);
  EXPECT_TRUE(form->Edit4->text().isEmpty());
  ASSERT_EQ(said.count(), 1);
  EXPECT_EQ(utf8(said[0][0].toString()), "аг");
  // Enter on an empty list takes nothing.
  key(Qt::Key_Return, Qt::NoModifier, form->ListBox1);
  EXPECT_EQ(memoText(), "аг ");
}
