// Page analysis over the Python documentation pages (Debian python3.11-doc): each page
// is decoded into text and analysed as a crawl with every link search switched on would
// analyse it (HTML, forms, style and script blocks with the extended script search), on
// one thread. Reports pages per second and the bytes of HTML read.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crawler/analysis/page_analyzer.h"
#include "crawler/analysis/tag_table.h"
#include "crawler/fetch/content_text.h"
#include "crawler/scope/scope_filters.h"
#include "crawler/workers/work_items.h"
#include "foundation/read_write_lock.h"
#include "parsing/symbol_table.h"
#include "sitedata/uri_info.h"

namespace velmora {
namespace {

// The iterator overload that takes an error_code ends the walk without throwing when this folder
// is missing, so Pages() then returns an empty list and the benchmark is skipped.
constexpr const char* kDocFolder = "/usr/share/doc/python3.11/html";
// Each record's path is joined to this root, and the options give the same address as the only
// root alias.
constexpr const char* kRoot = "http://docs.example.org/3.11/";

struct Page {
  std::string relative;
  std::string content;
};

// Reads the corpus once, on the first call, into a function-local static, so file reading stays
// outside the timed loop on every later run.
const std::vector<Page>& Pages() {
  static const std::vector<Page> pages = [] {
    std::vector<Page> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kDocFolder, error)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".html") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream content;
      content << in.rdbuf();
      found.push_back({std::filesystem::relative(entry.path(), kDocFolder).generic_string(), content.str()});
    }
    // Directory iteration order is unspecified; sorting by relative path gives the same page order
    // on every run.
    std::sort(found.begin(), found.end(), [](const Page& a, const Page& b) { return a.relative < b.relative; });
    return found;
  }();
  return pages;
}

void BM_AnalyzePages(benchmark::State& state) {
  const std::vector<Page>& pages = Pages();
  if (pages.empty()) {
    state.SkipWithError("python3.11-doc is not installed");
    return;
  }
  TkxWebSiteLinksFetcher_Options options;
  options.ScannerEngine = TkxScannerEngine::HttpSocket;
  options.RootAliases = {kRoot};
  options.SearchLinksAllTags = true;
  options.SearchLinksFormTags = true;
  options.SearchLinksJavascript = true;
  options.SearchLinksJavascriptEx = true;
  options.StoreContentTitles = true;
  options.StoreContentDescs = true;
  PrepareScopeOptions(options);
  TkxSymbolTable tags;
  FillTagTable(tags);
  TkxMultiReadExclusiveWrite_CounterLock lock;
  std::string text;
  int64_t references = 0;
  int64_t analysed = 0;
  int64_t bytes = 0;
  // Cycles through the pages in turn: with 3 pages the iterations analyse pages 0, 1, 2, 0, 1 and
  // so on, one page per iteration.
  std::size_t next = 0;
  for (auto _ : state) {
    const Page& page = pages[next];
    next = (next + 1) % pages.size();
    // A fresh record, item and analyzer for each page keep anything one page sets out of the next
    // page's analysis.
    TkxUriInfo record(nullptr, true);
    record.SetPath(kRoot, page.relative);
    TkxAnalyzeLinkItem item;
    item.Record = &record;
    // The text buffer is reused across iterations, and the charset kind found while decoding goes
    // into the record before the analysis reads it.
    const TkxContentTextKinds kinds = DecodeContentText(page.content, "html", {0, 0}, text);
    record.CharsetCode = kinds.CharsetKind;
    // The callback only counts each reference reported; nothing found is stored.
    TkxPageAnalyzer analyzer({&options, &item, &lock, &tags, [&](std::string_view, TkxRelationKind) { ++references; }});
    analyzer.AnalyzeHtml(text);
    analyzer.SearchContent(text);
    ++analysed;
    bytes += static_cast<int64_t>(page.content.size());
  }
  state.SetItemsProcessed(analysed);
  state.SetBytesProcessed(bytes);
  // The floor of 1 avoids a division by zero when no iteration ran: 0 references over 0 pages
  // reports 0.
  state.counters["refs_per_page"] =
      static_cast<double>(references) / static_cast<double>(std::max<int64_t>(analysed, 1));
}
BENCHMARK(BM_AnalyzePages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
