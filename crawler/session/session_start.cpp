// StartFetch: preparation, re-queueing of a previous scan, seeding and the driver loops.

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "crawler/fetch/fetcher_selector.h"
#include "crawler/fetch/http_login.h"
#include "crawler/fetch/request_with_retries.h"
#include "crawler/robots/robots_txt.h"
#include "crawler/scope/clean_link.h"
#include "crawler/session/links_fetcher.h"
#include "crawler/workers/worker_thread.h"
#include "foundation/list_algorithms.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

namespace velmora {

namespace {

// The longest a worker-driver loop waits for a signal before it checks the limiter and the stacks
// again.
constexpr auto kDriverPoll = std::chrono::milliseconds(500);

int32_t ListCount(TkxUriList& list, TkxMultiReadExclusiveWrite_CounterLock& lock) {
  TkxReadLock hold(lock);
  return list.PathIndex.Count();
}

// Counts of previous-scan work that RequeuePreviousData adds to the progress counters.
struct ResumedWork {
  int32_t analysed = 0;
  int32_t references = 0;
  int32_t recrawled = 0;
};

// What the previous scan already did of the analysed internal records a resume takes
// up: counted again as done, or as content to fetch again on a refresh.
ResumedWork CountResumedWork(TkxWebSiteLinksFetcher& session, const std::vector<TkxUriInfo*>& snapshot, bool refresh) {
  // Only records that carry the internal, analysis-required and analysis-finished states, as
  // HasCrawlState tests them, count. A refresh counts their finished content as recrawled; a
  // resume counts content and references done separately.
  ResumedWork work;
  for (TkxUriInfo* record : snapshot) {
    uint32_t state;
    {
      TkxReadLock hold(session.RecordLock(record));
      state = record->CrawlState;
    }
    if (!HasCrawlState(state, kCrawlStateInternal | kCrawlStateAnalysisRequired | kCrawlStateAnalysisFinished)) {
      continue;
    }
    if (refresh) {
      if (state & kCrawlStateAnalysisContentDone) ++work.recrawled;
    } else {
      if (state & kCrawlStateAnalysisContentDone) ++work.analysed;
      if (state & kCrawlStateAnalysisReferencesDone) ++work.references;
    }
  }
  return work;
}

}  // namespace

// Runs the whole scan in a fixed order: preparation, then either re-queueing of the previous data
// or seeding, then the single-thread or worker loop, then sitemap marking, finishing and the final
// list counts.
void TkxWebSiteLinksFetcher::StartFetch(bool pump_messages) {
  ScanLog(nullptr, nullptr, "StartFetch:InitBegin");
  Prepare();
  // This is set after Prepare because ProbeRoot may have put a redirect target at the front of the
  // root aliases.
  internal_list_->RootPath = settings_.RootAliases.front();
  ScanLog(nullptr, nullptr, "StartFetch:InitDone");
  PumpMessages(pump_messages);

  const bool resume_mode = settings_.ScanRefresh || settings_.ScanResume_ErrorFix || settings_.ScanResume;
  bool had_previous = false;
  if (resume_mode) had_previous = RequeuePreviousData(pump_messages);
  // When a resume finds no previous records, the scan starts fresh from the start paths and
  // sitemaps.
  if (!resume_mode || !had_previous) SeedStartPaths();

  // A connection count of zero or less runs every unit on this thread.
  if (settings_.MaxConnections <= 0) {
    RunSingleThread(pump_messages);
  } else {
    RunWorkers(pump_messages);
  }

  // Sitemap marking waits until the scan is over, because only then do the records of the sitemap
  // addresses exist in the internal list.
  MarkSitemapRecords();
  ScanLog(nullptr, nullptr, "StartFetch:FinitBegin");
  FinishFetch();
  ScanLog(nullptr, nullptr, "StartFetch:PostFixDone");
  {
    // Both counts are taken under their list locks before counters_lock_, so no list lock is held
    // together with the counters lock.
    const int32_t internal_count = ListCount(*internal_list_, internal_list_lock_);
    const int32_t external_count = ListCount(*external_list_, external_list_lock_);
    std::lock_guard<TkxCriticalSection> hold(counters_lock_);
    counters_[kProgressInternalListedFound] = internal_count;
    counters_[kProgressExternalListedFound] = external_count;
    changed_ = true;
  }
  NotifyProgress();
}

// Each step below sees the settings the step before it changed, such as the aliases that ProbeRoot
// adds.
void TkxWebSiteLinksFetcher::Prepare() {
  // A failed step skips the ones after it; the scan goes on with the start paths.
  try {
    if (RunState() == -1) return;
    ProbeRoot();
    if (!settings_.IsDiskRoot()) ExpandRootAliases(settings_);
    ReadRobotsTxt();
    Login();
  } catch (const std::exception& error) {
    ReportException(this, error);
  }
}

// Requests the first root alias. When it redirects and FixURLsWithIncorrectRoot is set, the target
// is put first among the aliases and start paths.
void TkxWebSiteLinksFetcher::ProbeRoot() {
  if (settings_.IsDiskRoot()) return;
  TkxCleanLinkData clean;
  clean.Address = settings_.RootAliases.front();
  CleanLink(clean, settings_);
  TkxThreadCacheDataItem probe_cache(0);
  TkxWebPageContentFetcher* fetcher = probe_cache.Selector->GetFetcher(clean.Address, &settings_);
  if (fetcher == nullptr) return;
  try {
    fetcher->Reset();
    RequestWithRetries(*this, {&probe_cache.RequestWatch, &probe_cache.AttemptWatch}, settings_, *fetcher,
                       clean.Address, true);
  } catch (const std::exception& error) {
    ReportException(this, error);
  }
  // The redirect target is read even after a failed request, since the exception is only reported.
  std::string target = fetcher->RedirectTarget();
  if (target.empty() || !settings_.FixURLsWithIncorrectRoot) return;
  target = CanonicalAddress(target);
  const std::string target_root = UriGetRoot(target, true, false, false);
  const std::string root_root = UriGetRoot(settings_.RootAliases.front(), true, false, false);
  TkxStringArray& aliases = settings_.RootAliases;
  const bool root_only = UriIsSiteRoot(target);
  // A target on another root adds either the target itself, when it is a site root, or its root to
  // the aliases; a target on the same root adds an alias only when it is the site root.
  if (LowerCase(target_root) != LowerCase(root_root)) {
    aliases.insert(aliases.begin(), root_only ? target : UriGetRoot(target, true, true, true));
  } else if (root_only) {
    aliases.insert(aliases.begin(), target);
  }
  // RemoveLaterDuplicates keeps the first copy of each entry, so the inserted front entry stays in
  // place and its earlier duplicate goes.
  RemoveLaterDuplicates(aliases);
  settings_.StartPaths.insert(settings_.StartPaths.begin(), target);
  RemoveLaterDuplicates(settings_.StartPaths);
}

// Runs when any robots setting or sitemap reading is on; sitemap reading is included because the
// Sitemap lines come from robots.txt.
void TkxWebSiteLinksFetcher::ReadRobotsTxt() {
  if (!settings_.RobotsFileHitTest && !settings_.RobotsFileObey && !settings_.RobotsFileObey_CrawlDelay &&
      !settings_.ReadSitemaps) {
    return;
  }
  try {
    const TkxRobotsTxtLocations where = RobotsTxtLocations(settings_.RootAliases.front(), settings_.PathDelimiter);
    TkxThreadCacheDataItem robots_cache(0);
    TkxWebPageContentFetcher* fetcher = robots_cache.Selector->GetFetcher(where.first, &settings_);
    if (fetcher == nullptr) return;
    // Short timeouts and no redirects: the file must come from this exact location, and a slow
    // server may delay the start only briefly.
    fetcher->SetTimeOutConnect(5000);
    fetcher->SetTimeOutRead(10000);
    fetcher->SetAllowRedirects(false);
    const uint8_t ok = ResponseCodeToIndex(200);
    auto fetch = [&](const std::string& address, std::string& text) {
      fetcher->Reset();
      try {
        text = fetcher->GetTextString(address);
      } catch (const std::exception&) {
        return false;
      }
      return fetcher->GetResponseCode() == ok;
    };
    std::string text;
    std::string_view prefix;
    // When the root location fails, the site top is tried, and its rules are then applied with the
    // subdirectory prefix.
    if (!fetch(where.first, text)) {
      if (where.site_top.empty() || !fetch(where.site_top, text)) return;
      prefix = where.subdirectory_prefix;
    }
    if (text.empty()) return;
    robots_sitemaps_ = RobotsTxtSitemaps(text);
    // The disallow rules are read whether or not they are obeyed: the addresses they
    // cover are marked, so that a sitemap export never lists one. Only RobotsFileObey
    // keeps them from being requested.
    const bool obey = settings_.RobotsFileObey;
    settings_.RobotsFileObey = true;
    ApplyRobotsTxt(text, prefix, settings_);
    settings_.RobotsFileObey = obey;
    // The robots expression is rebuilt so the scope tests the rules just applied.
    scope_.BuildRobotsExpression();
  } catch (const std::exception&) {
    // robots.txt never stops a scan: it then runs without rules.
  }
}

void TkxWebSiteLinksFetcher::Login() {
  // The form is posted through the web engine; its cookies land in the session's store.
  HttpLogin(settings_);
}

// Requeues the previous scan's internal records and returns whether there were any, even when a
// stop ended the loop early.
bool TkxWebSiteLinksFetcher::RequeuePreviousData(bool pump_messages) {
  ScanLog(nullptr, nullptr, "StartFetch:RefreshBegin");
  std::vector<TkxUriInfo*> snapshot;
  {
    TkxReadLock hold(internal_list_lock_);
    TkxUriList& list = *internal_list_;
    snapshot.reserve(static_cast<size_t>(list.PathIndex.Count()));
    // Records are copied while the list is locked, so the queueing below runs without the list
    // lock.
    for (int32_t i = 0; i < list.PathIndex.Count(); ++i) snapshot.push_back(list.Record(i));
  }
  {
    const int32_t external_count = ListCount(*external_list_, external_list_lock_);
    std::lock_guard<TkxCriticalSection> hold(counters_lock_);
    counters_[kProgressInternalListedFound] = static_cast<int32_t>(snapshot.size());
    counters_[kProgressExternalListedFound] = external_count;
    changed_ = true;
  }
  const TkxWebSiteLinksFetcher_Options& s = settings_;
  const bool resume = s.ScanResume || s.ScanResume_ErrorFix;
  for (TkxUriInfo* record : snapshot) {
    TkxWriteLock hold(RecordLock(record));
    // Every previous record is taken as internal before counting and queueing.
    record->CrawlState = record->CrawlState | kCrawlStateInternal;
  }
  if (resume) {
    // The counters are raised only on a resume; when a refresh is set as well, the recrawled count
    // goes to the other-analysed counter.
    const ResumedWork before = CountResumedWork(*this, snapshot, s.ScanRefresh);
    std::lock_guard<TkxCriticalSection> hold(counters_lock_);
    counters_[kProgressOtherAnalyzedContent] += before.recrawled;
    counters_[kProgressInternalAnalyzedContent] += before.analysed;
    counters_[kProgressInternalAnalyzedReferences] += before.references;
  }
  int32_t done = 0;
  for (TkxUriInfo* record : snapshot) {
    if (RunState() == -1) break;
    uint32_t state;
    uint8_t code;
    {
      TkxReadLock hold(RecordLock(record));
      state = record->CrawlState;
      code = record->ResponseCode;
    }
    // A refresh requeues every record; a resume only those that needed analysis and did not finish
    // it.
    const bool qualifies =
        s.ScanRefresh || (resume && (state & kCrawlStateAnalysisRequired) && !(state & kCrawlStateAnalysisFinished));
    if (qualifies) {
      bool queued;
      // A redirect is fetched again as a start path through InitLink; any other record is analysed
      // again from its record.
      if (ResponseIndexIsRedirect(code)) {
        TkxUriInitLinkItem* item =
            TakeInitLinkItem(std::string(record->GetFullAddress()), true, TkxRelationKind::StartPath, nullptr);
        queued = QueueInitLink(item, nullptr);
      } else {
        TkxAnalyzeLinkItem* item = TakeAnalyzeLinkItem(record, nullptr);
        item->Reanalyze = true;
        queued = QueueAnalyzeLink(item, nullptr);
      }
      // A failed queue ends the loop, and the records after it are not queued.
      if (!queued) break;
    }
    ++done;
    const int32_t every = RunState();
    // RunState is taken as the progress interval here: with 100, progress is shown at 1, 100, 200
    // and so on, and with zero or less after every record.
    if (done == 1 || every <= 0 || done % every == 0) {
      NotifyProgress();
      PumpMessages(pump_messages);
    }
  }
  ScanLog(nullptr, nullptr, "StartFetch:RefreshDone");
  return !snapshot.empty();
}

void TkxWebSiteLinksFetcher::SeedStartPaths() {
  ScanLog(nullptr, nullptr, "StartFetch:InitLinksBegin");
  ReadSitemaps();
  auto queue_all = [this](const std::vector<std::string>& addresses) {
    for (const std::string& address : addresses) {
      if (!QueueInitLink(TakeInitLinkItem(address, false, TkxRelationKind::StartPath, nullptr), nullptr)) return false;
    }
    return true;
  };
  // The stacks are taken last-in first-out: the start paths, queued last, go first.
  if (queue_all(sitemap_addresses_)) queue_all(settings_.StartPaths);
  ScanLog(nullptr, nullptr, "StartFetch:InitLinksDone");
}

// The external count is kept only when all categories are collected, and changed_ is set only when
// a count differs.
void TkxWebSiteLinksFetcher::SyncListCounters() {
  const int32_t internal_count = ListCount(*internal_list_, internal_list_lock_);
  const int32_t external_count =
      settings_.CollectWebsiteDataExAllCats ? ListCount(*external_list_, external_list_lock_) : 0;
  std::lock_guard<TkxCriticalSection> hold(counters_lock_);
  if (counters_[kProgressInternalListedFound] != internal_count) {
    counters_[kProgressInternalListedFound] = internal_count;
    changed_ = true;
  }
  if (settings_.CollectWebsiteDataExAllCats && counters_[kProgressExternalListedFound] != external_count) {
    counters_[kProgressExternalListedFound] = external_count;
    changed_ = true;
  }
}

// Ends on a stop or when StepOnce reports no more work.
void TkxWebSiteLinksFetcher::RunSingleThread(bool pump_messages) {
  while (RunState() != -1) {
    if (!StepOnce(nullptr)) break;
    SyncListCounters();
    NotifyProgress();
    PumpMessages(pump_messages);
  }
}

void TkxWebSiteLinksFetcher::RunWorkers(bool pump_messages) {
  int32_t last_swept = -1;
  for (;;) {
    // The generation is read before the state is checked, so a signal sent between the check and
    // the wait makes the wait return at once.
    const uint64_t seen = driver_signal_.Generation();
    int32_t active;
    int32_t run_state;
    {
      std::lock_guard<TkxCriticalSection> hold(limiter_.Lock);
      active = limiter_.Active;
      run_state = limiter_.Limit;
    }
    if (active == 0) {
      bool work_left;
      {
        std::lock_guard<TkxCriticalSection> hold(init_stack_lock_);
        work_left = !init_stack_.IsEmpty();
      }
      if (!work_left) {
        std::lock_guard<TkxCriticalSection> hold(analyze_stack_lock_);
        work_left = !analyze_stack_.IsEmpty();
      }
      if (work_left && run_state != -1) {
        // The last worker ended for idleness just as an item was queued: start one
        // for it instead of ending the scan with work on the stack.
        // When no worker can be made, the driver takes the unit itself.
        const WorkerPermit permit = AcquireWorker(nullptr);
        if (permit.NewWorker != nullptr) {
          permit.NewWorker->Start();
        } else {
          StepOnce(nullptr);
        }
        // The loop repeats without waiting, so the state is checked again at once.
        continue;
      }
      const int32_t size = ListCount(*internal_list_, internal_list_lock_);
      // The scan ends on a stop, when the directory search is off, or when the list has not grown
      // since the last sweep; for example, a sweep at 40 records that adds none ends the scan at
      // the next idle check.
      if (run_state == -1 || !settings_.SearchLinksEvenNoRefs || size == last_swept) break;
      ScanDirectories();
      last_swept = size;
    }
    // An OnWait handler takes the place of the signal wait.
    if (OnWait) {
      OnWait(this);
    } else {
      driver_signal_.WaitFor(seen, kDriverPoll);
    }
    SyncListCounters();
    NotifyProgress();
    PumpMessages(pump_messages);
  }
}

// Requests the directories of known paths that have no real record. For "a/b/c.html" with "/", the
// prefixes are "a/" and "a/b/".
void TkxWebSiteLinksFetcher::ScanDirectories() {
  std::vector<std::string> directories;
  std::string root;
  {
    TkxReadLock hold(internal_list_lock_);
    TkxUriList& list = *internal_list_;
    root = list.RootPath;
    const char delimiter = settings_.PathDelimiter.empty() ? '/' : settings_.PathDelimiter.front();
    for (int32_t i = 0; i < list.PathIndex.Count(); ++i) {
      const std::string_view relative = list.Record(i)->GetPathRelative();
      for (size_t at = relative.find(delimiter); at != std::string_view::npos; at = relative.find(delimiter, at + 1)) {
        directories.emplace_back(relative.substr(0, at + 1));
      }
    }
  }
  std::sort(directories.begin(), directories.end());
  directories.erase(std::unique(directories.begin(), directories.end()), directories.end());
  // Walking the sorted list backwards queues "a/" after "a/b/", so the stack hands out the shorter
  // directory first.
  for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
    TkxUriInfo* known;
    {
      TkxReadLock hold(internal_list_lock_);
      known = internal_list_->FindRecord(*it);
    }
    bool request = known == nullptr;
    if (known != nullptr) {
      TkxReadLock hold(RecordLock(known));
      // A known directory is requested only when its response index is the virtual one.
      request = known->ResponseCode == kResponseIndexVirtual;
    }
    if (!request) continue;
    TkxUriInitLinkItem* item = TakeInitLinkItem(root + *it, known != nullptr, TkxRelationKind::StartPath, nullptr);
    if (!QueueInitLink(item, nullptr)) break;
  }
}

}  // namespace velmora
