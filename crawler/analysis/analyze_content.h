#pragma once

// The search of one page's decoded text: the search that fits its kind runs
// (content_search.h: style sheet, script, manifest, Flash movie, else HTML and the content
// search) and the analyzer reports every reference it finds. Of another host's script
// only the module specifiers are read.

#include <string_view>

#include "crawler/analysis/content_search.h"

namespace velmora {

class TkxPageAnalyzer;
struct TkxAnalyzeLinkItem;

// With `keep_script_candidates` (a copy is saved) a script file's strings for its
// conversion go to the item's ScriptCandidates.
void SearchPageContent(TkxPageAnalyzer& analyzer, TkxContentSearch search, std::string_view text,
                       TkxAnalyzeLinkItem& item, bool keep_script_candidates);

}  // namespace velmora
