#pragma once

// A hash of records by their key, for a list that is searched while it grows.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

class TkxUriInfo;
class TkxUriListInternal_Path;

// Finds a record by the key its path index orders it by (see KeyOf), in constant time
// however long the list. Keys compare bytewise, as the index's bisection does. Of
// records with equal keys the first inserted is kept and found.
class TkxUriKeyIndex {
 public:
  explicit TkxUriKeyIndex(const TkxUriListInternal_Path& keys) : keys_(keys) {}

  void Insert(TkxUriInfo* record);
  TkxUriInfo* Find(std::string_view key) const;

 private:
  struct Slot {
    size_t hash = 0;
    TkxUriInfo* record = nullptr;
  };
  // The slot holding `key`, or the empty slot where it would go.
  size_t Probe(std::string_view key, size_t hash) const;
  void Grow();

  const TkxUriListInternal_Path& keys_;
  std::vector<Slot> slots_;  // open addressing, a power of two long, at most half full
  int32_t count_ = 0;
};

}  // namespace velmora
