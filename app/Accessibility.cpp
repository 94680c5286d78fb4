#include "app/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <map>

namespace mirtal {
namespace {

constexpr char kSlotProperty[] = "mirtalSuggestionSlot";
constexpr char kHiddenProperty[] = "mirtalHiddenFromAssistiveTechnology";
constexpr char kMainWindowProperty[] = "mirtalMainWindow";
constexpr char kAnnouncerProperty[] = "mirtalAnnouncer";
constexpr char kListProperty[] = "mirtalCandidateList";
constexpr char kGenerationProperty[] = "mirtalCandidateGeneration";

std::map<const QObject*, std::function<void()>>& clickActions() {
  static std::map<const QObject*, std::function<void()>> actions;
  return actions;
}

// A slot reads as its number and its word, "Вариант 2 дорога", so flat
// review and object navigation find the word where the eye does. It is a
// button: a click takes its word, and so does its press action; an empty
// slot takes nothing and says it is unavailable.
class SlotAccessible : public QAccessibleWidget {
 public:
  explicit SlotAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Button) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (static_cast<QLabel*>(widget())->text().isEmpty()) s.disabled = true;
    return s;
  }
  QStringList actionNames() const override {
    if (static_cast<QLabel*>(widget())->text().isEmpty()) return {};
    return {pressAction()};
  }
  void doAction(const QString& name) override {
    if (name != pressAction() || static_cast<QLabel*>(widget())->text().isEmpty()) return;
    const auto found = clickActions().find(widget());
    if (found != clickActions().end()) found->second();
  }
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

// Rows reported while the list cannot tell what it shows (hidden, not laid out).
constexpr int kRowsUnseen = 50;
// Rows reported at most, wherever the list is scrolled: a screen reader that
// walks the children (flat review) walks no more. Rows further down are still
// reached by the focus, which names them by their number.
constexpr int kRowsReportedAtMost = 100;
// Item objects kept for a screen reader; past that they are all let go and
// made anew as asked for.
constexpr std::size_t kItemsKept = 2000;

QListView* candidateList(QObject* object) {
  auto* view = qobject_cast<QListView*>(object);
  return view && view->property(kListProperty).toBool() ? view : nullptr;
}

// One row, made only when a screen reader asks for it.
class ItemAccessible : public QAccessibleInterface {
 public:
  ItemAccessible(QListView* view, int row) : m_view(view), m_row(row) {}
  bool isValid() const override { return m_view && m_view->model() && m_row < m_view->model()->rowCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return {};
    return index().data(Qt::DisplayRole).toString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = m_view->visualRect(index());
    return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.focusable = true;
    const QModelIndex i = index();
    s.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(i);
    s.focused = m_view->hasFocus() && m_view->currentIndex() == i;
    s.invisible = !m_view->isVisible();
    s.offscreen = !m_view->viewport()->rect().intersects(m_view->visualRect(i));
    return s;
  }

 private:
  QModelIndex index() const { return m_view->model()->index(m_row, 0); }

  QPointer<QListView> m_view;
  int m_row;
};

// The list with its rows numbered as the view numbers them in its own
// events (the row is the child's index), but counted only down to the last
// row that has been on screen or is current, and never beyond a hundred.
class ListAccessible : public QAccessibleWidget {
 public:
  explicit ListAccessible(QListView* view) : QAccessibleWidget(view, QAccessible::List) {}
  ~ListAccessible() override { dropItems(); }

  int childCount() const override {
    const int rows = rowCount();
    if (rows == 0) return 0;
    auto* view = static_cast<QListView*>(widget());
    int reported = std::min(rows, kRowsUnseen);
    const QModelIndex last = view->indexAt(QPoint(1, view->viewport()->height() - 1));
    if (view->isVisible() && view->viewport()->height() > 0) reported = last.isValid() ? last.row() + 1 : rows;
    if (view->currentIndex().isValid()) reported = std::max(reported, view->currentIndex().row() + 1);
    return std::min({reported, rows, kRowsReportedAtMost});
  }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= rowCount()) return nullptr;
    const QVariant generation = widget()->property(kGenerationProperty);
    if (generation != m_generation || m_items.size() > kItemsKept) {
      dropItems();
      m_generation = generation;
    }
    auto found = m_items.find(index);
    if (found == m_items.end())
      found = m_items
                  .emplace(index, QAccessible::registerAccessibleInterface(
                                      new ItemAccessible(static_cast<QListView*>(widget()), index)))
                  .first;
    return QAccessible::accessibleInterface(found->second);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (const auto& [row, id] : m_items)
      if (QAccessible::accessibleInterface(id) == child) return row;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    auto* view = static_cast<QListView*>(widget());
    const QModelIndex at = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? child(at.row()) : nullptr;
  }

 private:
  int rowCount() const {
    const QAbstractItemModel* model = static_cast<QListView*>(widget())->model();
    return model ? model->rowCount() : 0;
  }
  void dropItems() const {
    for (const auto& [row, id] : m_items) QAccessible::deleteAccessibleInterface(id);
    m_items.clear();
  }

  mutable std::map<int, QAccessible::Id> m_items;
  mutable QVariant m_generation;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (!w) return nullptr;
  if (QListView* view = candidateList(w)) return new ListAccessible(view);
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

QAccessible::UpdateHandler g_nextHandler = nullptr;
void listUpdateHandler(QAccessibleEvent* event);

void forward(QAccessibleEvent* event) {
  if (g_nextHandler) {
    g_nextHandler(event);
    return;
  }
  // The bridge is reached only without a handler in place.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(listUpdateHandler);
}

// The view announces the focus on its current item first and on itself
// after; a screen reader then presents the list as a whole, counting every
// row. The focus of the list goes to its current item instead.
void listUpdateHandler(QAccessibleEvent* event) {
  if (QListView* view = candidateList(event->object())) {
    if (event->type() == QAccessible::Focus && event->child() < 0 && view->currentIndex().isValid()) {
      QAccessibleEvent onItem(view, QAccessible::Focus);
      onItem.setChild(view->currentIndex().row());
      forward(&onItem);
      return;
    }
    // A reset is told as a change of the reported rows, not row by row.
    if (event->type() == QAccessible::TableModelChanged) return;
  }
  forward(event);
}

// The factory and the update handler, once for the program.
void installFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    g_nextHandler = QAccessible::installUpdateHandler(listUpdateHandler);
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

void markSuggestionSlot(QLabel* label, int number, std::function<void()> take) {
  installFactory();
  label->setProperty(kSlotProperty, number);
  clickActions()[label] = std::move(take);
  forgetInterface(label);
  QObject::connect(label, &QObject::destroyed, [label] { clickActions().erase(label); });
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

void makeCandidateListAccessible(QListView* view) {
  installFactory();
  view->setProperty(kListProperty, true);
  view->setProperty(kGenerationProperty, 0);
  // One made before the view was marked would count every row.
  forgetInterface(view);
  QObject::connect(view->model(), &QAbstractItemModel::modelReset, view, [view] {
    view->setProperty(kGenerationProperty, view->property(kGenerationProperty).toInt() + 1);
    QAccessibleEvent event(view, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
  });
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
