#include "app/CandidateList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QListView>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <map>

#include "app/QtText.h"

namespace mirtal {
namespace {

constexpr char kListProperty[] = "mirtalCandidateList";
constexpr char kGenerationProperty[] = "mirtalCandidateGeneration";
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

QAccessibleInterface* listFactory(const QString&, QObject* object) {
  if (QListView* view = candidateList(object)) return new ListAccessible(view);
  return nullptr;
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

}  // namespace

int CandidateModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant CandidateModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(m_items.size())) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
    return toQ(m_items[static_cast<std::size_t>(index.row())]);
  return {};
}

void CandidateModel::setItems(std::vector<std::string> items) {
  beginResetModel();
  m_items = std::move(items);
  endResetModel();
}

std::vector<std::string> CandidateModel::takeItems() {
  beginResetModel();
  std::vector<std::string> out = std::move(m_items);
  m_items.clear();
  endResetModel();
  return out;
}

void CandidateModel::clear() {
  if (m_items.empty()) return;
  beginResetModel();
  m_items.clear();
  endResetModel();
}

void makeCandidateListAccessible(QListView* view) {
  static const bool installed = [] {
    QAccessible::installFactory(listFactory);
    g_nextHandler = QAccessible::installUpdateHandler(listUpdateHandler);
    return true;
  }();
  (void)installed;
  view->setProperty(kListProperty, true);
  view->setProperty(kGenerationProperty, 0);
  // One made before the view was marked would count every row.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  QObject::connect(view->model(), &QAbstractItemModel::modelReset, view, [view] {
    view->setProperty(kGenerationProperty, view->property(kGenerationProperty).toInt() + 1);
    QAccessibleEvent event(view, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
  });
}

bool selectsForTaking(QListView* view, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  const QModelIndex current = view->currentIndex();
  if (!current.isValid()) return false;
  view->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
  return true;
}

}  // namespace mirtal
