// Link cleaning and the scope filters over real links: every href and src value of the
// Python documentation pages (Debian python3.11-doc), each cleaned against the page it
// was found on, as a crawl of the documentation would see them. Reports links per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crawler/robots/robots_txt.h"
#include "crawler/scope/link_scope.h"
#include "crawler/scope/scope_filters.h"
#include "parsing/sgml_doc_reader.h"

namespace velmora {
namespace {

constexpr const char* kDocFolder = "/usr/share/doc/python3.11/html";
constexpr const char* kRoot = "http://docs.example.org/3.11/";
constexpr std::size_t kLinkCount = 100000;

struct FoundLink {
  std::string base;
  std::string text;
};

std::vector<std::filesystem::path> PagePaths() {
  std::vector<std::filesystem::path> pages;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kDocFolder, error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".html") pages.push_back(entry.path());
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

// Up to kLinkCount links in page order (repeating the pages when they hold fewer).
const std::vector<FoundLink>& Links() {
  static const std::vector<FoundLink> links = [] {
    std::vector<FoundLink> found;
    const auto pages = PagePaths();
    for (int round = 0; round < 8 && found.size() < kLinkCount && !pages.empty(); ++round) {
      for (const auto& page : pages) {
        std::ifstream in(page, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        const std::string base = kRoot + std::filesystem::relative(page, kDocFolder).generic_string();
        TkxElementExCore element;
        TkxSgmlDocReader::InitElement(text, element);
        int32_t position = 0;
        while (found.size() < kLinkCount) {
          TkxSgmlDocReader::ReadElement(text, position, element);
          if (element.Result.ElementStart < 0) break;
          position = element.Result.Cursor;
          if (element.Kind != TkxElementKind::ekStartTag) continue;
          for (const char* name : {"href", "src"}) {
            if (auto value = TkxSgmlDocReader::GetAttributeValue(text, element.Attributes, name)) {
              found.push_back({base, std::move(*value)});
            }
          }
        }
        if (found.size() >= kLinkCount) break;
      }
    }
    return found;
  }();
  return links;
}

// The settings of a new project (the defaults of the project file) for the documentation.
TkxWebSiteLinksFetcher_Options ProjectOptions() {
  TkxWebSiteLinksFetcher_Options options;
  options.ScannerEngine = TkxScannerEngine::HttpSocket;
  options.RootAliases = {kRoot};
  options.CaseSensitivePaths = false;
  options.FixURLsWithDefPortDefined = options.FixURLsWithIncorrectWWW = true;
  options.FixURLsWithIncorrectProtocol = true;
  options.FixURLsEnsureUrlEncodingPath = options.FixURLsEnsureUrlEncodingQuery = true;
  options.CutoutLinksPageRelativePartInternal = options.CutoutLinksPageRelativePartExternal = true;
  options.CorrectLinksBackSlashInternal = options.CorrectLinksMultiSlashInternal = true;
  options.CutoutLinksPageSessionVarsPartInternal = true;
  options.CutoutLinksPageSessionVarsPartInternalVars = {"PHPSESSID", "sid", "jsessionid"};
  options.ScanDepthLevelPaths = options.ListDepthLevelPaths = -1;
  options.SearchLinksJavascript = options.SearchLinksJavascriptEx = true;
  options.ScanPathExts = {".htm", ".html", ".php", ".asp", ".aspx", ".jsp"};
  options.ListPathExts = {".htm", ".html", ".txt", ".pdf", ".css", ".js", ".png", ".gif", ".jpg"};
  SplitPathFilterEntries({"_sources", ":", ":whatsnew/", ":c-api/*", "::\\.bak$", "::(^|/)old/"},
                         options.IgnorePathsText, options.IgnorePathsPaths, options.IgnorePathsSubPaths,
                         options.IgnorePathsRegex);
  SplitPathFilterEntries({"genindex", ":_static/", "::^download"}, options.ListPathFiltersText,
                         options.ListPathFiltersPaths, options.ListPathFiltersSubPaths, options.ListPathFiltersRegex);
  options.RobotsFileObey = true;
  ApplyRobotsTxt("User-agent: *\nDisallow: /3.11/_images/\nDisallow: /3.11/*.txt\nDisallow: /3.11/search.html\n",
                 "3.11/", options);
  return options;
}

// The scope of a documentation crawl, prepared as a session prepares it.
struct DocScope {
  TkxWebSiteLinksFetcher_Options options = ProjectOptions();
  TkxLinkScope scope;
  DocScope() {
    scope.SetOptions(options);
    ExpandRootAliases(options);
    scope.BuildRobotsExpression();
  }
};

bool HaveLinks(benchmark::State& state) {
  if (!Links().empty()) return true;
  state.SkipWithError("no documentation pages (install python3.11-doc)");
  return false;
}

void BM_CleanLink(benchmark::State& state) {
  if (!HaveLinks(state)) return;
  const auto& links = Links();
  DocScope doc;
  std::size_t i = 0;
  for (auto _ : state) {
    const FoundLink& link = links[i];
    TkxCleanLinkData data;
    data.Base = link.base;
    data.Address = link.text;
    doc.scope.CleanLink(data);
    benchmark::DoNotOptimize(data.Key);
    if (++i == links.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["links"] = static_cast<double>(links.size());
}
BENCHMARK(BM_CleanLink);

void BM_FilterChecks(benchmark::State& state) {
  if (!HaveLinks(state)) return;
  const auto& links = Links();
  DocScope doc;
  TkxLinkScope& scope = doc.scope;
  std::vector<TkxCleanLinkData> cleaned(links.size());
  for (std::size_t n = 0; n < links.size(); ++n) {
    cleaned[n].Base = links[n].base;
    cleaned[n].Address = links[n].text;
    scope.CleanLink(cleaned[n]);
  }
  std::size_t i = 0;
  int64_t excluded = 0;
  for (auto _ : state) {
    const TkxCleanLinkData& data = cleaned[i];
    const bool robots = scope.IsRobotsBlocked(data);
    const bool no_output = scope.IsOutputExcluded(data) || !scope.IsWithinOutputLimits(data.RelativePart) ||
                           !scope.IsOutputAllowedByExtension(data.Address);
    const bool no_analysis = scope.IsAnalysisExcluded(data) || !scope.IsWithinAnalysisLimits(data.RelativePart) ||
                             !scope.IsAnalysisAllowedByExtension(data.Address);
    excluded += robots + no_output + no_analysis;
    if (++i == cleaned.size()) i = 0;
  }
  benchmark::DoNotOptimize(excluded);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterChecks);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
