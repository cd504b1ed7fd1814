/*
 * Manages raw storage of fixed-size entries in one block from malloc and realloc. Entries are
 * moved with memmove and never constructed or destroyed.
 */
#include "foundation/list_block.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace velmora {

void TkxListBlock::SetCapacity(int32_t n) {
  if (n < 0) n = 0;
  if (n == capacity_) return;
  if (n == 0) {
    std::free(data_);
    data_ = nullptr;
  } else {
    // realloc keeps the old block when it fails, so the throw leaves data_ and capacity_
    // unchanged.
    void* grown = std::realloc(data_, static_cast<size_t>(n) * entry_size_);
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(grown);
  }
  capacity_ = n;
  if (count_ > n) count_ = n;
}

void TkxListBlock::SetCount(int32_t n) {
  if (n < 0) n = 0;
  if (n > capacity_) SetCapacity(n);
  // Going from count 2 to 5 zeroes entries 2 to 4.
  if (n > count_) std::memset(At(count_), 0, static_cast<size_t>(n - count_) * entry_size_);
  count_ = n;
}

void TkxListBlock::Delete(int32_t index) {
  --count_;
  // After the decrement, count_ - index is the number of entries that followed index.
  std::memmove(At(index), At(index + 1), static_cast<size_t>(count_ - index) * entry_size_);
}

uint8_t* TkxListBlock::OpenGap(int32_t index) {
  std::memmove(At(index + 1), At(index), static_cast<size_t>(count_ - index) * entry_size_);
  ++count_;
  return At(index);
}

}  // namespace velmora
