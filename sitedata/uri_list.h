#pragma once

// Flat address lists: the crawl session's internal and external lists, the combined
// list of the importance computation, and the ID index of the data-file reader.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/list.h"
#include "sitedata/uri_container.h"
#include "sitedata/uri_key_index.h"

namespace velmora {

class TkxUriInfo;

// Compare modes of a path index: 0 and 2 order by the whole address, 1 by the relative
// part (both bytewise, the shorter text first), 3 by the relative part in directory
// order (StructureCompare).
inline constexpr uint8_t kUriCompareAddress = 0;
inline constexpr uint8_t kUriCompareRelative = 1;
inline constexpr uint8_t kUriCompareAddressExtern = 2;
inline constexpr uint8_t kUriCompareStructure = 3;

// The records of a list, in the order of its compare mode when sorted. Keys passed to
// IndexOf/FindKey are `const std::string_view*` of the mode's key (address or relative
// part). Equal keys are accepted, so no record handed to Add is ever dropped.
class TkxUriListInternal_Path : public TkxList {
 public:
  TkxUriListInternal_Path() { Duplicates = TkxDuplicates::Accept; }

  TkxUriInfo* Record(int32_t index) const { return static_cast<TkxUriInfo*>(Item(index)); }
  // Index of the record whose key is `key`, or -1 (bisection when sorted).
  int32_t IndexOfKey(std::string_view key) const { return IndexOf(&key); }
  TkxUriInfo* FindRecord(std::string_view key) const;
  // The key of `record` under the current mode.
  std::string_view KeyOf(const TkxUriInfo* record) const;

  uint8_t CompareMode = kUriCompareAddress;

  int CompareItems(const void* a, const void* b) const override;
  int CompareItemKey(const void* item, const void* key) const override;
  // To the order TkxList::Sort gives, faster.
  void Sort() override;

 private:
  int CompareKeys(std::string_view a, std::string_view b) const;
};

// Records ordered by ID; FindInt / FindById look an ID up.
class TkxUriListInternal_ID : public TkxList {
 public:
  TkxUriInfo* Record(int32_t index) const { return static_cast<TkxUriInfo*>(Item(index)); }
  TkxUriInfo* FindById(uint32_t id) const;

  int CompareItems(const void* a, const void* b) const override;
  int CompareItemInt(const void* item, int64_t number) const override;
};

class TkxUriList : public TkxUriContainer {
 public:
  // Compare mode 0, unsorted, not owning its records.
  TkxUriList();
  // Frees the records when OwnsRecords is set.
  ~TkxUriList() override;

  int32_t Count() const { return PathIndex.Count(); }
  TkxUriInfo* Record(int32_t index) const { return PathIndex.Record(index); }
  // Adds a record (at its sorted place when sorted, last in arrival order); returns its
  // index.
  int32_t Add(TkxUriInfo* record);
  // The record whose key is `key` under the compare mode, or nullptr.
  TkxUriInfo* FindRecord(std::string_view key) const;

  // Changes the key order, re-sorting a sorted index.
  void SetCompareMode(uint8_t mode);
  // Sorts now when switched on; a sorted index keeps its order on insertion.
  void SetSorted(bool on) { PathIndex.SetSorted(on); }
  // For a list that takes many records while it is searched (a scan): records are kept
  // in arrival order and found by a hash of their key, so an insert never moves the
  // sorted tail and a search never bisects the whole list. Switching it off drops the
  // hash and sorts the list. While it is on, records come in through Add only and none
  // leaves.
  void SetArrivalOrder(bool on);
  // Link totals over all records: AllPagesTo, MinPagesTo, MaxPagesTo from the number of
  // LinkedFrom entries of the records that have any; AllRefersTo, MinRefersTo,
  // MaxRefersTo from LinkedTotal of all records. Recomputed from scratch.
  void ComputeTotals();

  bool PathsCaseSensitive = false;  // copied from the crawl settings; unused here
  bool OwnsRecords = false;
  TkxUriListInternal_Path PathIndex;

 private:
  std::unique_ptr<TkxUriKeyIndex> key_index_;  // in arrival order only
};

// Fills `id_index` with the records of `path_index`, sorted by ID when the path index
// is sorted.
void BuildIdIndex(const TkxUriListInternal_Path& path_index, TkxUriListInternal_ID& id_index);

// Makes `target` the concatenation of `lists` (records are shared, not copied): its
// index is emptied and unsorted, its RootPath and totals cleared, SharedStrings taken
// from the first list, and DataExRefs / DataExSres cleared when any list lacks them.
void MergeLists(const std::vector<TkxUriList*>& lists, TkxUriList& target);

}  // namespace velmora
