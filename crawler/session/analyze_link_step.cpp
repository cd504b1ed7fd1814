// AnalyzeLink: the content is obtained (a listed folder's entries are queued), saved
// when a copy is made, analysed when the page is internal or another host's resource
// that uses resources in turn, and the page is completed.

#include "crawler/analysis/content_search.h"
#include "crawler/fetch/fetcher_selector.h"
#include "crawler/fetch/request_with_retries.h"
#include "crawler/rescan/conditional_rescan.h"
#include "crawler/saving/save_step.h"
#include "crawler/session/analyze_content_step.h"
#include "crawler/session/crawl_decision.h"
#include "crawler/session/links_fetcher.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_relation_record.h"

namespace velmora {

namespace {

// The decision for the item, from its record as it stands and the settings.
TkxCrawlDecision DecisionFor(TkxWebSiteLinksFetcher& session, const TkxAnalyzeLinkItem& item) {
  const TkxWebSiteLinksFetcher_Options& s = session.Settings();
  TkxCrawlFacts facts;
  {
    TkxReadLock hold(session.RecordLock(item.Record));
    facts.CrawlState = item.Record->CrawlState;
    facts.ResponseCode = item.Record->ResponseCode;
    facts.ResourceSearch = IsResourceSearch(ContentSearchOf(item.Record->GetFullAddress(), item.Record->MimeCode, s));
  }
  facts.External = item.External;
  facts.ObeyRobots = s.RobotsFileObey;
  facts.Saved = !s.SaveFilesPath.empty();
  facts.Reanalyze = item.Reanalyze;
  facts.CrawlErrorPaths = s.CrawlErrorPaths;
  return DecideCrawlStep(facts);
}

void MarkAnalysisFinished(TkxWebSiteLinksFetcher& session, TkxUriInfo* record) {
  TkxWriteLock hold(session.RecordLock(record));
  record->CrawlState = record->CrawlState | kCrawlStateAnalysisFinished;
}

// Fetches the content unless the item holds it already (a file on disk is read again
// unless its tag says it is the one held); a listed folder's entries are queued as extra
// addresses.
void ObtainContent(TkxWebSiteLinksFetcher& session, const TkxConditionalRescan& rescan, TkxAnalyzeLinkItem& item,
                   TkxThread_Worker* worker) {
  TkxUriInfo* record = item.Record;
  const std::string address(record->GetFullAddress());
  TkxWebPageContentFetcher* fetcher =
      session.CacheItemOfCurrentThread()->Selector->GetFetcher(address, &session.Settings());
  item.Fetcher = fetcher;
  if (!item.HasContent || fetcher->RootClass() == TkxFetcherClass::DiskFamily) {
    fetcher->Reset();
    if (item.HasContent) rescan.AskAgain(address, *fetcher);
    session.WaitCrawlDelay();
    const std::string& content = fetcher->GetContent(address);
    if (item.HasContent && ResponseIndexToCode(fetcher->GetResponseCode()) == 304) return;
    item.Content.assign(content);
    item.Spill = std::move(fetcher->SpilledContent());
    item.HasContent = true;
    TkxWriteLock hold(session.RecordLock(record));
    record->ResponseCode = fetcher->GetResponseCode();
    record->MimeCode = static_cast<uint8_t>(fetcher->GetHeaderKinds() & 0xFF);
    record->CharsetCode = static_cast<uint8_t>(fetcher->GetHeaderKinds() >> 8);
    record->LanguageCode = fetcher->LanguageKind();
  }
  for (const std::string& listed : fetcher->ExtraAddresses()) {
    session.QueuePageReference(record, listed, TkxRelationKind::StartPath, worker);
  }
}

}  // namespace

void TkxWebSiteLinksFetcher::AnalyzeLink(TkxAnalyzeLinkItem& item, TkxThread_Worker* worker) {
  TkxUriInfo* record = item.Record;
  ScanLog(record, nullptr, "AnalyzeLink:Begin");
  try {
    const TkxCrawlDecision decision = DecisionFor(*this, item);
    if (decision.Step == TkxCrawlStep::FinishOnly) MarkAnalysisFinished(*this, record);
    if (decision.Step == TkxCrawlStep::Fetch) {
      ObtainContent(*this, *rescan_, item, worker);
      const bool saved = !settings_.SaveFilesPath.empty();
      const bool error_fix_only = settings_.ScanResume_ErrorFix && !settings_.ScanResume;
      // A body still in its temporary file is no page (pages come back whole): nothing to read.
      if (decision.ReadContent && !error_fix_only && !item.Spill.Active()) {
        constexpr uint32_t kAnalysed = kCrawlStateAnalysisStarted | kCrawlStateAnalysisFinished |
                                       kCrawlStateAnalysisContentDone | kCrawlStateAnalysisReferencesDone;
        bool analysed_before;
        {
          TkxReadLock hold(RecordLock(record));
          analysed_before = (record->CrawlState & kAnalysed) != 0;
        }
        if (analysed_before) ClearReferences(record, item.External, &record_locks_);
        {
          TkxWriteLock hold(RecordLock(record));
          record->CrawlState = (record->CrawlState & ~(kAnalysed | kCrawlStateMetaNoIndex | kCrawlStateMetaNoFollow)) |
                               kCrawlStateAnalysisStarted;
        }
        AnalyzePageContent(*this, item, worker);
        // Saved after the analysis, which reads the content the save takes, and before the
        // page counts as analysed: only then may its conversion start. Its saved file
        // will differ from the body, so the body is kept for the next scan's 304.
        if (saved && !item.External) rescan_->KeepOriginal(std::string(record->GetFullAddress()), item.Content);
        if (saved) SaveAnalyzedContent(*saved_copy_, item);
        CompleteAnalyzedPage(item);
      } else {
        if (saved) SaveAnalyzedContent(*saved_copy_, item);
        MarkAnalysisFinished(*this, record);
      }
      if (saved && !item.External) NoteSavedFile(*record);
    }
  } catch (const std::exception& error) {
    ReportException(worker != nullptr ? static_cast<const void*>(worker) : this, error);
  }
  ScanLog(record, nullptr, "AnalyzeLink:End");
}

}  // namespace velmora
