// FinishFetch: the end-of-scan steps over the two lists. Runs on the driver thread
// after every worker has ended, so the lists are no longer shared; record locks are
// still taken because the relation operations, and the conversions it shares out
// between threads, expect them.

#include <algorithm>
#include <thread>
#include <vector>

#include "crawler/fetch/failure_codes.h"
#include "crawler/render/page_renderer.h"
#include "crawler/saving/saved_copy.h"
#include "crawler/session/links_fetcher.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_relation_record.h"

namespace velmora {

namespace {

// Removes (and frees) the records of `list` that `drop` picks, unlinking their
// relations first.
template <class Predicate>
void RemoveRecords(TkxUriList& list, bool is_external, TkxReadWriteMaster& locks, TkxSavedCopy& saved, Predicate drop) {
  for (int32_t i = list.Count() - 1; i >= 0; --i) {
    TkxUriInfo* record = list.Record(i);
    if (!drop(record)) continue;
    // A saved page is converted before it goes.
    saved.ConvertIfPending(*record);
    ClearReferences(record, is_external, &locks);
    list.PathIndex.Delete(i);
    if (list.OwnsRecords) delete record;
  }
}

// A self-redirect found at the end loses its relation.
void DropSelfRedirect(TkxUriInfo* record) {
  if (record->RedirectedTotal > 0) record->RedirectedTotal = record->RedirectedTotal - 1;
  UriInfoExtension* extension = record->Extension;
  if (extension == nullptr) return;
  extension->RedirectedTo = nullptr;
  if (extension->RedirectedFrom) {
    int32_t at;
    if (extension->RedirectedFrom->FindKey(record, at)) extension->RedirectedFrom->Delete(at);
  }
}

// Applies a deduced redirect code to records carrying `bit` that redirect elsewhere.
void MarkDeducedRedirects(TkxUriList& list, TkxReadWriteMaster& locks, uint32_t bit, int code) {
  const uint8_t index = ResponseCodeToIndex(code);
  for (int32_t i = 0; i < list.Count(); ++i) {
    TkxUriInfo* record = list.Record(i);
    TkxWriteLock hold(locks.LockFor(record));
    if (!(record->CrawlState & bit) || record->Extension == nullptr) continue;
    TkxUriInfo* target = record->Extension->RedirectedTo;
    if (target == nullptr) continue;
    if (target == record) {
      DropSelfRedirect(record);
    } else {
      record->ResponseCode = index;
    }
  }
}

}  // namespace

void TkxWebSiteLinksFetcher::FinishFetch() {
  const TkxWebSiteLinksFetcher_Options& s = settings_;
  // Every page is analysed by now: the browser goes before the clean-up.
  if (renderer_) renderer_->End();
  internal_list_->SetArrivalOrder(false);
  external_list_->SetArrivalOrder(false);
  saved_copy_->WriteRedirectPages(*internal_list_);

  if (!s.StoreRefsCatOther) {
    RemoveRecords(*external_list_, true, record_locks_, *saved_copy_,
                  [](const TkxUriInfo* r) { return (r->CrawlState & kCrawlStateNonHttp) != 0; });
  }
  if (s.ApplyFiltersWebmasterOutput) {
    RemoveRecords(*internal_list_, false, record_locks_, *saved_copy_, [&s](const TkxUriInfo* r) {
      const uint32_t state = r->CrawlState;
      return (s.RobotsMetaObeyNoIndex && (state & kCrawlStateMetaNoIndex)) ||
             (s.RobotsFileObey && (state & kCrawlStateRobotsBlocked)) || (state & kCrawlStateNotOutput);
    });
  }
  if (s.RobotsLinkObeyCanonical)
    MarkDeducedRedirects(*internal_list_, record_locks_, kCrawlStateCanonicalSeen, kRedirectCanonical);
  MarkDeducedRedirects(*internal_list_, record_locks_, kCrawlStateMetaRefreshSeen, kMetaRefreshRedirect);

  if (s.DirIndexFileNamesIsDup) {
    const uint8_t ok = ResponseCodeToIndex(200);
    const uint8_t index_redirect = ResponseCodeToIndex(kRedirectIndexFileDirRoot);
    for (int32_t i = 0; i < internal_list_->Count(); ++i) {
      TkxUriInfo* record = internal_list_->Record(i);
      if (!(record->CrawlState & kCrawlStateDirIndexFile) || record->ResponseCode != ok) continue;
      const std::string_view relative = record->GetPathRelative();
      const size_t slash = relative.rfind('/');
      const std::string_view directory =
          slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash + 1);
      TkxUriInfo* directory_record = internal_list_->FindRecord(directory);
      if (directory_record == nullptr || directory_record == record || directory_record->ResponseCode != ok) continue;
      {
        TkxWriteLock hold(RecordLock(record));
        record->ResponseCode = index_redirect;
      }
      RecordUriRelation(record, directory_record, UriReferenceKind::Redirect, UriTargetClass::Internal,
                        record->Extension != nullptr, &record_locks_);
    }
  }
  // The pages whose conversion waited for the end: on every core the connections may use.
  const auto cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  saved_copy_->ConvertPendingFiles(*internal_list_, std::clamp(settings_.MaxConnections, 1, cores));
  // Other hosts' style sheets, scripts and manifests whose links wait for a redirect.
  saved_copy_->ConvertPendingFiles(*external_list_);
  internal_list_->PathIndex.SetCapacity(internal_list_->Count());
  external_list_->PathIndex.SetCapacity(external_list_->Count());
  SetValidatorsStopped(false);
  FinishRescan();
}

}  // namespace velmora
