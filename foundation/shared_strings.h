#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/list_virtual.h"
#include "foundation/read_write_lock.h"

namespace velmora {

class TkxSharedStringsOptmizer_Core;

// One stored string: its length and its zero-terminated buffer.
struct TkxSharedStringsOptmizer_Details {
  uint32_t Length;
  char* Buffer;
};

// The stored strings, in the order they were added.
class TkxSharedStringsOptmizer_ListDetails : public TkxListVirtual {
 public:
  explicit TkxSharedStringsOptmizer_ListDetails(TkxSharedStringsOptmizer_Core* store);
  TkxSharedStringsOptmizer_Core* Store() const { return store_; }
  const TkxSharedStringsOptmizer_Details* At(int32_t index) const;

 private:
  TkxSharedStringsOptmizer_Core* store_;
};

// Sorted 32-bit indexes into the details list, ordered by the strings they point to
// (bytes as unsigned, then the shorter first; missing strings first).
class TkxSharedStringsOptmizer_ListLookup : public TkxListVirtual {
 public:
  explicit TkxSharedStringsOptmizer_ListLookup(TkxSharedStringsOptmizer_Core* store);
  TkxSharedStringsOptmizer_Core* Store() const { return store_; }
  int CompareEntries(const void* a, const void* b) const override;
  // Bisection: the lookup index of text, or where it would be inserted.
  bool FindKey(std::string_view text, int32_t& index) const;
  // The details index stored at a lookup position.
  int32_t DetailsIndex(int32_t position) const;

 private:
  const TkxSharedStringsOptmizer_Details* DetailsOf(const void* entry) const;
  TkxSharedStringsOptmizer_Core* store_;
};

// The process's shared string store: equal texts are kept once. It does not lock
// itself; callers hold LookupLock (and DetailsLock when they walk the details) in the
// mode their operation needs: writing for Intern and Clear, reading for Find.
class TkxSharedStringsOptmizer_Core {
 public:
  TkxSharedStringsOptmizer_Core();
  TkxSharedStringsOptmizer_Core(const TkxSharedStringsOptmizer_Core&) = delete;
  TkxSharedStringsOptmizer_Core& operator=(const TkxSharedStringsOptmizer_Core&) = delete;
  ~TkxSharedStringsOptmizer_Core();

  // The stored zero-terminated copy of text, added when absent. Valid until Clear.
  const char* Intern(std::string_view text);
  // The stored copy of text, or nullptr.
  const char* Find(std::string_view text) const;
  int32_t Count() const { return details_.Count(); }
  // Releases every stored string; with release_storage also the lists' memory.
  void Clear(bool release_storage = false);

  const TkxSharedStringsOptmizer_ListLookup& Lookup() const { return lookup_; }
  const TkxSharedStringsOptmizer_ListDetails& Details() const { return details_; }
  TkxMultiReadExclusiveWrite_CounterLock LookupLock;
  TkxMultiReadExclusiveWrite_CounterLock DetailsLock;

 private:
  const char* BufferAt(int32_t lookup_position) const;

  TkxSharedStringsOptmizer_ListLookup lookup_;
  TkxSharedStringsOptmizer_ListDetails details_;
};

}  // namespace velmora
