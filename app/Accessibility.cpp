#include "app/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace mirtal {
namespace {

constexpr char kSlotProperty[] = "mirtalSuggestionSlot";

// A slot reads as its name and its word as the value, so a screen reader
// says "Вариант 2: дорога" rather than the bare word.
class SlotAccessible : public QAccessibleWidget {
 public:
  explicit SlotAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return static_cast<QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

std::function<void(QAccessibleEvent*)>& eventSink() {
  static std::function<void(QAccessibleEvent*)> sink;
  return sink;
}

QAccessibleInterface* slotFactory(const QString&, QObject* object) {
  auto* label = qobject_cast<QLabel*>(object);
  if (label && label->property(kSlotProperty).isValid()) return new SlotAccessible(label);
  return nullptr;
}

}  // namespace

void markSuggestionSlot(QLabel* label, int number) {
  static const bool installed = [] {
    QAccessible::installFactory(slotFactory);
    return true;
  }();
  (void)installed;
  label->setProperty(kSlotProperty, number);
  label->setAccessibleName(QStringLiteral("Вариант %1").arg(number));
}

void announceCaptionChange(QLabel* label, const QString& text) {
  if (!label->property(kSlotProperty).isValid()) return;
  QAccessibleValueChangeEvent event(label, text);
  if (eventSink())
    eventSink()(&event);
  else
    QAccessible::updateAccessibility(&event);
}

void setAccessibilityEventSink(std::function<void(QAccessibleEvent*)> sink) { eventSink() = std::move(sink); }

}  // namespace mirtal
