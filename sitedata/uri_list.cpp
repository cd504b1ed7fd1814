/*
 * Orders and searches records by a key that depends on the compare mode, indexes them by ID and
 * totals their incoming links. It can also keep a hash index in place of sorted order while
 * records arrive. MergeLists builds a list that shares the records of other lists.
 */
#include "sitedata/uri_list.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "foundation/list_algorithms.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list_compare.h"

namespace velmora {
namespace {

int CompareUnsigned(uint64_t a, uint64_t b) {
  return a == b ? 0 : (a < b ? -1 : 1);
}

uint32_t Clamp32(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

std::string_view TkxUriListInternal_Path::KeyOf(const TkxUriInfo* record) const {
  // The relative and structure modes key on the relative part; all other modes key on the whole
  // address.
  if (CompareMode == kUriCompareRelative || CompareMode == kUriCompareStructure) {
    return record->GetPathRelative();
  }
  return record->GetFullAddress();
}

int TkxUriListInternal_Path::CompareKeys(std::string_view a, std::string_view b) const {
  return CompareMode == kUriCompareStructure ? StructureCompare(a, b) : BytewiseCompare(a, b);
}

int TkxUriListInternal_Path::CompareItems(const void* a, const void* b) const {
  return CompareKeys(KeyOf(static_cast<const TkxUriInfo*>(a)), KeyOf(static_cast<const TkxUriInfo*>(b)));
}

int TkxUriListInternal_Path::CompareItemKey(const void* item, const void* key) const {
  // The key arrives as a pointer to a std::string_view, so callers must pass that type.
  return CompareKeys(KeyOf(static_cast<const TkxUriInfo*>(item)), *static_cast<const std::string_view*>(key));
}

void TkxUriListInternal_Path::Sort() {
  if (Count() <= 1) return;
  // The keys are taken out once: comparing records would read two records and their
  // addresses, scattered over the heap, at every step. The steps are those of the list's
  // own sort, so records of equal keys end in the same order as ever.
  std::vector<std::pair<std::string_view, void*>> keyed;
  keyed.reserve(static_cast<size_t>(Count()));
  for (int32_t i = 0; i < Count(); ++i) keyed.emplace_back(KeyOf(Record(i)), Item(i));
  std::string_view pivot;
  auto take_pivot = [&](int32_t i) { pivot = keyed[static_cast<size_t>(i)].first; };
  auto compare_to_pivot = [&](int32_t i) { return CompareKeys(keyed[static_cast<size_t>(i)].first, pivot); };
  auto exchange = [&](int32_t i, int32_t j) {
    std::swap(keyed[static_cast<size_t>(i)], keyed[static_cast<size_t>(j)]);
  };
  QuickSortRange(0, Count() - 1, take_pivot, compare_to_pivot, exchange);
  // Only the item pointers are written back. The views in `keyed` point into the records' own
  // address blocks.
  for (int32_t i = 0; i < Count(); ++i) SetItem(i, keyed[static_cast<size_t>(i)].second);
}

TkxUriInfo* TkxUriListInternal_Path::FindRecord(std::string_view key) const {
  const int32_t index = IndexOfKey(key);
  return index < 0 ? nullptr : Record(index);
}

int TkxUriListInternal_ID::CompareItems(const void* a, const void* b) const {
  return CompareUnsigned(static_cast<const TkxUriInfo*>(a)->ID, static_cast<const TkxUriInfo*>(b)->ID);
}

int TkxUriListInternal_ID::CompareItemInt(const void* item, int64_t number) const {
  const uint32_t id = static_cast<const TkxUriInfo*>(item)->ID;
  // A negative number sorts below every ID, so each item compares greater.
  if (number < 0) return 1;
  return CompareUnsigned(id, static_cast<uint64_t>(number));
}

TkxUriInfo* TkxUriListInternal_ID::FindById(uint32_t id) const {
  int32_t index;
  // A sorted index is searched by bisection; an unsorted one is scanned linearly.
  if (Sorted()) return FindInt(id, index) ? Record(index) : nullptr;
  for (int32_t i = 0; i < Count(); ++i) {
    if (Record(i)->ID == id) return Record(i);
  }
  return nullptr;
}

TkxUriList::TkxUriList() : TkxUriContainer("TkxUriList") {}

TkxUriList::~TkxUriList() {
  // Records are deleted only when the list owns them; a list sharing another's records leaves them
  // alive.
  if (!OwnsRecords) return;
  for (int32_t i = 0; i < PathIndex.Count(); ++i) delete PathIndex.Record(i);
}

int32_t TkxUriList::Add(TkxUriInfo* record) {
  // The hash index, when present, is kept in step with every record added.
  if (key_index_) key_index_->Insert(record);
  return PathIndex.Add(record);
}

TkxUriInfo* TkxUriList::FindRecord(std::string_view key) const {
  // With arrival order on, the lookup uses the hash index; otherwise it searches the path index.
  return key_index_ ? key_index_->Find(key) : PathIndex.FindRecord(key);
}

void TkxUriList::SetCompareMode(uint8_t mode) {
  PathIndex.CompareMode = mode;
  // A sorted index is re-sorted under the new mode.
  if (PathIndex.Sorted()) PathIndex.Sort();
  // Rebuilding the hash index is needed because KeyOf now returns different keys.
  if (key_index_) SetArrivalOrder(true);  // the keys changed
}

void TkxUriList::SetArrivalOrder(bool on) {
  if (!on) {
    if (!key_index_) return;
    key_index_.reset();
    // Leaving arrival order drops the hash and puts the index back into sorted order.
    PathIndex.SetSorted(true);
    return;
  }
  // The index is left unsorted so new records stay in arrival order. The hash is rebuilt from
  // every present record, including when arrival order was already on.
  PathIndex.SetSorted(false);
  key_index_ = std::make_unique<TkxUriKeyIndex>(PathIndex);
  for (int32_t i = 0; i < PathIndex.Count(); ++i) key_index_->Insert(PathIndex.Record(i));
}

void TkxUriList::ComputeTotals() {
  uint64_t pages_all = 0;
  uint32_t pages_min = 0;
  uint32_t pages_max = 0;
  bool pages_seen = false;
  uint64_t refers_all = 0;
  uint32_t refers_min = 0;
  uint32_t refers_max = 0;
  bool refers_seen = false;
  // References count every non-null record, including zeros, while pages count only records with a
  // non-empty LinkedFrom. For example, LinkedTotal values 0 and 5 give MinRefersTo 0, but
  // LinkedFrom counts 0 and 3 give MinPagesTo 3.
  for (int32_t i = 0; i < PathIndex.Count(); ++i) {
    const TkxUriInfo* record = PathIndex.Record(i);
    if (record == nullptr) continue;
    const uint32_t linked = record->LinkedTotal;
    refers_all += linked;
    refers_min = refers_seen ? std::min(refers_min, linked) : linked;
    refers_max = std::max(refers_max, linked);
    refers_seen = true;
    const auto* ext = record->Extension;
    const uint32_t pages = ext != nullptr && ext->LinkedFrom ? static_cast<uint32_t>(ext->LinkedFrom->Count()) : 0;
    if (pages == 0) continue;
    pages_all += pages;
    pages_min = pages_seen ? std::min(pages_min, pages) : pages;
    pages_max = std::max(pages_max, pages);
    pages_seen = true;
  }
  // The sums run in 64 bits and are clamped to the uint32 maximum.
  AllPagesTo = Clamp32(pages_all);
  MinPagesTo = pages_min;
  MaxPagesTo = pages_max;
  AllRefersTo = Clamp32(refers_all);
  MinRefersTo = refers_min;
  MaxRefersTo = refers_max;
}

// The ID index is filled unsorted and afterwards takes over the path index's sorted flag.
void BuildIdIndex(const TkxUriListInternal_Path& path_index, TkxUriListInternal_ID& id_index) {
  id_index.Clear();
  id_index.SetSorted(false);
  id_index.SetCapacity(path_index.Count());
  for (int32_t i = 0; i < path_index.Count(); ++i) id_index.Add(path_index.Item(i));
  id_index.SetSorted(path_index.Sorted());
}

// Resets the target, then appends the items of each list in order. SharedStrings comes from the
// first list, and a collection flag ends up false as soon as any list has it false.
void MergeLists(const std::vector<TkxUriList*>& lists, TkxUriList& target) {
  target.PathIndex.Clear();
  target.PathIndex.SetSorted(false);
  target.RootPath.clear();
  target.DataExRefs = true;
  target.DataExSres = true;
  target.ClearTotals();
  if (!lists.empty()) target.SharedStrings = lists.front()->SharedStrings;
  int64_t total = 0;
  for (const TkxUriList* list : lists) total += list->Count();
  // The capacity is clamped because PathIndex counts in int32.
  target.PathIndex.SetCapacity(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
  for (const TkxUriList* list : lists) {
    if (!list->DataExRefs) target.DataExRefs = false;
    if (!list->DataExSres) target.DataExSres = false;
    for (int32_t i = 0; i < list->Count(); ++i) target.PathIndex.Add(list->PathIndex.Item(i));
  }
}

}  // namespace velmora
