// SetOptions: the working copy of the settings, the sizes of the work structures and
// the result lists.

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "crawler/analysis/tag_table.h"
#include "crawler/fetch/cookie_store.h"
#include "crawler/render/page_renderer.h"
#include "crawler/saving/saved_copy.h"
#include "crawler/scope/clean_link.h"
#include "crawler/session/links_fetcher.h"
#include "foundation/bucket_hash.h"
#include "foundation/date_time.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_container_box.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_tree.h"

namespace velmora {

namespace {

bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The browser asks as the scan does: its user agent and headers; it renders at most
// two pages at once (each tab's renderer is a process of its own, and a small machine
// runs the scan beside it), fewer when the scan has fewer connections.
TkxRenderSettings RenderSettingsOf(const TkxWebSiteLinksFetcher_Options& s) {
  TkxRenderSettings render;
  render.Program = s.RenderProgram;
  render.UserAgent = s.UserAgentID;
  render.Headers = s.CustomRequestHeaders;
  if (!s.RequestHeaderAcceptLanguage.empty())
    render.Headers.push_back("Accept-Language: " + s.RequestHeaderAcceptLanguage);
  render.PageLimitMs = s.RenderPageLimitMs;
  render.Tabs = std::clamp(s.MaxConnections, 1, 2);
  return render;
}

}  // namespace

void TkxWebSiteLinksFetcher::SizeWorkStructures(int32_t n) {
  if (n <= 0) {
    driver_cache_.reset();
    record_locks_.Resize(1);
  } else {
    cache_list_.SetCapacity(n);
    const auto small = static_cast<int32_t>(SmallestPrimeNotBelow(static_cast<uint32_t>(16 * n)));
    const auto large = static_cast<int32_t>(SmallestPrimeNotBelow(static_cast<uint32_t>(32 * n)));
    record_locks_.Resize(small);
    analyze_items_->Rebuild(small);
    links_map_->Rebuild(small);
    scan_data_->Rebuild(large);
    init_items_->Rebuild(large);
  }
  {
    std::lock_guard<TkxCriticalSection> hold(limiter_.Lock);
    limiter_.Limit = n < 0 ? 0 : n;
    limiter_.Active = 0;
  }
  std::lock_guard<TkxCriticalSection> hold(slots_.Lock);
  slots_.Slots.assign(static_cast<size_t>(n < 0 ? 0 : n), nullptr);
  slots_.LastUsed = 0;
}

void TkxWebSiteLinksFetcher::SetOptions(const TkxWebSiteLinksFetcher_Options& options) {
  options_ = options;
  settings_ = options;
  options_.Session = this;
  settings_.Session = this;
  TkxWebSiteLinksFetcher_Options& s = settings_;

  SizeWorkStructures(s.MaxConnections);
  FillTagTable(tags_);
  if (s.AllowCookies) {
    if (s.CookieManager == nullptr) {
      cookie_store_ = std::make_unique<TkxCookieStore>();
      s.CookieManager = cookie_store_.get();
    }
    if (s.CookieLock == nullptr) {
      cookie_lock_ = std::make_unique<TkxCriticalSection>();
      s.CookieLock = cookie_lock_.get();
    }
  }

  if (s.SearchLinksFlashSWF && !FileExists(s.ExternalFlashTool)) s.SearchLinksFlashSWF = false;
  if (s.WebsiteValidationEnable && !FileExists(s.TidyToolPath)) s.TidyToolPath.clear();

  // Folder and file names here are case sensitive: a disk root compared without regard
  // to case would be lower-cased and then name folders that do not exist.
  if (s.IsDiskRoot()) s.CaseSensitivePaths = true;
  // Filter lists, path filters and their expressions; root aliases and start paths in
  // their compared form, session variable names with their "=", index names lower-cased.
  scope_.SetOptions(s);
  renderer_.reset();
  if (s.RenderScripts && !s.IsDiskRoot()) renderer_ = std::make_unique<TkxPageRenderer>(RenderSettingsOf(s));
  if (s.RootAliases.empty()) s.RootAliases.emplace_back();
  saved_copy_ = std::make_unique<TkxSavedCopy>(
      s, scope_, [this](std::string_view address) { return RedirectMapFind(address); },
      [this](const TkxUriInfo* record) -> TkxMultiReadExclusiveWrite_CounterLock& { return RecordLock(record); });
  rescan_ = std::make_unique<TkxConditionalRescan>(
      s, s.PreviousResponses != nullptr ? *s.PreviousResponses : TkxResponseFactsTable());
  s.PreviousResponses = nullptr;  // copied: its owner may free it now
  PrepareResults();
}

void TkxWebSiteLinksFetcher::PrepareResults() {
  const TkxWebSiteLinksFetcher_Options& s = settings_;
  const bool resume_mode = s.ScanRefresh || s.ScanResume_ErrorFix || s.ScanResume;
  if (resume_mode && s.PreviousData != nullptr) {
    *box_ = *s.PreviousData;
  } else {
    box_->ImportanceScaleFactor = 0;
  }
  box_->LastScanUpdate = LocalDateTimeNow();

  struct Target {
    TkxUriList& list;
    TkxUriTree* previous;
    int compare_mode;
    int capacity;
  };
  for (Target target : {Target{*internal_list_, s.PreviousInternalTree, 1, 250000},
                        Target{*external_list_, s.PreviousExternalTree, 2, 1000}}) {
    TkxUriList& list = target.list;
    if (resume_mode && target.previous != nullptr) {
      TreeToList(*target.previous, list);
      target.previous->ReleaseOwnership(false);
    } else {
      list.PathIndex.Clear();
    }
    list.OwnsRecords = true;
    list.PathsCaseSensitive = s.CaseSensitivePaths;
    list.SharedStrings = s.StringsOptimizer;
    list.DataExRefs = s.CollectWebsiteDataExAllRefs;
    list.PathIndex.SetCapacity(std::max(list.PathIndex.Count(), target.capacity));
    list.SetCompareMode(static_cast<uint8_t>(target.compare_mode));
    list.SetSorted(true);
    list.SetArrivalOrder(true);
    list.RootPath.clear();
  }
}

}  // namespace velmora
