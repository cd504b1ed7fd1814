#pragma once

// Shared helpers of the crawl session tests: a generated folder tree, the settings of a
// disk crawl over it, and a summary of the records a crawl produced.

#include <cstdint>
#include <map>
#include <string>

#include "crawler/options/crawl_options.h"
#include "crawler/scope/clean_link.h"
#include "crawler/session/links_fetcher.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "tests/crawler/minimal_settings.h"
#include "tests/support/temp_dir.h"

namespace velmora::test {

// Writes a chain of `depth` nested folders "d0/d1/..." below `dir`, with `per_folder`
// files "f<n>.txt" in the top folder and in each nested one. Returns the number of
// addresses a crawl finds: the files, the nested folders and the root itself.
inline int WriteFolderTree(const TempDir& dir, int depth, int per_folder) {
  int addresses = 1;
  std::string folder;
  for (int level = 0; level <= depth; ++level) {
    for (int file = 0; file < per_folder; ++file) {
      dir.Write(folder + "f" + std::to_string(file) + ".txt", "file " + std::to_string(file));
      ++addresses;
    }
    if (level < depth) {
      folder += "d" + std::to_string(level) + "/";
      ++addresses;
    }
  }
  return addresses;
}

inline TkxWebSiteLinksFetcher_Options DiskCrawlOptions(const std::string& folder, int connections) {
  TkxWebSiteLinksFetcher_Options options = MinimalCrawlSettings();
  options.ScannerEngine = TkxScannerEngine::Disk;
  options.PathDelimiter = "/";
  const std::string root = PrepareRootAddress(folder, TkxScannerEngine::Disk);
  options.RootAliases = {root};
  options.StartPaths = {root};
  options.MaxConnections = connections;
  options.ListDepthLevelPaths = -1;
  options.ScanDepthLevelPaths = -1;
  options.ConnectTryCount = 1;
  options.ConnectTryWait = 0;
  options.CollectWebsiteDataExAllRefs = true;
  return options;
}

struct RecordSummary {
  uint8_t code;
  uint32_t state;
  bool operator==(const RecordSummary&) const = default;
};

// Relative part -> response code and state word of every record of a list.
inline std::map<std::string, RecordSummary> Summarise(const TkxUriList& list) {
  std::map<std::string, RecordSummary> records;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TkxUriInfo* record = list.Record(i);
    records[std::string(record->GetPathRelative())] = {record->ResponseCode, record->CrawlState};
  }
  return records;
}

}  // namespace velmora::test
