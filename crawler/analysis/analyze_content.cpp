/*
 * Sends one page's text to the analyzer method that fits the chosen search. For scripts it can
 * also gather conversion candidates and store them on the item.
 */
#include "crawler/analysis/analyze_content.h"

#include <memory>
#include <optional>

#include "crawler/analysis/page_analyzer.h"
#include "crawler/analysis/script_candidates.h"
#include "crawler/workers/work_items.h"

namespace velmora {

void SearchPageContent(TkxPageAnalyzer& analyzer, TkxContentSearch search, std::string_view text,
                       TkxAnalyzeLinkItem& item, bool keep_script_candidates) {
  switch (search) {
    case TkxContentSearch::StyleSheet:
      analyzer.AnalyzeStyleSheet(text);
      break;
    case TkxContentSearch::Script: {
      std::optional<TkxScriptCandidates> found;
      // The candidates object is built from the text only when it is to be kept. Otherwise the
      // analyzer gets a null pointer and gathers nothing.
      if (keep_script_candidates) found.emplace(text);
      TkxScriptCandidates* convertible = found ? &*found : nullptr;
      // An external script item is read only for its module specifiers, never as a full script.
      if (item.External) {
        analyzer.AnalyzeModuleSpecifiers(text, convertible);
      } else {
        analyzer.AnalyzeScript(text, convertible);
      }
      // The candidates are moved into a shared object on the item only after the analysis has
      // filled them.
      if (found) item.ScriptCandidates = std::make_shared<TkxScriptCandidates>(std::move(*found));
      break;
    }
    case TkxContentSearch::Manifest:
      analyzer.AnalyzeManifest(text);
      break;
    case TkxContentSearch::Flash:
      analyzer.AnalyzeFlash();
      break;
    case TkxContentSearch::Html:
      // For HTML, both the element analysis and the content search run over the same text, in that
      // order.
      analyzer.AnalyzeHtml(text);
      analyzer.SearchContent(text);
      break;
  }
}

}  // namespace velmora
