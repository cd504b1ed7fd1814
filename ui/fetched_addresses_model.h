#pragma once

// The latest addresses a scan fetched, newest first, for the live dashboard: address,
// response code, content type, size and request time. The window appends what the scan's
// journal gained since the last refresh; the list keeps at most `kept` rows.

#include <QAbstractTableModel>
#include <deque>
#include <vector>

#include "crawler/workers/fetch_journal.h"

namespace velmora {

class TFetchedAddressesModel : public QAbstractTableModel {
 public:
  enum Column { Address, Code, Type, Size, Time, ColumnCount };

  explicit TFetchedAddressesModel(std::size_t kept = 200, QObject* parent = nullptr);

  void Clear();
  // `entries` oldest first, as the journal hands them out.
  void Append(const std::vector<TkxFetchJournalEntry>& entries);
  // Row `row`, 0 being the newest.
  const TkxFetchJournalEntry& Entry(int row) const { return rows_[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::size_t kept_;
  std::deque<TkxFetchJournalEntry> rows_;  // newest first
};

}  // namespace velmora
