#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// The storage under both list kinds: Count entries of a fixed size, inline in one
// block of Capacity entries. Indexes are not checked.
class TkxListBlock {
 public:
  explicit TkxListBlock(size_t entry_size) : entry_size_(entry_size) {}
  TkxListBlock(const TkxListBlock&) = delete;
  TkxListBlock& operator=(const TkxListBlock&) = delete;
  ~TkxListBlock() { SetCapacity(0); }

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  uint8_t* At(int32_t index) const { return data_ + static_cast<size_t>(index) * entry_size_; }

  // Reallocates to n entries; below Count, the surplus entries are dropped.
  void SetCapacity(int32_t n);
  // Grows the capacity when needed; new entries are zeroed.
  void SetCount(int32_t n);
  void Delete(int32_t index);
  // Moves the entries from index up by one and returns the freed slot; the caller has
  // made room (Count < Capacity).
  uint8_t* OpenGap(int32_t index);

 private:
  const size_t entry_size_;
  uint8_t* data_ = nullptr;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
};

}  // namespace velmora
