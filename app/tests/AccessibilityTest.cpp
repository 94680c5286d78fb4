#include <QAccessible>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>

#include "WindowTest.h"
#include "app/Accessibility.h"
#include "app/MemoBox.h"

using namespace mirtal::test;

namespace {

std::vector<std::pair<QObject*, QString>> g_valueChanges;

void recordUpdate(QAccessibleEvent* event) {
  if (event->type() == QAccessible::ValueChanged)
    g_valueChanges.emplace_back(event->object(), static_cast<QAccessibleValueChangeEvent*>(event)->value().toString());
}

class Accessibility : public WindowTest {
 protected:
  void SetUp() override {
    mirtal::setAccessibilityEventSink(recordUpdate);
    g_valueChanges.clear();
  }
  void TearDown() override {
    mirtal::setAccessibilityEventSink({});
    WindowTest::TearDown();
  }
  static QString name(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
  }
  static QString value(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Value) : QString();
  }
};

}  // namespace

TEST_F(Accessibility, EveryControlHasAName) {
  open();
  form->CheckBox2->click();  // the panel too
  for (QWidget* w : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w->isWindow() || !w->isVisible()) continue;
    SCOPED_TRACE(w->objectName().toStdString());
    const bool isSlot = w->objectName() == "Label3" || w->objectName() == "Label10" || w->objectName() == "Label11" ||
                        w->objectName() == "Label9" || w->objectName() == "Label15" || w->objectName() == "Label16";
    if (isSlot) continue;  // checked below
    EXPECT_FALSE(name(w).isEmpty());
  }
}

TEST_F(Accessibility, SlotsAreNamedAndAnnounceTheirWord) {
  open("дом\r\nдорога\r\n");
  const auto labels = form->SuggestionSlots();
  for (std::size_t i = 0; i < labels.size(); ++i)
    EXPECT_EQ(utf8(name(labels[i])), "Вариант " + std::to_string(i + 1));
  type("до");
  EXPECT_EQ(utf8(value(labels[0])), "дом");
  EXPECT_EQ(utf8(value(labels[1])), "дорога");
  bool announcedFirst = false, announcedSecond = false;
  for (const auto& [object, word] : g_valueChanges) {
    announcedFirst |= object == labels[0] && utf8(word) == "дом";
    announcedSecond |= object == labels[1] && utf8(word) == "дорога";
  }
  EXPECT_TRUE(announcedFirst);
  EXPECT_TRUE(announcedSecond);
  g_valueChanges.clear();
  type(" ");  // the slots empty: announced too
  EXPECT_FALSE(g_valueChanges.empty());
  EXPECT_EQ(utf8(value(labels[0])), "");
}
