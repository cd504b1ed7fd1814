/*
 * Normalises and applies the list-based scope settings. PrepareScopeOptions rewrites the settings
 * in place once, before a scan. After that, IsWithinLimits and IsExcludedByLists compare relative
 * parts with plain prefix and substring tests, so the casing of the lists has to match the
 * relative parts. SplitPathFilterEntries sorts one typed exclusion list into the four kinds these
 * checks and the joined expressions use.
 */
#include "crawler/scope/scope_filters.h"

#include <algorithm>

#include "crawler/scope/clean_link.h"
#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"

namespace velmora {

namespace {

void LowerCaseAll(TkxStringArray& entries) {
  for (auto& entry : entries) LowerCaseInPlace(entry);
}

// Paths compare without regard to case only before their query or fragment.
void LowerCaseUpToQuery(TkxStringArray& entries) {
  for (auto& entry : entries) {
    std::size_t end = FindFirstOfSet(entry, "?#");
    if (end == std::string::npos) end = entry.size();
    // Only the part before "?" or "#" is lowered: "/Dir/Page?ID=X" becomes "/dir/page?ID=X", so
    // query values keep their case.
    entry.replace(0, end, LowerCase(std::string_view(entry).substr(0, end)));
  }
}

bool StartsWithAny(std::string_view text, const TkxStringArray* entries) {
  if (entries == nullptr) return false;
  return std::any_of(entries->begin(), entries->end(),
                     [text](const std::string& entry) { return text.starts_with(entry); });
}

}  // namespace

void SplitPathFilterEntries(const TkxStringArray& entries, TkxStringArray& text, TkxStringArray& paths,
                            TkxStringArray& sub_paths, TkxStringArray& expressions) {
  for (const std::string& entry : entries) {
    if (entry.empty()) continue;
    if (entry.front() != ':' || entry == ":") {
      text.push_back(entry);
    } else if (entry.starts_with("::")) {
      expressions.push_back(entry.substr(2));
    } else if (entry.back() == '*') {
      sub_paths.push_back(entry.substr(1, entry.size() - 2));
    } else {
      paths.push_back(entry.substr(1));
    }
  }
}

void PrepareScopeOptions(TkxWebSiteLinksFetcher_Options& options) {
  if (!options.CaseSensitivePaths) {
    LowerCaseAll(options.ListPathFiltersText);
    LowerCaseAll(options.IgnorePathsText);
    for (TkxStringArray* paths :
         {&options.OutputPaths, &options.AllowPaths, &options.ListPathFiltersPaths, &options.ListPathFiltersSubPaths,
          &options.IgnorePathsPaths, &options.IgnorePathsSubPaths}) {
      LowerCaseUpToQuery(*paths);
    }
    LowerCaseAll(options.RootAliases);
    LowerCaseAll(options.DirIndexFileNames);
  }
  // Guarantees at least one alias, so RootAliases is never empty after preparation.
  if (options.RootAliases.empty()) options.RootAliases.emplace_back();
  if (!options.IsDiskRoot()) {
    for (auto& alias : options.RootAliases) {
      if (!alias.empty()) alias = CanonicalAddress(alias);
    }
    for (auto& path : options.StartPaths) {
      if (!path.empty()) path = CanonicalAddress(path);
    }
  }
  for (auto& name : options.CutoutLinksPageSessionVarsPartInternalVars) name += '=';
}

std::string JoinedExpression(const TkxStringArray& entries) {
  if (entries.empty()) return {};
  std::string joined = "(";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) joined += '|';
    joined += entries[i];
  }
  joined += ')';
  return joined;
}

std::string_view PathFilterModifiers(const TkxWebSiteLinksFetcher_Options& options) {
  return options.CaseSensitivePaths ? "gs" : "gis";
}

bool IsWithinLimits(std::string_view relative, const TkxStringArray& paths, int depth, std::string_view delimiter) {
  // Entries are plain prefixes, so the entry "/a" also admits "/ab".
  if (!paths.empty() && !StartsWithAny(relative, &paths)) return false;
  if (depth < 0) return true;
  if (depth == 0) return relative.empty();
  if (delimiter.empty()) return true;
  // With depth 2 and delimiter "/", "a/b" passes with one delimiter, while "a/b/c" fails at its
  // second. An empty delimiter turns off the depth check for positive depths.
  int count = 0;
  for (std::size_t pos = relative.find(delimiter); pos != std::string_view::npos;
       pos = relative.find(delimiter, pos + delimiter.size())) {
    if (++count >= depth) return false;
  }
  return true;
}

bool IsExcludedByLists(std::string_view relative, const TkxPathExclusions& lists) {
  if (lists.text != nullptr) {
    for (const std::string& entry : *lists.text) {
      if (entry.empty()) continue;
      if (entry == ":") {
        // find('?') is npos when there is no query, so then any colon matches; with a query, only
        // a colon before it matches.
        const std::size_t colon = relative.find(':');
        if (colon != std::string_view::npos && colon < relative.find('?')) return true;
      } else if (relative.find(entry) != std::string_view::npos) {
        return true;
      }
    }
  }
  if (StartsWithAny(relative, lists.paths)) return true;
  if (lists.sub_paths != nullptr) {
    for (const std::string& entry : *lists.sub_paths) {
      // Strictly below: the relative part must be longer than the entry, so "/a/x" is excluded by
      // "/a/" but "/a/" itself is not.
      if (relative.size() > entry.size() && relative.starts_with(entry)) return true;
    }
  }
  return false;
}

}  // namespace velmora
