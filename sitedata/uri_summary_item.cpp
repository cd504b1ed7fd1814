/*
 * Builds row keys and keeps the rows in a vector sorted by key in byte order. LowerBound uses
 * std::lower_bound on that order. IndexOf and FindOrAdd both start from it, and FindOrAdd inserts
 * at the found position, which keeps the vector sorted and each key unique.
 */
#include "sitedata/uri_summary_item.h"

#include <algorithm>

#include "sitedata/response_code.h"

namespace velmora {

std::string SummaryKey(bool is_directory, std::string_view extension, uint8_t response_index) {
  std::string key = is_directory ? "True" : "False";
  key.append(extension);
  key += ResponseIndexToText(response_index);
  return key;
}

std::size_t TkxUriInfo_Summary_List::LowerBound(std::string_view key) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry& e, std::string_view k) { return e.key < k; });
  return static_cast<std::size_t>(it - entries_.begin());
}

int32_t TkxUriInfo_Summary_List::IndexOf(std::string_view key) const {
  const std::size_t pos = LowerBound(key);
  if (pos < entries_.size() && entries_[pos].key == key) return static_cast<int32_t>(pos);
  return -1;
}

// Items are held through unique_ptr, so a reference returned earlier stays valid when a later
// insert moves or reallocates the entries.
TkxUriInfo_SummaryStatsFound_Item& TkxUriInfo_Summary_List::FindOrAdd(std::string_view key, bool* created) {
  const std::size_t pos = LowerBound(key);
  const bool found = pos < entries_.size() && entries_[pos].key == key;
  if (created != nullptr) *created = !found;
  if (found) return *entries_[pos].item;
  auto it = entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos),
                            Entry{std::string(key), std::make_unique<TkxUriInfo_SummaryStatsFound_Item>()});
  return *it->item;
}

}  // namespace velmora
