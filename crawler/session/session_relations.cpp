// Relations between records, the settling of a referring page after each of its
// references went through InitLink, and the completion of an analysed page.

#include <mutex>

#include "crawler/saving/saved_copy.h"
#include "crawler/session/links_fetcher.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_relation_record.h"

namespace velmora {

// Records a relation only for Link, Source and Redirect items; any other kind, such as a start
// path, and an item without a referrer or target records nothing, and so does an item whose
// Repeats is zero or less.
void TkxWebSiteLinksFetcher::RecordLinkRelation(TkxUriInitLinkItem& item, TkxUriInfo* target,
                                                const TkxCleanLinkData& clean) {
  if (item.Referrer == nullptr || target == nullptr) return;
  UriReferenceKind kind;
  switch (item.Kind) {
    case TkxRelationKind::Link:
      kind = UriReferenceKind::Link;
      break;
    case TkxRelationKind::Source:
      kind = UriReferenceKind::Source;
      break;
    case TkxRelationKind::Redirect:
      kind = UriReferenceKind::Redirect;
      break;
    default:
      return;
  }
  // Internal wins over the other flags, and External or Other both give the External class; Other
  // is chosen only when none of the three is set. For example, Internal false with Other true
  // gives External.
  const UriTargetClass target_class =
      clean.Internal ? UriTargetClass::Internal
                     : (clean.External || clean.Other ? UriTargetClass::External : UriTargetClass::Other);
  // One hold of each record for all the repeats: a popular page's lock is wanted by
  // every worker that meets a link to it.
  if (item.Repeats > 0) {
    RecordUriRelation(item.Referrer, target, kind, target_class, settings_.CollectWebsiteDataExAllRefs, &record_locks_,
                      static_cast<uint32_t>(item.Repeats));
  }
}

// Runs after one reference of a page went through InitLink. It takes one off the page's pending
// counter for the item's kind, never below zero, and completes the page once its references were
// all queued and every counter has settled.
void TkxWebSiteLinksFetcher::SettleReferrer(TkxUriInitLinkItem& item) {
  if (item.Referrer == nullptr) return;
  TkxUriInfo* page = item.Referrer;
  bool target_redirects = false;
  if (item.Target != nullptr) {
    // The target's code is read under its own read lock before the page's write lock is taken, so
    // this method never holds two record locks at once.
    TkxReadLock hold(RecordLock(item.Target));
    target_redirects = ResponseIndexIsRedirect(item.Target->ResponseCode);
  }
  TkxUriScanDataController::Entry* entry = scan_data_->Acquire(page);
  bool enter_redirect = false;
  bool complete = false;
  {
    TkxWriteLock hold(RecordLock(page));
    TkxUriScanData& data = entry->Payload;
    if (data.InScan) {
      int32_t* counter = data.CounterOf(item.Kind);
      if (counter != nullptr && *counter > 0) --*counter;
      // The redirect map is filled only while files are saved, and only when the page's redirect
      // counter is at zero after this decrement.
      enter_redirect =
          item.Kind == TkxRelationKind::Redirect && data.Redirects == 0 && !settings_.SaveFilesPath.empty();
    }
    // This flag is set even when the page is no longer in scan, and it later keeps CompletePage
    // from converting the saved file.
    if (target_redirects) page->CrawlState = page->CrawlState | kCrawlStateLinksToRedirect;
    complete = data.InScan && data.RefsQueued && data.AllSettled();
  }
  // The map entry is keyed by the page's full address and written under its own lock after the
  // record lock is released; emplace leaves an existing entry for that address as it was.
  if (enter_redirect && item.Target != nullptr) {
    TkxWriteLock hold(redirect_map_lock_);
    redirect_map_.emplace(std::string(page->GetFullAddress()), item.Target);
  }
  // CompletePage is called outside the record lock because it takes that lock itself.
  if (complete) CompletePage(page, entry, true);
}

// settled_by_reference is true when the last reference settled the page through SettleReferrer,
// and false when CompleteAnalyzedPage ends it; this choice decides both the link conversion and
// which state bit counts the page.
void TkxWebSiteLinksFetcher::CompletePage(TkxUriInfo* page, void* scan_entry, bool settled_by_reference) {
  auto* entry = static_cast<TkxUriScanDataController::Entry*>(scan_entry);
  bool count_references;
  bool convert_now = false;
  {
    TkxWriteLock hold(RecordLock(page));
    entry->Payload.InScan = false;
    TrimRelationLists(page);
    uint32_t state = page->CrawlState | kCrawlStateAnalysisFinished | kCrawlStateAnalysisReferencesDone;
    // Links are converted at once only when the page was settled by its references, its content is
    // saved and it links to no redirect; in every other case the saved copy parks the held content
    // instead.
    if (settled_by_reference && (state & kCrawlStateContentSaved) && !(state & kCrawlStateLinksToRedirect)) {
      state |= kCrawlStateLinksConverted;
      convert_now = true;
    }
    page->CrawlState = state;
    count_references =
        settled_by_reference ? (state & kCrawlStateAnalysisRequired) != 0 : (state & kCrawlStateInternal) != 0;
  }
  // The scan entry is released before the saved copy is worked on, so the file work runs without
  // the record lock or the entry.
  scan_data_->Release(entry);
  if (convert_now) {
    saved_copy_->ConvertSavedFile(*page);
  } else {
    saved_copy_->ParkHeldContent(*page);
  }
  if (count_references) {
    std::lock_guard<TkxCriticalSection> hold(counters_lock_);
    ++counters_[kProgressInternalAnalyzedReferences];
    changed_ = true;
  }
}

// Marks the page's content as analysed and, while the page is in scan, notes that all its
// references are queued; a page not in scan, or one whose references have all settled already, is
// completed here.
void TkxWebSiteLinksFetcher::CompleteAnalyzedPage(TkxAnalyzeLinkItem& item) {
  TkxUriInfo* page = item.Record;
  TkxUriScanDataController::Entry* entry = scan_data_->Acquire(page);
  bool complete;
  bool internal;
  {
    TkxWriteLock hold(RecordLock(page));
    page->CrawlState = page->CrawlState | kCrawlStateAnalysisContentDone;
    internal = (page->CrawlState & kCrawlStateInternal) != 0;
    TkxUriScanData& data = entry->Payload;
    if (data.InScan) data.RefsQueued = true;
    complete = !data.InScan || data.AllSettled();
  }
  {
    std::lock_guard<TkxCriticalSection> hold(counters_lock_);
    ++counters_[internal ? kProgressInternalAnalyzedContent : kProgressOtherAnalyzedContent];
    changed_ = true;
  }
  // Otherwise the last InitLink of the page's references completes it.
  if (complete) CompletePage(page, entry, false);
}

}  // namespace velmora
