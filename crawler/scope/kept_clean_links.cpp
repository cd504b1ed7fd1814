#include "crawler/scope/kept_clean_links.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/ascii_text.h"
#include "foundation/text_hash.h"
#include "sitedata/uri_address.h"

namespace velmora {

namespace {

// Kept answers per thread; the table starts afresh when full. A few hundred addresses
// make up the menus and indexes of most sites.
constexpr std::size_t kKeptAnswers = 1024;

struct KeptAnswers {
  uint64_t Generation = 0;
  std::unordered_map<std::string, TkxCleanLinkData, TkxTextHash, std::equal_to<>> Answers;
  // The directory of the last page asked for: a page's references come one after another.
  std::string LastBase;
  std::string LastDirectory;
};

// The key that decides the answer for `data`, or nullopt when more does (a fragment or
// a query alone, which go with the whole page address; a page address with a query or a
// fragment, whose directory is not plain).
std::optional<std::string> KeyOf(const TkxCleanLinkData& data, const TkxWebSiteLinksFetcher_Options& options,
                                 KeptAnswers& kept) {
  std::string_view text = data.Address;
  if (options.CutoutLinksPageRelativePartInternal && options.CutoutLinksPageRelativePartExternal) {
    text = text.substr(0, text.find('#'));
  }
  const std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == '?') return std::nullopt;
  std::string key;
  if (StartsWithNoCase(trimmed, "http://") || StartsWithNoCase(trimmed, "https://")) {
    key.append("a\n");
  } else {
    if (FindFirstOfSet(data.Base, "?#") != std::string_view::npos) return std::nullopt;
    if (kept.LastBase != data.Base) {
      kept.LastBase = data.Base;
      kept.LastDirectory = UriGetDirectoryPart(data.Base);
    }
    key.append("r\n").append(kept.LastDirectory).append("\n").append(data.BasePath).append("\n");
  }
  key.append(text);
  return key;
}

}  // namespace

uint64_t NewCleanLinkGeneration() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

void CleanLinkKept(TkxCleanLinkData& data, const TkxWebSiteLinksFetcher_Options& options, uint64_t generation) {
  thread_local KeptAnswers kept;
  if (kept.Generation != generation) {
    kept.Answers.clear();
    kept.Generation = generation;
  }
  const std::optional<std::string> key = KeyOf(data, options, kept);
  if (!key) {
    CleanLink(data, options);
    return;
  }
  if (auto found = kept.Answers.find(*key); found != kept.Answers.end()) {
    std::string base = std::move(data.Base);
    std::string base_path = std::move(data.BasePath);
    data = found->second;
    data.Base = std::move(base);
    data.BasePath = std::move(base_path);
    return;
  }
  CleanLink(data, options);
  if (kept.Answers.size() >= kKeptAnswers) kept.Answers.clear();
  TkxCleanLinkData& stored = kept.Answers[*key];
  stored = data;
  stored.Base.clear();
  stored.BasePath.clear();
}

}  // namespace velmora
