/*
 * Runs the content analysis of one fetched page. The record's code, address and announced kinds
 * are copied under a read lock. The text is then decoded and the record updated under a write
 * lock. The search passes every found reference to AddFoundLink, and the found links are queued
 * even if the search throws. Internal pages are then validated online and their counts stored.
 */
#include "crawler/session/analyze_content_step.h"

#include "crawler/analysis/analyze_content.h"
#include "crawler/analysis/page_analyzer.h"
#include "crawler/fetch/content_text.h"
#include "crawler/session/links_fetcher.h"
#include "crawler/session/render_step.h"
#include "crawler/validation/validation_requests.h"
#include "foundation/code_tables.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"

namespace velmora {

namespace {

// An inclusive range of response indexes, as the record stores them. Pages inside it are searched
// normally and accept relative references.
constexpr uint8_t kFirstSearchedResponse = 14;
constexpr uint8_t kLastSearchedResponse = 28;

bool IsFlashExtension(const std::string& lower_extension) {
  return lower_extension == ".swf" || lower_extension == ".swt";
}

}  // namespace

void AnalyzePageContent(TkxWebSiteLinksFetcher& session, TkxAnalyzeLinkItem& item, TkxThread_Worker* worker) {
  const TkxWebSiteLinksFetcher_Options& s = session.Settings();
  TkxUriInfo* record = item.Record;
  TkxMultiReadExclusiveWrite_CounterLock& lock = session.RecordLock(record);
  uint8_t code;
  std::string address;
  TkxContentTextKinds announced;
  {
    // Copied out so that decoding and searching run without holding the lock.
    TkxReadLock hold(lock);
    code = record->ResponseCode;
    address.assign(record->GetFullAddress());
    announced = {record->MimeCode, record->CharsetCode};
  }
  const bool searched_code = code >= kFirstSearchedResponse && code <= kLastSearchedResponse;
  if (!searched_code && !s.CrawlErrorPaths) return;
  item.AcceptRelative = searched_code;

  const std::string extension = LowerCase(UriGetExtension(address));
  const bool flash = IsFlashExtension(extension);
  std::string decoded;
  std::string_view text;
  if (!flash) {
    // The decoder takes the extension without its dot: ".html" becomes "html".
    const std::string bare_extension = extension.empty() ? extension : extension.substr(1);
    const TkxContentTextKinds kinds = DecodeContentText(item.Content, bare_extension, announced, decoded, text);
    TkxWriteLock hold(lock);
    // A page's own declaration (<meta charset>, a byte order mark) is what its texts are
    // written in; other files keep the kinds their response announced.
    if (bare_extension.empty() || IsPageExtension(bare_extension)) {
      record->MimeCode = kinds.ContentKind;
      record->CharsetCode = kinds.CharsetKind;
    }
    // The spelling count is reset before the analyzer stores new counts; Flash files skip decoding
    // but are still reset.
    if (s.CharsTable != nullptr) record->ValidationErrorsSpelling = 0;
  } else if (s.CharsTable != nullptr) {
    TkxWriteLock hold(lock);
    record->ValidationErrorsSpelling = 0;
  }

  // Each reference the analyzer finds is passed straight to the session's AddFoundLink with this
  // item.
  TkxPageAnalyzer analyzer({&s, &item, &lock, &session.Tags(), [&](std::string_view found, TkxRelationKind kind) {
                              session.AddFoundLink(found, kind, false, item);
                            }});
  try {
    SearchPageContent(analyzer, ContentSearchOf(address, announced.ContentKind, s), text, item,
                      !s.SaveFilesPath.empty());
    RenderAnalysedPage(session, item, address);
  } catch (...) {
    // What was found before the failure is followed all the same.
    session.QueueFoundLinks(item, worker);
    throw;
  }
  session.QueueFoundLinks(item, worker);
  // Spelling errors are stored only after a search that did not throw.
  analyzer.StoreSpellingErrors();

  // Another host's files are read for their resources, not checked for the site.
  if (item.External) return;
  const TkxPageValidation validation = ValidatePageOnline(address, s);
  // The write lock is taken only when validation produced a count; a missing count leaves the
  // stored value unchanged.
  if (validation.HtmlErrors || validation.CssErrors) {
    TkxWriteLock hold(lock);
    if (validation.HtmlErrors) record->ValidationErrors = *validation.HtmlErrors;
    if (validation.CssErrors) record->ValidationErrorsCss = *validation.CssErrors;
  }
}

}  // namespace velmora
