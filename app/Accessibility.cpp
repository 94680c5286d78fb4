#include "app/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <map>

namespace mirtal {
namespace {

constexpr char kSlotProperty[] = "mirtalSuggestionSlot";
constexpr char kHiddenProperty[] = "mirtalHiddenFromAssistiveTechnology";
constexpr char kMainWindowProperty[] = "mirtalMainWindow";
constexpr char kAnnouncerProperty[] = "mirtalAnnouncer";

std::map<const QObject*, std::function<void()>>& clickActions() {
  static std::map<const QObject*, std::function<void()>> actions;
  return actions;
}

// A slot reads as its number and its word, "Вариант 2 дорога", so flat
// review and object navigation find the word where the eye does.
class SlotAccessible : public QAccessibleWidget {
 public:
  explicit SlotAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    auto* label = static_cast<QLabel*>(widget());
    QString name = QStringLiteral("Вариант %1").arg(label->property(kSlotProperty).toInt());
    if (!label->text().isEmpty()) name += QLatin1Char(' ') + label->text();
    return name;
  }
};

// The window is a frame (a plain widget would be a filler, which a screen
// reader does not present as a window), and the labels that only hold state
// are not among its children.
class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}
  int childCount() const override { return static_cast<int>(shownChildren().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> children = shownChildren();
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child || !child->object()) return -1;
    return static_cast<int>(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
  }

 private:
  QList<QWidget*> shownChildren() const {
    QList<QWidget*> result;
    for (QObject* o : widget()->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && !w->isWindow() && !w->property(kHiddenProperty).toBool()) result.append(w);
    }
    return result;
  }
};

// A control that reacts only to the mouse offers its click as the press
// action; a label with such a click is a link and reads as its text.
class ClickableAccessible : public QAccessibleWidget {
 public:
  explicit ClickableAccessible(QWidget* w)
      : QAccessibleWidget(w, qobject_cast<QLabel*>(w) ? QAccessible::Link : QAccessible::Graphic) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      if (auto* label = qobject_cast<QLabel*>(widget())) return label->text();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString& name) override {
    if (name != pressAction()) return QAccessibleWidget::doAction(name);
    const auto found = clickActions().find(widget());
    if (found != clickActions().end()) found->second();
  }
};

class AnnouncerAccessible : public QAccessibleWidget {
 public:
  explicit AnnouncerAccessible(Announcer* a) : QAccessibleWidget(a, QAccessible::Notification) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<Announcer*>(widget())->lastSaid();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (!w) return nullptr;
  if (w->property(kSlotProperty).isValid()) return new SlotAccessible(static_cast<QLabel*>(w));
  if (w->property(kMainWindowProperty).toBool()) return new WindowAccessible(w);
  if (w->property(kAnnouncerProperty).toBool()) return new AnnouncerAccessible(static_cast<Announcer*>(w));
  if (clickActions().count(w)) return new ClickableAccessible(w);
  return nullptr;
}

// An interface made before a control was marked (Qt makes one for the first
// event about the control, as early as its construction) is let go, so the
// next question gets the marked one.
void forgetInterface(QObject* object) {
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void installFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

QString variants(std::size_t n) {
  const std::size_t lastTwo = n % 100, last = n % 10;
  const char* word = "вариантов";
  if (last == 1 && lastTwo != 11)
    word = "вариант";
  else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
    word = "варианта";
  return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

}  // namespace

Announcer::Announcer(QWidget* window) : QWidget(window) {
  installFactory();
  setObjectName(QStringLiteral("Announcer"));
  setProperty(kAnnouncerProperty, true);
  // Nothing to see: the object is there for the screen reader alone.
  setGeometry(0, 0, 0, 0);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  forgetInterface(this);
}

void Announcer::say(const QString& text) {
  if (text.isEmpty()) return;
  // A screen reader speaks a notification when it appears, so each text
  // comes with the object appearing anew.
  hide();
  m_text = text;
  // A screen reader keeps the names it has read; the new one must reach it
  // before the object shows.
  QAccessibleEvent renamed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&renamed);
  show();
  emit spoken(text);
}

void markMainWindow(QWidget* window) {
  installFactory();
  window->setProperty(kMainWindowProperty, true);
  forgetInterface(window);
}

void hideFromAssistiveTechnology(QWidget* widget) { widget->setProperty(kHiddenProperty, true); }

void markSuggestionSlot(QLabel* label, int number) {
  installFactory();
  label->setProperty(kSlotProperty, number);
  forgetInterface(label);
}

void announceCaptionChange(QLabel* label) {
  if (!label->accessibleName().isEmpty()) return;
  QAccessibleEvent event(label, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void offerClickAction(QWidget* widget, std::function<void()> click) {
  installFactory();
  clickActions()[widget] = std::move(click);
  forgetInterface(widget);
  QObject::connect(widget, &QObject::destroyed, [widget] { clickActions().erase(widget); });
}

QString suggestionsSpeech(const std::array<QLabel*, 6>& labels) {
  QStringList words;
  for (const QLabel* slot : labels)
    if (!slot->text().isEmpty()) words << slot->text();
  return words.join(QStringLiteral(", "));
}

QString t9Speech(const QString& proposal, std::size_t candidates) {
  const QString count = candidates == 0 ? QStringLiteral("нет вариантов") : variants(candidates);
  return proposal.isEmpty() ? count : proposal + QStringLiteral(", ") + count;
}

}  // namespace mirtal
