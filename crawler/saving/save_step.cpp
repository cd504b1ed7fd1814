#include "crawler/saving/save_step.h"

#include <utility>

#include "crawler/analysis/content_search.h"
#include "crawler/fetch/content_text.h"
#include "crawler/options/crawl_state.h"
#include "crawler/saving/saved_copy.h"
#include "crawler/scope/link_scope.h"
#include "crawler/workers/work_items.h"
#include "foundation/text_mode.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"

namespace velmora {

namespace {

constexpr uint8_t kCharsetUtf16 = 3;

bool HasUtf16ByteOrderMark(std::string_view content) {
  return content.size() >= 2 &&
         ((content[0] == '\xFF' && content[1] == '\xFE') || (content[0] == '\xFE' && content[1] == '\xFF'));
}

}  // namespace

void SaveAnalyzedContent(TkxSavedCopy& copy, TkxAnalyzeLinkItem& item) {
  const TkxWebSiteLinksFetcher_Options& s = copy.Settings();
  if (s.SaveFilesPath.empty() || item.Record == nullptr || !item.HasContent) return;
  TkxUriInfo& record = *item.Record;
  const TkxSavedRecordFacts facts = copy.Facts(record);
  // Content the analysis has just downloaded counts as downloaded even before the record
  // says so: only a failed or missing response leaves nothing to save. The body of an
  // error answer (a 404 page) is not the file its links ask for.
  const int code = ResponseIndexToCode(facts.ResponseCode);
  const bool downloaded = (facts.State & kCrawlStateSizeConfirmed) || (code >= 200 && code < 300);
  if (!downloaded || ResponseLeavesNoFile(facts.ResponseCode)) {
    copy.MarkNotSaved(facts.Relative);
    return;
  }
  const TkxLinkScope& scope = copy.Scope();
  const bool listed = item.Source || scope.IsOutputAllowedByExtension(facts.Relative);
  if (!listed || !scope.IsOutputAllowedByMime(facts.ContentKind)) return;

  const std::string lower_extension = LowerCase(UriGetExtension(facts.Relative));
  const bool analysable =
      !(facts.State & kCrawlStateNotAnalysed) && !((facts.State & kCrawlStateRobotsBlocked) && s.RobotsFileObey);
  // Another host's style sheet, script or manifest is read and converted like one of the
  // site's own; any other file of another host is kept as it came.
  const bool resource = IsResourceSearch(ContentSearchOf(facts.Relative, facts.ContentKind, s));
  const bool text =
      analysable && (!item.External || resource) && lower_extension != ".swf" && lower_extension != ".swt";
  const bool converted_later = item.External ? resource
                                             : resource || (scope.IsAnalysisAllowedByExtension(facts.Relative) &&
                                                            scope.IsAnalysisAllowedByMime(facts.ContentKind));

  // The content of a UTF-8 page is written as it came; a UTF-16 page is written as UTF-8.
  // A page whose links are converted next is written once, by its conversion.
  const bool re_encoded = text && (facts.Charset == kCharsetUtf16 || HasUtf16ByteOrderMark(item.Content));
  const bool held = text && converted_later;
  std::string bytes;
  if (re_encoded) {
    std::string decoded;
    const std::string bare_extension = lower_extension.empty() ? lower_extension : lower_extension.substr(1);
    DecodeContentText(item.Content, bare_extension, {facts.ContentKind, facts.Charset}, decoded);
    bytes = CodePageToUtf8(decoded);
  } else if (held) {
    bytes = std::move(item.Content);
  }
  bool saved;
  if (item.Spill.Active()) {
    saved = copy.SaveSpilledContent(facts.Relative, facts.ContentKind, item.Spill);
  } else if (held) {
    std::optional<TkxScriptCandidates> candidates;
    if (item.ScriptCandidates) candidates.emplace(std::move(*item.ScriptCandidates));
    saved = copy.SaveContentForConversion(facts.Relative, facts.ContentKind, std::move(bytes), std::move(candidates));
  } else {
    saved = copy.SaveContent(facts.Relative, facts.ContentKind, re_encoded ? bytes : item.Content);
  }
  if (!saved) return;
  TkxWriteLock hold(copy.RecordLock(&record));
  CrawlStateWord state = record.CrawlState | kCrawlStateContentSaved;
  if (!text && !converted_later) state |= kCrawlStateLinksConverted;
  record.CrawlState = state;
}

}  // namespace velmora
