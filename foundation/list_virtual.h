#pragma once

#include <cstdint>

#include "foundation/list_block.h"

namespace velmora {

// A list of fixed-size entries stored inline in one block (Capacity x EntrySize bytes),
// so millions of small entries need no allocation each. Entries are plain bytes: they
// are copied and moved with memcpy. There is no Add: a subclass finds the position
// (typically by bisection over a key) and calls Insert. Indexes are not checked.
class TkxListVirtual {
 public:
  explicit TkxListVirtual(int32_t entry_size);
  TkxListVirtual(const TkxListVirtual&) = delete;
  TkxListVirtual& operator=(const TkxListVirtual&) = delete;
  virtual ~TkxListVirtual();

  int32_t EntrySize() const { return entry_size_; }
  int32_t Count() const { return block_.Count(); }
  int32_t Capacity() const { return block_.Capacity(); }
  bool Sorted() const { return sorted_; }
  uint8_t* Entry(int32_t index) { return block_.At(index); }
  const uint8_t* Entry(int32_t index) const { return block_.At(index); }

  void SetCapacity(int32_t n) { block_.SetCapacity(n); }  // below Count, the surplus is dropped
  void SetCount(int32_t n) { block_.SetCount(n); }        // new entries are zeroed
  void Clear() { block_.SetCapacity(0); }                 // Count and Capacity 0
  void Delete(int32_t index) { block_.Delete(index); }
  // Copies EntrySize bytes from entry into a new entry at index.
  void Insert(int32_t index, const void* entry);
  void SetSorted(bool on);  // sorts when switched on
  void Sort();

  // Free for subclasses.
  uint8_t Tag = 0;

  virtual void Grow();
  // Default: the two entry addresses as unsigned numbers.
  virtual int CompareEntries(const void* a, const void* b) const;

 private:
  const int32_t entry_size_;
  TkxListBlock block_;
  bool sorted_ = false;
};

}  // namespace velmora
