#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmora {

// Removes the later copies of equal entries; the first of each stays where it was.
template <class T>
void RemoveLaterDuplicates(std::vector<T>& list) {
  std::vector<T> kept;
  kept.reserve(list.size());
  for (T& entry : list)
    if (std::find(kept.begin(), kept.end(), entry) == kept.end()) kept.push_back(std::move(entry));
  list = std::move(kept);
}

// The capacity after one growth step: +Capacity/4 above 64, +16 above 8, else +4.
inline int32_t NextCapacity(int32_t capacity) {
  if (capacity > 64) return capacity + capacity / 4;
  if (capacity > 8) return capacity + 16;
  return capacity + 4;
}

// Bisection over count sorted items. compare_at(i) compares item i with the key.
// Returns true with the index of the first equal item met (not necessarily the
// leftmost); otherwise false with the index where the key would be inserted.
template <class CompareAt>
bool Bisect(int32_t count, CompareAt compare_at, int32_t& index) {
  int32_t lo = 0;
  int32_t hi = count - 1;
  while (lo <= hi) {
    const auto mid = static_cast<int32_t>((static_cast<uint32_t>(lo) + static_cast<uint32_t>(hi)) / 2);
    const int c = compare_at(mid);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        index = mid;
        return true;
      }
    }
  }
  index = lo;
  return false;
}

// Quicksort of [l, r] with the middle entry as pivot. take_pivot(i) keeps a copy of
// entry i, compare_to_pivot(i) compares entry i with that copy, exchange(i, j) swaps.
template <class TakePivot, class CompareToPivot, class Exchange>
void QuickSortRange(int32_t l, int32_t r, TakePivot& take_pivot, CompareToPivot& compare_to_pivot, Exchange& exchange) {
  int32_t i;
  do {
    i = l;
    int32_t j = r;
    take_pivot(static_cast<int32_t>((static_cast<uint32_t>(l) + static_cast<uint32_t>(r)) / 2));
    do {
      while (compare_to_pivot(i) < 0) ++i;
      while (compare_to_pivot(j) > 0) --j;
      if (i <= j) {
        if (i != j) exchange(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j) QuickSortRange(l, j, take_pivot, compare_to_pivot, exchange);
    l = i;
  } while (i < r);
}

}  // namespace velmora
