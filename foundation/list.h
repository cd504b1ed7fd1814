#pragma once

#include <cstdint>
#include <string>

#include "foundation/list_block.h"

namespace velmora {

enum class TkxDuplicates : uint8_t { Ignore = 0, Accept = 1, Error = 2 };

// A list of untyped references in one contiguous block, with comparisons that
// subclasses replace. Does not lock and does not own its items. Indexes are not
// checked: callers pass valid ones.
class TkxList {
 public:
  TkxList() = default;
  TkxList(const TkxList&) = delete;
  TkxList& operator=(const TkxList&) = delete;
  virtual ~TkxList();

  int32_t Count() const { return block_.Count(); }
  int32_t Capacity() const { return block_.Capacity(); }
  bool Sorted() const { return sorted_; }
  void* Item(int32_t index) const { return Items()[index]; }
  void SetItem(int32_t index, void* item) { Items()[index] = item; }

  void SetCapacity(int32_t n) { block_.SetCapacity(n); }  // below Count, the surplus is dropped
  void SetCount(int32_t n) { block_.SetCount(n); }        // new slots hold nullptr
  void Clear() { block_.SetCapacity(0); }                 // Count and Capacity 0
  void Delete(int32_t index) { block_.Delete(index); }
  void Insert(int32_t index, void* item);
  // Sorted: inserts at the bisection position; an equal item present is handled by
  // Duplicates (Ignore returns its index, Error throws EkxParamOutOfValidRangeError,
  // Accept inserts). Unsorted: appends. Returns the item's index.
  int32_t Add(void* item);
  void SetSorted(bool on);  // sorts when switched on
  // In the order of CompareItems; a subclass may sort faster to the same order.
  virtual void Sort();
  // Index of the item matching key (FindKey when sorted, else the first item whose
  // CompareItemKey is 0), or -1.
  int32_t IndexOf(const void* key) const;
  bool FindItem(const void* item, int32_t& index) const;
  bool FindInt(int64_t number, int32_t& index) const;

  TkxDuplicates Duplicates = TkxDuplicates::Ignore;

  virtual void Grow();
  // Bisection with CompareItemKey; index is the insertion point when not found.
  virtual bool FindKey(const void* key, int32_t& index) const;
  // The references as unsigned numbers.
  virtual int CompareItems(const void* a, const void* b) const;
  virtual int CompareItemKey(const void* item, const void* key) const;
  virtual int CompareItemInt(const void* item, int64_t number) const;
  virtual std::string ToText() const { return {}; }

 private:
  void** Items() const { return reinterpret_cast<void**>(block_.At(0)); }

  TkxListBlock block_{sizeof(void*)};
  bool sorted_ = false;
};

}  // namespace velmora
