/*
 * Keeps untyped references as pointer-sized entries in a TkxListBlock and reaches them through
 * Items(). Insert grows the block by NextCapacity when it is full, then opens a gap and copies the
 * pointer in. When sorted_ is set, Add and the Find methods bisect with the virtual comparisons,
 * and Sort quicksorts with the same comparisons. Subclasses decide the order by replacing
 * CompareItems, CompareItemKey and CompareItemInt.
 */
#include "foundation/list.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "foundation/kx_errors.h"
#include "foundation/list_algorithms.h"

namespace velmora {

TkxList::~TkxList() = default;

void TkxList::Insert(int32_t index, void* item) {
  if (Count() == Capacity()) Grow();
  // The block hands out raw bytes, so the pointer value is copied in byte by byte.
  std::memcpy(block_.OpenGap(index), &item, sizeof item);
}

int32_t TkxList::Add(void* item) {
  int32_t index = Count();
  // index starts at Count, so an unsorted list appends. When sorted, FindItem sets index to the
  // match or the insertion point. For items 10, 20, 30, adding 25 gets false with index 2 and is
  // inserted there. With Accept, an equal item is inserted at the match's position.
  if (sorted_ && FindItem(item, index)) {
    if (Duplicates == TkxDuplicates::Ignore) return index;
    if (Duplicates == TkxDuplicates::Error) {
      throw EkxParamOutOfValidRangeError("TkxList: duplicate item");
    }
  }
  Insert(index, item);
  return index;
}

void TkxList::SetSorted(bool on) {
  sorted_ = on;
  if (on) Sort();
}

void TkxList::Sort() {
  if (Count() <= 1) return;
  void* pivot = nullptr;
  // The pivot reference is copied so that exchanges cannot change what entries are compared with.
  auto take_pivot = [&](int32_t i) { pivot = Items()[i]; };
  auto compare_to_pivot = [&](int32_t i) { return CompareItems(Items()[i], pivot); };
  auto exchange = [&](int32_t i, int32_t j) { std::swap(Items()[i], Items()[j]); };
  QuickSortRange(0, Count() - 1, take_pivot, compare_to_pivot, exchange);
}

int32_t TkxList::IndexOf(const void* key) const {
  if (sorted_) {
    int32_t index;
    return FindKey(key, index) ? index : -1;
  }
  for (int32_t i = 0; i < Count(); ++i) {
    if (CompareItemKey(Items()[i], key) == 0) return i;
  }
  return -1;
}

bool TkxList::FindItem(const void* item, int32_t& index) const {
  return Bisect(
      Count(), [&](int32_t i) { return CompareItems(Items()[i], item); }, index);
}

bool TkxList::FindInt(int64_t number, int32_t& index) const {
  return Bisect(
      Count(), [&](int32_t i) { return CompareItemInt(Items()[i], number); }, index);
}

void TkxList::Grow() {
  SetCapacity(NextCapacity(Capacity()));
}

bool TkxList::FindKey(const void* key, int32_t& index) const {
  return Bisect(
      Count(), [&](int32_t i) { return CompareItemKey(Items()[i], key); }, index);
}

int TkxList::CompareItems(const void* a, const void* b) const {
  const auto x = reinterpret_cast<uintptr_t>(a);
  const auto y = reinterpret_cast<uintptr_t>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int TkxList::CompareItemKey(const void*, const void*) const {
  // The base key and number comparisons return 0 for every item.
  return 0;
}

int TkxList::CompareItemInt(const void*, int64_t) const {
  return 0;
}

}  // namespace velmora
