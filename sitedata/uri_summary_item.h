#pragma once

// Summary rows of a directory record: how many records below it (itself included)
// share a directory flag, an extension and a response code.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct TkxUriInfo_SummaryStatsFound_Item {
  static constexpr uint8_t kFlagDirectory = 0x01;
  static constexpr uint8_t kFlagPageLike = 0x02;

  uint8_t Flags = 0;
  std::string Extension;  // with the dot, or empty
  uint8_t ResponseCodeIndex = 0;
  uint32_t Count = 0;
};

// Key of a summary row: "True" or "False" (directory or not), the extension and the
// decimal response code, for example "False.html200".
std::string SummaryKey(bool is_directory, std::string_view extension, uint8_t response_index);

// Sorted, case-sensitive string list ignoring duplicates, byte order; every entry owns
// its item.
class TkxUriInfo_Summary_List {
 public:
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const std::string& Key(int32_t index) const { return entries_[index].key; }
  TkxUriInfo_SummaryStatsFound_Item& Item(int32_t index) { return *entries_[index].item; }
  const TkxUriInfo_SummaryStatsFound_Item& Item(int32_t index) const { return *entries_[index].item; }

  // Index of `key`, or -1.
  int32_t IndexOf(std::string_view key) const;
  // The item of `key`; a new zeroed item when the key is new (`created` tells which).
  TkxUriInfo_SummaryStatsFound_Item& FindOrAdd(std::string_view key, bool* created = nullptr);
  // Frees every item.
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    std::string key;
    std::unique_ptr<TkxUriInfo_SummaryStatsFound_Item> item;
  };
  // Position of the first entry not below `key`.
  std::size_t LowerBound(std::string_view key) const;

  std::vector<Entry> entries_;
};

}  // namespace velmora
