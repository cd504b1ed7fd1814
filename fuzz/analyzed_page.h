#pragma once

// A page under analysis without a crawl session, for the fuzz targets of the link
// search: the analyzer reports into a list. The settings a rule waits for are taken from
// the bits of one byte, so the fuzzer reaches every gate.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crawler/analysis/page_analyzer.h"
#include "crawler/analysis/tag_table.h"
#include "crawler/scope/scope_filters.h"
#include "crawler/workers/work_items.h"
#include "foundation/read_write_lock.h"
#include "parsing/symbol_table.h"
#include "sitedata/uri_info.h"

namespace velmora::fuzz {

class AnalyzedPage {
 public:
  // `settings` bits: 1 all tags, 2 scripts, 4 iframes as links, 8 extended script search;
  // the page's character set is UTF-8 unless bit 16 makes it windows-1252.
  explicit AnalyzedPage(uint8_t settings) : record_(nullptr, true) {
    options_.ScannerEngine = TkxScannerEngine::HttpSocket;
    options_.RootAliases = {"http://example.com/"};
    options_.ListDepthLevelPaths = -1;
    options_.ScanDepthLevelPaths = -1;
    options_.SearchLinksAllTags = (settings & 1) != 0;
    options_.SearchLinksJavascript = (settings & 2) != 0;
    options_.CrawlerConsiderIFrameAlsoAsLink = (settings & 4) != 0;
    options_.SearchLinksJavascriptEx = (settings & 8) != 0;
    PrepareScopeOptions(options_);
    record_.SetPath("http://example.com/", "dir/page.html");
    record_.CharsetCode = (settings & 16) != 0 ? 21 : 2;
    item_.Record = &record_;
    FillTagTable(tags_);
  }

  TkxPageAnalyzer Analyzer() {
    found.clear();
    return TkxPageAnalyzer({&options_, &item_, &lock_, &tags_, [this](std::string_view text, TkxRelationKind kind) {
                              found.emplace_back(kind, std::string(text));
                            }});
  }

  std::vector<std::pair<TkxRelationKind, std::string>> found;

 private:
  TkxWebSiteLinksFetcher_Options options_;
  TkxUriInfo record_;
  TkxAnalyzeLinkItem item_;
  TkxMultiReadExclusiveWrite_CounterLock lock_;
  TkxSymbolTable tags_;
};

// Every reference the analyzer hands on names something: not empty, not only blanks.
inline bool NamesSomething(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > ' ') return true;
  }
  return false;
}

}  // namespace velmora::fuzz
