/*
 * Presents one relation list of a record as a Qt table, reading entries straight from the record's
 * extension whenever a cell is asked for. SetRecord resets the model and rebuilds order_ as a list
 * of entry positions. sort reorders only order_, so each row maps through order_ to an entry
 * index, which RecordAt and CountAt then use. RedirectedFrom lists carry no counts, so they get
 * one column and a count of 1; the other kinds read their counted slot.
 */
#include "ui/relation_list_model.h"

#include <algorithm>
#include <numeric>

#include "sitedata/uri_relation_lists.h"

namespace velmora {
namespace {

// Returns null when there is no record, no extension, or no list for the kind, and callers treat
// null as an empty list. RedirectedFrom has its own member; the other kinds come from CountedSlot.
const TkxUriInfo_Shared_List* ListOf(const TkxUriInfo* record, UriRelationKind kind) {
  if (record == nullptr || record->Extension == nullptr) return nullptr;
  if (kind == UriRelationKind::RedirectedFrom) return record->Extension->RedirectedFrom.get();
  auto* slot = record->Extension->CountedSlot(kind);
  return slot == nullptr ? nullptr : slot->get();
}

}  // namespace

TRelationListModel::TRelationListModel(UriRelationKind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind) {}

void TRelationListModel::SetRecord(const TkxUriInfo* record) {
  beginResetModel();
  record_ = record;
  // order_ is rebuilt inside the reset bracket, so views never see rows without matching entries.
  // iota fills it with 0, 1, 2, … so unsorted rows follow list order: three entries give the order
  // 0, 1, 2.
  order_.resize(static_cast<std::size_t>(EntryCount()));
  std::iota(order_.begin(), order_.end(), 0);
  endResetModel();
}

void TRelationListModel::SetCaptions(const QString& first, const QString& second) {
  captions_[0] = first;
  captions_[1] = second;
  // Only existing columns are announced. For RedirectedFrom, columnCount() is 1, so the second
  // caption is stored but not reported as changed.
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int TRelationListModel::EntryCount() const {
  const TkxUriInfo_Shared_List* list = ListOf(record_, kind_);
  return list == nullptr ? 0 : list->Count();
}

// Reached only with entries taken from order_, which SetRecord sizes to the list's count, so a row
// exists only when the list does.
const TkxUriInfo* TRelationListModel::RecordAt(int entry) const {
  return ListOf(record_, kind_)->RecordAt(entry);
}

int TRelationListModel::CountAt(int entry) const {
  if (kind_ == UriRelationKind::RedirectedFrom) return 1;
  // The counted kinds are read through the counted list type to get each entry's occurrence count.
  return static_cast<const TkxUriInfo_DoneToBy_List*>(ListOf(record_, kind_))->CountAt(entry);
}

int TRelationListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int TRelationListModel::columnCount(const QModelIndex&) const {
  return kind_ == UriRelationKind::RedirectedFrom ? 1 : 2;
}

QVariant TRelationListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int entry = order_[static_cast<std::size_t>(index.row())];
  // The count column is right-aligned. This is checked before the display-role filter because
  // alignment is a separate role.
  if (role == Qt::TextAlignmentRole && index.column() == 1) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  if (index.column() == 1) return QString::number(CountAt(entry));
  const TkxUriInfo* related = RecordAt(entry);
  return related == nullptr ? QString() : QString::fromUtf8(related->GetFullAddress());
}

QVariant TRelationListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only the two caption sections answer; any other section, orientation or role gives an empty
  // value.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1) return {};
  return captions_[section];
}

void TRelationListModel::sort(int column, Qt::SortOrder order) {
  beginResetModel();
  // Compares entry indices by the clicked column: column 1 by count, any other column by address.
  // A missing record compares as an empty address, so it sorts first when ascending.
  auto key_less = [this, column](int a, int b) {
    if (column == 1) return CountAt(a) < CountAt(b);
    const TkxUriInfo* ra = RecordAt(a);
    const TkxUriInfo* rb = RecordAt(b);
    return (ra == nullptr ? std::string_view() : ra->GetFullAddress()) <
           (rb == nullptr ? std::string_view() : rb->GetFullAddress());
  };
  if (order == Qt::AscendingOrder) {
    std::stable_sort(order_.begin(), order_.end(), key_less);
  } else {
    // Descending swaps the arguments instead of reversing the result, so stable_sort keeps equal
    // keys in their current relative order in both directions.
    std::stable_sort(order_.begin(), order_.end(), [&key_less](int a, int b) { return key_less(b, a); });
  }
  endResetModel();
}

}  // namespace velmora
