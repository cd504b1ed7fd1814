#pragma once

// The item model of one "Extended data" list: the entries of one relation list of the
// selected record (address and how often the relation occurs), read from the record
// directly. Clicking a header sorts; the order is a list of entry positions.

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "sitedata/uri_info.h"

namespace velmora {

class TRelationListModel : public QAbstractTableModel {
 public:
  // RedirectedFrom gives one column (address), the counted kinds two.
  explicit TRelationListModel(UriRelationKind kind, QObject* parent = nullptr);

  // Shows the list of `record` (nullptr: nothing). The record must outlive the model's
  // use of it or be replaced first.
  void SetRecord(const TkxUriInfo* record);
  void SetCaptions(const QString& first, const QString& second);
  UriRelationKind Kind() const { return kind_; }
  // Entries of the shown list.
  int EntryCount() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  const TkxUriInfo* RecordAt(int entry) const;
  int CountAt(int entry) const;

  UriRelationKind kind_;
  const TkxUriInfo* record_ = nullptr;
  std::vector<int> order_;
  QString captions_[2];
};

}  // namespace velmora
