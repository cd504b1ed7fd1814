/*
 * Open-addressing hash with linear probing. The table starts empty, gets 1024 slots on the first
 * insert and doubles before it would become more than half full. Keys are read through the path
 * index at every probe, so an index is valid only for the compare mode it was built under. There
 * is no removal.
 */
#include "sitedata/uri_key_index.h"

#include <functional>
#include <utility>

#include "sitedata/uri_list.h"

namespace velmora {
namespace {

constexpr size_t kFirstSlots = 1024;

size_t HashOf(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

}  // namespace

size_t TkxUriKeyIndex::Probe(std::string_view key, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  // The loop always ends, because the table is at most half full and so holds an empty slot.
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.record == nullptr) return at;
    if (slot.hash == hash && keys_.KeyOf(slot.record) == key) return at;
  }
}

void TkxUriKeyIndex::Insert(TkxUriInfo* record) {
  // This check also runs on the first insert, where 1 * 2 > 0 creates the first 1024 slots. With
  // 512 records in 1024 slots, the 513th gives 1026 > 1024 and grows the table to 2048 slots.
  if (static_cast<size_t>(count_ + 1) * 2 > slots_.size()) Grow();
  const std::string_view key = keys_.KeyOf(record);
  const size_t hash = HashOf(key);
  Slot& slot = slots_[Probe(key, hash)];
  // A duplicate key finds the occupied slot, so the first record stays and count_ is unchanged.
  if (slot.record != nullptr) return;
  slot = Slot{hash, record};
  ++count_;
}

TkxUriInfo* TkxUriKeyIndex::Find(std::string_view key) const {
  // The early return also covers an unallocated table, where the mask computed in Probe would not
  // be usable.
  if (count_ == 0) return nullptr;
  return slots_[Probe(key, HashOf(key))].record;
}

void TkxUriKeyIndex::Grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? kFirstSlots : slots_.size() * 2));
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.record == nullptr) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].record != nullptr) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace velmora
