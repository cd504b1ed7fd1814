// Creation, destruction, progress counters, stop, scan log and exception reports.

#include <mutex>

#include "crawler/fetch/cookie_store.h"
#include "crawler/render/page_renderer.h"
#include "crawler/saving/saved_copy.h"
#include "crawler/session/links_fetcher.h"
#include "crawler/validation/validation_gate.h"
#include "sitedata/uri_container_box.h"
#include "sitedata/uri_list.h"

namespace velmora {

namespace {

// Pools start small; SetOptions sizes them by the number of connections.
constexpr int32_t kInitialBuckets = 17;

}  // namespace

TkxWebSiteLinksFetcher::TkxWebSiteLinksFetcher()
    : scan_data_(std::make_unique<TkxUriScanDataController>(kInitialBuckets)),
      analyze_items_(std::make_unique<TkxAnalyzeLinkController>(kInitialBuckets)),
      init_items_(std::make_unique<TkxUriInitLinkController>(kInitialBuckets)),
      links_map_(std::make_unique<TkxLinksMapBufferController>(kInitialBuckets, links_signal_)),
      box_(std::make_unique<TkxUriContainerBox>()),
      internal_list_(std::make_unique<TkxUriList>()),
      external_list_(std::make_unique<TkxUriList>()) {
  settings_.Session = this;
}

TkxWebSiteLinksFetcher::~TkxWebSiteLinksFetcher() {
  // Workers hold the session until they have lowered the active count; a session freed
  // without StartFetch having run to its end first stops them and waits for that. The
  // validation services belong to the window and are left as they are.
  StopWorkers();
  while (ActiveWorkers() > 0) driver_signal_.WaitFor(driver_signal_.Generation(), std::chrono::milliseconds(50));
  ReleaseQueuedWork();
}

void TkxWebSiteLinksFetcher::StopFetch() {
  StopWorkers();
  SetValidatorsStopped(true);
  // Renders under way end at once instead of at their page limit.
  if (renderer_) renderer_->End();
}

void TkxWebSiteLinksFetcher::AddRenderNote(TkxRenderNote note) {
  std::lock_guard<TkxCriticalSection> hold(render_notes_lock_);
  render_notes_.push_back(std::move(note));
}

std::vector<TkxRenderNote> TkxWebSiteLinksFetcher::RenderNotes() {
  std::lock_guard<TkxCriticalSection> hold(render_notes_lock_);
  return render_notes_;
}

void TkxWebSiteLinksFetcher::SetValidatorsStopped(bool stopped) {
  for (TkxValidationGate* validator : {settings_.HtmlValidator, settings_.CssValidator}) {
    if (validator != nullptr) validator->SetStopped(stopped);
  }
}

void TkxWebSiteLinksFetcher::StopWorkers() {
  {
    std::lock_guard<TkxCriticalSection> hold(limiter_.Lock);
    limiter_.Limit = -1;
  }
  signal_.Notify();
  driver_signal_.Notify();
}

TkxFetchProgressCounters TkxWebSiteLinksFetcher::Counters() {
  std::lock_guard<TkxCriticalSection> hold(counters_lock_);
  return counters_;
}

int32_t TkxWebSiteLinksFetcher::RecordedAddresses() {
  int32_t external;
  {
    TkxReadLock hold(external_list_lock_);
    external = external_list_->Count();
  }
  return InternalListCount() + external;
}

bool TkxWebSiteLinksFetcher::AdmitNewAddress() {
  std::lock_guard<TkxCriticalSection> hold(admission_lock_);
  if (settings_.MaxAddresses > 0 && RecordedAddresses() + admitted_unadded_ >= settings_.MaxAddresses) return false;
  ++admitted_unadded_;
  return true;
}

void TkxWebSiteLinksFetcher::WithdrawAdmission() {
  std::lock_guard<TkxCriticalSection> hold(admission_lock_);
  --admitted_unadded_;
}

void TkxWebSiteLinksFetcher::AddAdmittedRecord(TkxUriList& list, TkxMultiReadExclusiveWrite_CounterLock& list_lock,
                                               TkxUriInfo* record) {
  // Both counts change under the admission lock, so an admission never sees the record twice.
  std::lock_guard<TkxCriticalSection> hold(admission_lock_);
  TkxWriteLock add(list_lock);
  list.Add(record);
  --admitted_unadded_;
}

int32_t TkxWebSiteLinksFetcher::InternalListCount() {
  TkxReadLock hold(internal_list_lock_);
  return internal_list_->Count();
}

void TkxWebSiteLinksFetcher::NotifyProgress() {
  TkxFetchProgressCounters copy;
  {
    std::lock_guard<TkxCriticalSection> hold(counters_lock_);
    if (!changed_) return;
    changed_ = false;
    copy = counters_;
  }
  if (!OnProgress) return;
  try {
    OnProgress(this, copy);
  } catch (const std::exception& error) {
    ReportException(this, error);
  }
}

void TkxWebSiteLinksFetcher::ScanLog(const TkxUriInfo* record, const TkxUriInitLinkItem* item,
                                     std::string_view text) const {
  if (!settings_.OnScanLog) return;
  try {
    settings_.OnScanLog(record, item, text);
  } catch (...) {
    // A scan log that cannot be written never stops the scan.
  }
}

void TkxWebSiteLinksFetcher::ReportException(const void* sender, const std::exception& error) const {
  if (!settings_.OnException) return;
  try {
    settings_.OnException(sender, error);
  } catch (...) {
    // The report itself failing must not end the step that caught the first error.
  }
}

std::unique_ptr<TkxUriList> TkxWebSiteLinksFetcher::TakeInternalList() {
  internal_list_->SetArrivalOrder(false);  // sorted even when the scan did not finish
  auto taken = std::move(internal_list_);
  internal_list_ = std::make_unique<TkxUriList>();
  return taken;
}

std::unique_ptr<TkxUriList> TkxWebSiteLinksFetcher::TakeExternalList() {
  external_list_->SetArrivalOrder(false);
  auto taken = std::move(external_list_);
  external_list_ = std::make_unique<TkxUriList>();
  return taken;
}

TkxUriInfo* TkxWebSiteLinksFetcher::RedirectMapFind(std::string_view address) {
  TkxReadLock hold(redirect_map_lock_);
  auto found = redirect_map_.find(address);
  return found == redirect_map_.end() ? nullptr : found->second;
}

}  // namespace velmora
