/*
 * Keeps a bounded, newest-first list of fetched addresses as a table model. Append takes a batch,
 * trims it to the limit and resets the view once. data renders each entry by column, with right
 * alignment for the numeric columns and a caption tooltip on the code.
 */
#include "ui/fetched_addresses_model.h"

#include <QLocale>

#include "foundation/code_tables.h"
#include "sitedata/response_code.h"

namespace velmora {

TFetchedAddressesModel::TFetchedAddressesModel(std::size_t kept, QObject* parent)
    : QAbstractTableModel(parent), kept_(kept) {}

void TFetchedAddressesModel::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void TFetchedAddressesModel::Append(const std::vector<TkxFetchJournalEntry>& entries) {
  if (entries.empty()) return;
  // Only the newest `kept_` of a large batch can show; one reset is cheaper for the view
  // than hundreds of single-row moves.
  beginResetModel();
  // Entries older than the last `kept_` of the batch would be cut anyway, so they are skipped:
  // with kept_ 200 and 250 entries, the loop starts at 50.
  const std::size_t skip = entries.size() > kept_ ? entries.size() - kept_ : 0;
  // Pushing each entry to the front leaves the batch's last entry at row 0. The trim below then
  // drops the oldest rows at the back: with kept_ 3, rows [c,b,a] plus [d,e] give [e,d,c].
  for (std::size_t i = skip; i < entries.size(); ++i) rows_.push_front(entries[i]);
  if (rows_.size() > kept_) rows_.resize(kept_);
  endResetModel();
}

int TFetchedAddressesModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no row has children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TFetchedAddressesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant TFetchedAddressesModel::data(const QModelIndex& index, int role) const {
  // A row past the end gives an empty value rather than reading outside the list.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TkxFetchJournalEntry& entry = Entry(index.row());
  if (role == Qt::TextAlignmentRole) {
    return index.column() == Size || index.column() == Time || index.column() == Code
               ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
               : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  }
  if (role == Qt::ToolTipRole && index.column() == Code) {
    return QString::fromStdString(ResponseIndexCaption(entry.ResponseCode));
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case Address:
      return QString::fromStdString(entry.Address);
    case Code:
      return QString::fromStdString(ResponseIndexToText(entry.ResponseCode));
    case Type:
      return QString::fromUtf8(ContentKindName(entry.ContentKind).data(),
                               static_cast<qsizetype>(ContentKindName(entry.ContentKind).size()));
    case Size:
      return QLocale().formattedDataSize(entry.Bytes);
    case Time:
      return QString("%1 ms").arg(entry.TimeMs);
    default:
      return {};
  }
}

QVariant TFetchedAddressesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kCaptions[ColumnCount] = {"Address", "Code", "Type", "Size", "Time"};
  return section >= 0 && section < ColumnCount ? QVariant(kCaptions[section]) : QVariant();
}

}  // namespace velmora
