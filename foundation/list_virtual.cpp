/*
 * Keeps fixed-size entries inline, copying their bytes into a TkxListBlock whose entry size is at
 * least 1. Insert grows by NextCapacity and then copies the entry into the opened gap. Sort moves
 * whole entries through scratch buffers, because entries are not single pointers. CompareEntries
 * is virtual so subclasses can set the order.
 */
#include "foundation/list_virtual.h"

#include <cstring>
#include <vector>

#include "foundation/list_algorithms.h"

namespace velmora {

TkxListVirtual::TkxListVirtual(int32_t entry_size)
    : entry_size_(entry_size < 1 ? 1 : entry_size), block_(static_cast<size_t>(entry_size_)) {}

TkxListVirtual::~TkxListVirtual() = default;

void TkxListVirtual::Insert(int32_t index, const void* entry) {
  if (Count() == Capacity()) Grow();
  std::memcpy(block_.OpenGap(index), entry, static_cast<size_t>(entry_size_));
}

void TkxListVirtual::SetSorted(bool on) {
  sorted_ = on;
  if (on) Sort();
}

void TkxListVirtual::Sort() {
  if (Count() <= 1) return;
  const auto size = static_cast<size_t>(entry_size_);
  // One allocation holds all three buffers. The pivot is a copy, so exchanges that move its
  // original entry do not change it.
  std::vector<uint8_t> buffers(3 * size);  // pivot, then two for exchanging
  uint8_t* pivot = buffers.data();
  uint8_t* first = pivot + size;
  uint8_t* second = first + size;
  auto take_pivot = [&](int32_t i) { std::memcpy(pivot, Entry(i), size); };
  auto compare_to_pivot = [&](int32_t i) { return CompareEntries(Entry(i), pivot); };
  auto exchange = [&](int32_t i, int32_t j) {
    // Both entries are copied out before either is overwritten, which swaps entries of any size.
    std::memcpy(first, Entry(i), size);
    std::memcpy(second, Entry(j), size);
    std::memcpy(Entry(i), second, size);
    std::memcpy(Entry(j), first, size);
  };
  QuickSortRange(0, Count() - 1, take_pivot, compare_to_pivot, exchange);
}

void TkxListVirtual::Grow() {
  SetCapacity(NextCapacity(Capacity()));
}

int TkxListVirtual::CompareEntries(const void* a, const void* b) const {
  // Compares the two addresses as unsigned numbers, not the entries' contents.
  const auto x = reinterpret_cast<uintptr_t>(a);
  const auto y = reinterpret_cast<uintptr_t>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace velmora
