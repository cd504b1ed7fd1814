/*
 * Runs the page analyzer on one text without a crawl session. AnalyzedPage owns the settings, a
 * record for the page's address, the work item and lock the analyzer needs, and a tag table. It
 * collects each reference the analyzer reports into `found`, and also into `guessed` while the
 * item's Guessing flag is set. Each Html, Script, StyleSheet or Manifest call clears `found`,
 * builds a new analyzer from a prepared copy of `options` and returns the list, so a test may
 * change `options` between calls.
 */
#pragma once

// A page under analysis without a crawl session: the analyzer reports into a list.

#include <string>
#include <utility>
#include <vector>

#include "crawler/analysis/page_analyzer.h"
#include "crawler/analysis/tag_table.h"
#include "crawler/scope/scope_filters.h"
#include "crawler/workers/work_items.h"
#include "foundation/read_write_lock.h"
#include "parsing/symbol_table.h"
#include "sitedata/uri_info.h"
#include "tests/crawler/minimal_settings.h"

namespace velmora::test {

using FoundReference = std::pair<TkxRelationKind, std::string>;

inline FoundReference LinkRef(std::string text) {
  return {TkxRelationKind::Link, std::move(text)};
}
inline FoundReference SourceRef(std::string text) {
  return {TkxRelationKind::Source, std::move(text)};
}
inline FoundReference RedirectRef(std::string text) {
  return {TkxRelationKind::Redirect, std::move(text)};
}

class AnalyzedPage {
 public:
  explicit AnalyzedPage(std::string relative = "dir/page.html") : record(nullptr, true) {
    options.ScannerEngine = TkxScannerEngine::HttpSocket;
    options.RootAliases = {"http://example.com/"};
    options.ListDepthLevelPaths = -1;
    options.ScanDepthLevelPaths = -1;
    record.SetPath("http://example.com/", relative);
    record.CharsetCode = 2;  // UTF-8
    item.Record = &record;
    FillTagTable(tags);
  }

  // A fresh analyzer over the current settings (prepared on each call).
  TkxPageAnalyzer Analyzer() {
    // Only the copy is prepared, so `options` stays as the test wrote it; the analyzer holds
    // pointers to prepared, item, lock and tags, so it must not outlive this object, and each call
    // overwrites prepared.
    prepared = options;
    PrepareScopeOptions(prepared);
    return TkxPageAnalyzer({&prepared, &item, &lock, &tags, [this](std::string_view text, TkxRelationKind kind) {
                              found.emplace_back(kind, std::string(text));
                              // Guessing is read at the moment of each report, so a text lands in
                              // `guessed` only if the analyzer set the flag around that report.
                              if (item.Guessing) guessed.emplace_back(text);
                            }});
  }
  std::vector<FoundReference> Html(std::string_view text) {
    found.clear();
    guessed.clear();
    TkxPageAnalyzer analyzer = Analyzer();
    analyzer.AnalyzeHtml(text);
    analyzer.StoreSpellingErrors();
    return found;
  }
  std::vector<FoundReference> Script(std::string_view text) {
    found.clear();
    guessed.clear();
    Analyzer().AnalyzeScript(text);
    return found;
  }
  // Unlike Html and Script, this and Manifest leave `guessed` as the previous call left it.
  std::vector<FoundReference> StyleSheet(std::string_view text) {
    found.clear();
    Analyzer().AnalyzeStyleSheet(text);
    return found;
  }
  std::vector<FoundReference> Manifest(std::string_view text) {
    found.clear();
    Analyzer().AnalyzeManifest(text);
    return found;
  }

  TkxWebSiteLinksFetcher_Options options = MinimalCrawlSettings();
  TkxWebSiteLinksFetcher_Options prepared = MinimalCrawlSettings();
  TkxUriInfo record;
  TkxAnalyzeLinkItem item;
  TkxMultiReadExclusiveWrite_CounterLock lock;
  TkxSymbolTable tags;
  std::vector<FoundReference> found;
  std::vector<std::string> guessed;  // the texts of `found` reported as guesses
};

}  // namespace velmora::test
