// AnalyzeLink: the content is obtained (a listed folder's entries are queued), saved
// when a copy is made, analysed when the page is internal or another host's resource
// that uses resources in turn, and the page is completed.

#include "crawler/analysis/analyze_content.h"
#include "crawler/analysis/content_search.h"
#include "crawler/fetch/failure_codes.h"
#include "crawler/fetch/fetcher_selector.h"
#include "crawler/fetch/request_with_retries.h"
#include "crawler/saving/save_step.h"
#include "crawler/session/links_fetcher.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_relation_record.h"

namespace velmora {

namespace {

// Response codes after which nothing can be analysed and the page stays open for a
// later resume to retry.
bool IsRetryableFailure(uint8_t code) {
  const int value = ResponseIndexToCode(code);
  return IsTransportFailure(value) || value == kUnknownResult || value == kNoRequest;
}

}  // namespace

void TkxWebSiteLinksFetcher::AnalyzeLink(TkxAnalyzeLinkItem& item, TkxThread_Worker* worker) {
  TkxUriInfo* record = item.Record;
  ScanLog(record, nullptr, "AnalyzeLink:Begin");
  const TkxWebSiteLinksFetcher_Options& s = settings_;
  try {
    uint32_t state;
    uint8_t code;
    TkxContentSearch search;
    {
      TkxReadLock hold(RecordLock(record));
      state = record->CrawlState;
      code = record->ResponseCode;
      search = ContentSearchOf(record->GetFullAddress(), record->MimeCode, s);
    }
    const bool analysable =
        !(state & kCrawlStateNotAnalysed) && !((state & kCrawlStateRobotsBlocked) && s.RobotsFileObey);
    // Another host's style sheet, script or manifest is read for the files it uses, one
    // hop at a time; another host's page never is.
    const bool analysed_as_content = analysable && (!item.External || IsResourceSearch(search));
    const bool saved = !s.SaveFilesPath.empty();
    const int http = ResponseIndexToCode(code);
    bool finish_only = false;
    bool skip = ResponseIndexIsRedirect(code);
    if (!skip && !analysed_as_content && !saved) finish_only = true;
    if (!skip && !finish_only && !item.Reanalyze) {
      if (http >= 400 && !s.CrawlErrorPaths) {
        skip = true;
        finish_only = http < 500;
      } else if (IsRetryableFailure(code)) {
        skip = true;
      }
    }
    if (finish_only) {
      TkxWriteLock hold(RecordLock(record));
      record->CrawlState = record->CrawlState | kCrawlStateAnalysisFinished;
    }
    if (!skip && !finish_only) {
      // Obtain the content; a folder lists its entries as extra addresses.
      TkxThreadCacheDataItem* cache = CacheItemOfCurrentThread();
      cache->Busy = TkxThreadBusy::AnalyzeLink;
      cache->Record = record;
      const std::string address(record->GetFullAddress());
      TkxWebPageContentFetcher* fetcher = cache->Selector->GetFetcher(address, &s);
      item.Fetcher = fetcher;
      if (!item.HasContent || fetcher->RootClass() == TkxFetcherClass::DiskFamily) {
        fetcher->Reset();
        WaitCrawlDelay();
        cache->DownloadWatch.Start();
        std::string& content = fetcher->GetContent(address);
        cache->DownloadWatch.Elapsed();
        item.Content.assign(content);
        item.Spill = std::move(fetcher->SpilledContent());
        item.HasContent = true;
        TkxWriteLock hold(RecordLock(record));
        record->ResponseCode = fetcher->GetResponseCode();
        record->MimeCode = static_cast<uint8_t>(fetcher->GetHeaderKinds() & 0xFF);
        record->CharsetCode = static_cast<uint8_t>(fetcher->GetHeaderKinds() >> 8);
        record->LanguageCode = fetcher->LanguageKind();
      }
      for (const std::string& listed : fetcher->ExtraAddresses()) {
        QueuePageReference(record, listed, TkxRelationKind::StartPath, worker);
      }
      const bool spilled = item.Spill.Active();
      const bool error_fix_only = s.ScanResume_ErrorFix && !s.ScanResume;
      // A body too large for memory is no page (pages never leave it): nothing to read.
      if (analysed_as_content && !error_fix_only && !spilled) {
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
        if (saved && !item.External) rescan_->KeepOriginal(address, item.Content);
        if (saved) SaveAnalyzedContent(*saved_copy_, item);
        CompleteAnalyzedPage(item);
      } else {
        if (saved) SaveAnalyzedContent(*saved_copy_, item);
        TkxWriteLock hold(RecordLock(record));
        record->CrawlState = record->CrawlState | kCrawlStateAnalysisFinished;
      }
      if (saved && !item.External) NoteSavedFile(*record);
      cache->Busy = TkxThreadBusy::Idle;
      cache->Record = nullptr;
    }
  } catch (const std::exception& error) {
    ReportException(worker != nullptr ? static_cast<const void*>(worker) : this, error);
  }
  ScanLog(record, nullptr, "AnalyzeLink:End");
}

}  // namespace velmora
