#pragma once

// The list-based parts of a scan's scope: the normalisation of the filter settings and
// the checks that need nothing but the settings.

#include <string>
#include <string_view>

#include "crawler/options/crawl_options.h"

namespace velmora {

// Splits a project's exclusion list: an entry not beginning with ":" (or exactly ":") is
// a text match; "::" + expression a regular expression; ":" + path + "*" a strictly-below
// path ("*" removed); ":" + path a relative-path prefix. Empty entries are skipped.
void SplitPathFilterEntries(const TkxStringArray& entries, TkxStringArray& text, TkxStringArray& paths,
                            TkxStringArray& sub_paths, TkxStringArray& expressions);

// Normalises the scope settings in place, once before a scan: unless CaseSensitivePaths,
// text matches are lower-cased whole, limit-to paths, prefixes and strictly-below paths up
// to their first "?" or "#", and the root aliases and directory index names are lower-cased.
// An empty RootAliases gets one empty entry; for web roots every root alias and start
// path is brought into canonical form. Session variable names get their "=".
void PrepareScopeOptions(TkxWebSiteLinksFetcher_Options& options);

// "(" + the entries joined by "|" + ")", or empty without entries.
std::string JoinedExpression(const TkxStringArray& entries);
// "gs" with CaseSensitivePaths, else "gis".
std::string_view PathFilterModifiers(const TkxWebSiteLinksFetcher_Options& options);

// Within a limit-to list and depth: the relative part begins with an entry of a non-empty
// `paths`; depth -1 or below: any depth; 0: only the empty relative part; n: fewer than n
// delimiters.
bool IsWithinLimits(std::string_view relative, const TkxStringArray& paths, int depth, std::string_view delimiter);

// The exclusion lists of one filter set, as the settings hold them after preparation.
struct TkxPathExclusions {
  const TkxStringArray* text = nullptr;
  const TkxStringArray* paths = nullptr;
  const TkxStringArray* sub_paths = nullptr;
};
// Whether a text match, prefix or strictly-below path excludes the relative part. A text
// entry ":" matches a ":" that does not come after a "?".
bool IsExcludedByLists(std::string_view relative, const TkxPathExclusions& lists);

}  // namespace velmora
