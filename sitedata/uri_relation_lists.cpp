/*
 * Implements the inline relation lists, where every entry begins with a record pointer. That
 * pointer is read out as an unsigned number, so entries are ordered and compared by record
 * identity. FindKey bisects on that identity and reports where a missing record belongs; AddCount,
 * Put and AddUnique insert at exactly that index, which keeps the list sorted and each record in
 * it once. Both concrete lists switch sorting on in their constructors.
 */
#include "sitedata/uri_relation_lists.h"

#include <cstddef>
#include <cstring>

#include "foundation/list_algorithms.h"
#include "sitedata/uri_info.h"

namespace velmora {
namespace {

#pragma pack(push, 1)
// Packed so an entry is exactly a pointer followed by two count bytes, with no padding; the
// static_assert holds the layout to that size.
struct DoneToByEntry {
  TkxUriInfo* Record;
  uint16_t Count;
};
#pragma pack(pop)
static_assert(sizeof(DoneToByEntry) == sizeof(void*) + 2);

// memcpy instead of a pointer dereference, because a packed entry of pointer-plus-two bytes need
// not start at an aligned address.
uintptr_t IdentityAt(const void* entry) {
  uintptr_t id;
  std::memcpy(&id, entry, sizeof id);
  return id;
}

int CompareIdentity(uintptr_t a, uintptr_t b) {
  return a == b ? 0 : (a < b ? -1 : 1);
}

constexpr auto kCountOffset = offsetof(DoneToByEntry, Count);

}  // namespace

TkxUriInfo* TkxUriInfo_Shared_List::RecordAt(int32_t index) const {
  return reinterpret_cast<TkxUriInfo*>(IdentityAt(Entry(index)));
}

bool TkxUriInfo_Shared_List::FindKey(const TkxUriInfo* record, int32_t& index) const {
  const auto key = reinterpret_cast<uintptr_t>(record);
  return Bisect(
      Count(), [&](int32_t i) { return CompareIdentity(IdentityAt(Entry(i)), key); }, index);
}

// Unlike FindKey, this does not rely on the sort order, so it also finds a record in a list that
// is not sorted.
int32_t TkxUriInfo_Shared_List::IndexOfKey(const TkxUriInfo* record) const {
  const auto key = reinterpret_cast<uintptr_t>(record);
  for (int32_t i = 0; i < Count(); ++i) {
    if (IdentityAt(Entry(i)) == key) return i;
  }
  return -1;
}

int TkxUriInfo_Shared_List::CompareEntries(const void* a, const void* b) const {
  return CompareIdentity(IdentityAt(a), IdentityAt(b));
}

TkxUriInfo_DoneToBy_List::TkxUriInfo_DoneToBy_List() : TkxUriInfo_Shared_List(sizeof(DoneToByEntry)) {
  SetSorted(true);
}

uint16_t TkxUriInfo_DoneToBy_List::CountAt(int32_t index) const {
  uint16_t count;
  std::memcpy(&count, Entry(index) + kCountOffset, sizeof count);
  return count;
}

void TkxUriInfo_DoneToBy_List::SetCountAt(int32_t index, uint16_t count) {
  std::memcpy(Entry(index) + kCountOffset, &count, sizeof count);
}

// The 32-bit count is clamped into 16 bits on both paths. An entry holding 65,530 plus a count of
// 10 becomes 65,535, and a new record added with a count of 70,000 is stored as 65,535.
void TkxUriInfo_DoneToBy_List::AddCount(TkxUriInfo* record, uint32_t count) {
  int32_t index;
  if (FindKey(record, index)) {
    SetCountAt(index, SaturatingAdd16(CountAt(index), count));
    return;
  }
  const DoneToByEntry entry{record, SaturatingAdd16(0, count)};
  Insert(index, &entry);
}

// Overwrites an existing count instead of adding to it, so reading the same entry twice leaves one
// entry with the last count.
void TkxUriInfo_DoneToBy_List::Put(TkxUriInfo* record, uint16_t count) {
  int32_t index;
  if (FindKey(record, index)) {
    SetCountAt(index, count);
    return;
  }
  const DoneToByEntry entry{record, count};
  Insert(index, &entry);
}

TkxUriInfo_Core_List::TkxUriInfo_Core_List() : TkxUriInfo_Shared_List(sizeof(TkxUriInfo*)) {
  SetSorted(true);
}

// On a duplicate the list is left untouched.
bool TkxUriInfo_Core_List::AddUnique(TkxUriInfo* record) {
  int32_t index;
  if (FindKey(record, index)) return false;
  Insert(index, &record);
  return true;
}

}  // namespace velmora
