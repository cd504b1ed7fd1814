#pragma once

// Which records of a data file belong to the other list: the files mark them with
// l="ext" so the reader resolves them in the external indexes (or drops them where
// only internal records may appear).

#include <string_view>

#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

namespace velmora {

// The crawl-state bit that the "sizeconfirmed" element carries (content downloaded).
inline constexpr CrawlStateWord kCrawlStateContentDownloaded = 0x1;

// With a root, a record outside it (its path root does not begin with the root).
// Without one (the external list), a record that has no path root of its own: external
// records keep their whole address as the relative part, internal ones keep the site
// root, so an internal record met in the external list's file is not mistaken for an
// external one with the same ID.
inline bool RecordIsOutside(const TkxUriList& list, const TkxUriInfo& record) {
  const std::string_view root = record.GetPathRoot();
  if (list.RootPath.empty()) return root.empty();
  return !root.starts_with(list.RootPath);
}

}  // namespace velmora
