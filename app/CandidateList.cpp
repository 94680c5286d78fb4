/*
 * Keeps the candidate words as byte strings and converts one only when a view asks for its row, so
 * filling the list costs no conversions. Contents change only inside a model reset, after which a
 * view has no current or selected item.
 */
#include "app/CandidateList.h"

#include <QKeyEvent>
#include <QListView>

#include "app/QtText.h"

namespace mirtal {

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
  // A moved-from vector has unspecified contents, so it is emptied before the reset ends.
  m_items.clear();
  endResetModel();
  return out;
}

void CandidateModel::clear() {
  // An empty list sends no reset.
  if (m_items.empty()) return;
  beginResetModel();
  m_items.clear();
  endResetModel();
}

bool selectsForTaking(QListView* view, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  const QModelIndex current = view->currentIndex();
  if (!current.isValid()) return false;
  // The current item need not be selected.
  view->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
  return true;
}

}  // namespace mirtal
