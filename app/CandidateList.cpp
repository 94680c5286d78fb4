#include "app/CandidateList.h"

#include "app/QtText.h"

namespace mirtal {

int CandidateModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant CandidateModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(m_items.size())) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return toQ(m_items[static_cast<std::size_t>(index.row())]);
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

}  // namespace mirtal
