#pragma once
// The items of the T9 candidate list: Windows-1251 words shown through a model,
// so that a hundred thousand candidates show at once.

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace mirtal {

class CandidateModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const std::vector<std::string>& items() const { return m_items; }
  /// Replaces every item; no item is selected afterwards.
  void setItems(std::vector<std::string> items);
  /// Moves the items out, leaving the list empty.
  std::vector<std::string> takeItems();
  void clear();

 private:
  std::vector<std::string> m_items;
};

}  // namespace mirtal
