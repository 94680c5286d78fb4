#pragma once
// The items of the T9 candidate list: Windows-1251 words shown through a model,
// so that a hundred thousand candidates show at once.

#include <QAbstractListModel>
#include <string>
#include <vector>

class QEvent;
class QListView;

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

/// Enter on the list selects the current item, as the first click of a
/// double click does; true when the event is such a key and an item is now
/// selected (the caller then takes it).
bool selectsForTaking(QListView* view, QEvent* event);

}  // namespace mirtal
