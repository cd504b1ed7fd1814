#pragma once

// Relation lists of an address record: which pages link to which, which use which
// resource, which redirect where. Entries are stored inline (fixed size, no allocation
// per entry) and kept sorted by the identity of the referenced record, its memory
// address as an unsigned number, so a lookup is a bisection and a record occurs at
// most once per list. Nothing may rely on the entry order beyond that.

#include <cstdint>

#include "foundation/list_virtual.h"

namespace velmora {

class TkxUriInfo;

// Base: entries that start with the referenced record.
class TkxUriInfo_Shared_List : public TkxListVirtual {
 public:
  using TkxListVirtual::TkxListVirtual;

  TkxUriInfo* RecordAt(int32_t index) const;
  // Bisection for `record`; when absent, index is where it belongs.
  bool FindKey(const TkxUriInfo* record, int32_t& index) const;
  // Linear search; -1 when absent.
  int32_t IndexOfKey(const TkxUriInfo* record) const;

  int CompareEntries(const void* a, const void* b) const override;
};

// Entries (record, 16-bit repeat count) of the six counted relations.
class TkxUriInfo_DoneToBy_List : public TkxUriInfo_Shared_List {
 public:
  TkxUriInfo_DoneToBy_List();

  uint16_t CountAt(int32_t index) const;
  void SetCountAt(int32_t index, uint16_t count);
  // Adds `count` to the entry of `record` (saturating at 65,535) or inserts (record, count).
  void AddCount(TkxUriInfo* record, uint32_t count);
  // Inserts or replaces the entry of `record` with `count` (the data-file reader).
  void Put(TkxUriInfo* record, uint16_t count);
};

// Entries holding only the record (addresses redirecting here).
class TkxUriInfo_Core_List : public TkxUriInfo_Shared_List {
 public:
  TkxUriInfo_Core_List();

  // Inserts `record` unless present; true when it was inserted.
  bool AddUnique(TkxUriInfo* record);
};

}  // namespace velmora
