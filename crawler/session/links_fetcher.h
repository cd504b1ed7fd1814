#pragma once

// The insides of a crawl session, for the crawler's own steps: the settings of a scan,
// the two address lists it fills, the work stacks and pools, the worker threads, and the
// driver that runs the scan from its first request to its final clean-up. Clients use
// the session through crawl_session.h.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crawler/fetch/request_with_retries.h"
#include "crawler/options/crawl_options.h"
#include "crawler/options/crawl_state.h"
#include "crawler/rescan/conditional_rescan.h"
#include "crawler/scope/link_scope.h"
#include "crawler/session/crawl_session.h"
#include "crawler/workers/crawl_delay.h"
#include "crawler/workers/fetch_journal.h"
#include "crawler/workers/init_link_stack.h"
#include "crawler/workers/thread_cache.h"
#include "crawler/workers/work_controllers.h"
#include "crawler/workers/work_items.h"
#include "crawler/workers/work_signal.h"
#include "crawler/workers/worker_host.h"
#include "foundation/critical_section.h"
#include "foundation/read_write_lock.h"
#include "foundation/stack_core.h"
#include "foundation/text_hash.h"
#include "foundation/thread_annotations.h"
#include "foundation/thread_managers.h"
#include "parsing/symbol_table.h"

namespace velmora {

class TkxThread_Worker;
class TkxSavedCopy;
class TkxUriContainerBox;
class TkxUriList;
class TkxPageRenderer;

class TkxWebSiteLinksFetcher : public TkxRequestSession, public TkxWorkerHost, public TkxCrawlSession {
 public:
  TkxWebSiteLinksFetcher();
  ~TkxWebSiteLinksFetcher() override;
  TkxWebSiteLinksFetcher(const TkxWebSiteLinksFetcher&) = delete;
  TkxWebSiteLinksFetcher& operator=(const TkxWebSiteLinksFetcher&) = delete;

  // The client's calls (crawl_session.h).
  void SetOptions(const TkxWebSiteLinksFetcher_Options& options) override;
  void StartFetch(bool pump_messages) override;
  void StopFetch() override;
  TkxUriList& InternalList() override { return *internal_list_; }
  TkxUriList& ExternalList() override { return *external_list_; }
  TkxUriContainerBox& Box() override { return *box_; }
  std::unique_ptr<TkxUriList> TakeInternalList() override;
  std::unique_ptr<TkxUriList> TakeExternalList() override;
  TkxFetchProgressCounters Counters() override;
  TkxSaveTally SaveTally() override { return saved_copy_->SaveTally(); }
  std::shared_ptr<const TkxFetchJournal> FetchJournal() const override { return fetch_journal_; }

  TkxResponseFactsTable TakeResponseFacts() override { return std::move(response_facts_); }
  const std::optional<TkxChangeReport>& ChangeReport() const override { return change_report_; }
  std::vector<TkxRenderNote> RenderNotes() override;

  // Records in the internal list right now (safe while workers append).
  int32_t InternalListCount();
  // Records of the internal and external lists together.
  int32_t RecordedAddresses();
  // MaxAddresses, held exactly while workers add at once: a new address is admitted
  // only while the recorded ones and those admitted but not yet added stay below it.
  // Each admission ends with AddAdmittedRecord or, when nothing is added, WithdrawAdmission.
  bool AdmitNewAddress();
  void WithdrawAdmission();
  // Adds `record` to `list` (guarded by `list_lock`) and ends its admission.
  void AddAdmittedRecord(TkxUriList& list, TkxMultiReadExclusiveWrite_CounterLock& list_lock, TkxUriInfo* record);
  const TkxWebSiteLinksFetcher_Options& Settings() const override { return settings_; }
  const TkxWebSiteLinksFetcher_Options& OptionsAsGiven() const { return options_; }
  // The run state: MaxConnections after SetOptions, -1 once stopped.
  int32_t RunState();
  // Workers alive right now.
  int32_t ActiveWorkers();

  // --- used by the per-address steps, the workers and the link extraction ---

  // Hands a reference found in a page to the session (see the recording steps); it
  // waits with the page's other references until QueueFoundLinks.
  void AddFoundLink(std::string_view text, TkxRelationKind kind, bool decode_entities, TkxAnalyzeLinkItem& page);
  // Queues the page's found references, each distinct one once with its repeat count.
  void QueueFoundLinks(TkxAnalyzeLinkItem& page, TkxThread_Worker* worker);
  // Counts references on their page, which completes once every counted reference has
  // been through InitLink. `count` is given the page's scan data, under the page's lock.
  template <class Count>
  void CountOnPage(TkxUriInfo* page, Count count);
  // Counts a reference on its page and queues it for InitLink.
  bool QueuePageReference(TkxUriInfo* page, std::string address, TkxRelationKind kind, TkxThread_Worker* worker);
  // Queue an item, creating a worker when allowed; false (item released) once stopped.
  bool QueueInitLink(TkxUriInitLinkItem* item, TkxThread_Worker* worker);
  // Queue a page's references as one entry, as QueueInitLink would each; nothing once stopped.
  void QueueInitLinks(std::unique_ptr<TkxPackedReferences> references, TkxThread_Worker* worker);
  bool QueueAnalyzeLink(TkxAnalyzeLinkItem* item, TkxThread_Worker* worker);
  TkxUriInitLinkItem* TakeInitLinkItem(std::string address, bool update, TkxRelationKind kind, TkxUriInfo* referrer);
  TkxAnalyzeLinkItem* TakeAnalyzeLinkItem(TkxUriInfo* record, TkxUriInfo* referrer);

  // Worker management.
  struct WorkerPermit {
    bool Allowed = false;
    TkxThread_Worker* NewWorker = nullptr;  // to be started once the item is queued
  };
  WorkerPermit AcquireWorker(TkxThread_Worker* caller);
  bool StepInitLink(TkxThread_Worker* worker);
  bool StepAnalyzeLink(TkxThread_Worker* worker);
  void WorkerStarted(TkxThread_Worker* worker) override;
  void WorkerEnded(TkxThread_Worker* worker) override;
  const TkxExceptionEvent& WorkerExceptionReport() const override { return settings_.OnException; }
  // True when no unit of work is queued or under way: then only the driver can bring
  // more, so an idle worker may end at once instead of waiting out its idle time.
  bool NothingLeftToDo() override;
  TkxWorkSignal& Signal() override { return signal_; }
  // Keeps request starts CrawlDelayConnect ms apart over the whole session.
  void WaitCrawlDelay() override { crawl_delay_.Wait(settings_.CrawlDelayConnect); }
  bool StopRequested() override { return RunState() == -1; }
  TkxHostFailures* HostFailures() override { return &host_failures_; }

  // The per-address steps.
  void InitLink(TkxUriInitLinkItem& item, TkxThread_Worker* worker);
  void AnalyzeLink(TkxAnalyzeLinkItem& item, TkxThread_Worker* worker);
  // The end of an analysed page's analysis: completes it or leaves it open until its
  // last reference has been through InitLink.
  void CompleteAnalyzedPage(TkxAnalyzeLinkItem& item);

  // The read/write lock of a record (striped by the record's identity).
  TkxMultiReadExclusiveWrite_CounterLock& RecordLock(const TkxUriInfo* record) { return record_locks_.LockFor(record); }
  // The cache item of the calling thread (created for the driver when it works alone).
  TkxThreadCacheDataItem* CacheItemOfCurrentThread();
  // The redirect map: the address of a redirecting page to the record it leads to.
  TkxUriInfo* RedirectMapFind(std::string_view address);
  // Tag names of the page analysis to their codes (crawler/analysis/tag_table.h).
  TkxSymbolTable& Tags() { return tags_; }
  // The scope of the scan: cleaning, classification and filters.
  TkxLinkScope& Scope() { return scope_; }
  // The saved copy: storage names, saving and link conversion (after SetOptions).
  TkxSavedCopy& SavedCopy() { return *saved_copy_; }
  // The browser that renders pages with their scripts; null without RenderScripts.
  TkxPageRenderer* Renderer() { return renderer_.get(); }
  void AddRenderNote(TkxRenderNote note);

  void ScanLog(const TkxUriInfo* record, const TkxUriInitLinkItem* item, std::string_view text) const;
  void ReportException(const void* sender, const std::exception& error) const;
  void NotifyProgress();

 private:
  // StartFetch phases.
  void Prepare();
  void ProbeRoot();
  void ReadRobotsTxt();
  void Login();
  // Takes the pages of the site's sitemaps (ReadSitemaps) as further start addresses,
  // and marks their records once the work is done.
  void ReadSitemaps();
  void MarkSitemapRecords();
  bool RequeuePreviousData(bool pump_messages);
  void SeedStartPaths();
  void RunSingleThread(bool pump_messages);
  void RunWorkers(bool pump_messages);
  void ScanDirectories();
  void FinishFetch();
  // Completes the response facts from the records, compares them with the previous
  // scan's and removes the files of gone addresses when the settings ask for it.
  void FinishRescan();
  // Notes the saved file of an internal record for the next scan, when it was saved.
  void NoteSavedFile(const TkxUriInfo& record);
  // Removes the saved files of the gone addresses of the change report that no answered
  // address of this scan uses, and forgets them in `final_facts`.
  void RemoveGoneFiles(TkxResponseFactsTable& final_facts);
  void StopWorkers();
  void SetValidatorsStopped(bool stopped);
  void ReleaseQueuedWork();
  void PumpMessages(bool pump_messages) {
    if (pump_messages && ProcessMessages) ProcessMessages();
  }
  // Takes one unit of work on the calling thread, in the order the settings ask for.
  bool StepOnce(TkxThread_Worker* worker) override;
  // True when more fetched pages wait for analysis than there are connections: each
  // holds its whole content, so workers then analyse before they fetch more.
  bool AnalysisBacklogged();
  void SyncListCounters();

  // SetOptions helpers.
  void SizeWorkStructures(int32_t connections);
  void PrepareResults();

  // Recording helpers.
  void RecordLinkRelation(TkxUriInitLinkItem& item, TkxUriInfo* target, const TkxCleanLinkData& clean);
  void SettleReferrer(TkxUriInitLinkItem& item);
  // Marks a page whose references are all through InitLink as finished.
  void CompletePage(TkxUriInfo* page, void* scan_entry, bool settled_by_reference);
  TkxUriInfo* InitLinkRecord(TkxUriInitLinkItem& item, TkxThread_Worker* worker);
  // The steps of InitLinkRecord after the address is classified (init_link_steps.h) and
  // claimed in the links map: request it (`clean` follows a move; `target` is none for a
  // new address), fill the record with what the response told, queue the redirect target
  // and the analysis.
  struct LinkRequest;
  LinkRequest RequestLink(const TkxUriInitLinkItem& item, TkxCleanLinkData& clean);
  void FillRecord(const TkxUriInitLinkItem& item, TkxUriInfo* target, const TkxCleanLinkData& clean, bool non_http,
                  LinkRequest& request);
  // `resource`: the redirecting address is a file a page uses, and so is its target.
  void QueueRedirect(TkxUriInfo* target, const std::string& redirect, bool resource, TkxThread_Worker* worker);
  // Guesses of the script search that answered 4xx, by key: no record holds them, and a
  // guess of one is not requested again.
  bool IsMissedGuess(const std::string& key);
  void AddMissedGuess(const TkxCleanLinkData& clean);
  // Whether `target` answered a guess with 4xx: the guess records no relation to it.
  bool MissedBy(const TkxUriInitLinkItem& item, TkxUriInfo* target);
  void QueueAnalysis(const TkxUriInitLinkItem& item, TkxUriInfo* target, bool external, const LinkRequest& request,
                     TkxThread_Worker* worker);

  TkxWebSiteLinksFetcher_Options options_;   // as given
  TkxWebSiteLinksFetcher_Options settings_;  // the working copy every step reads

  TkxCriticalSection counters_lock_;
  TkxFetchProgressCounters counters_ GUARDED_BY(counters_lock_){};
  bool changed_ GUARDED_BY(counters_lock_) = false;

  TkxThreadManagerCounterLight limiter_;
  TkxThreadManagerListLight slots_;
  TkxThreadCacheDataList cache_list_;
  std::unique_ptr<TkxThreadCacheDataItem> driver_cache_;  // MaxConnections 0, or the init phase
  TkxReadWriteMaster record_locks_{0};
  TkxWorkSignal signal_;         // idle workers: work queued, a worker ended, stop
  TkxWorkSignal links_signal_;   // workers waiting in the links map for a record
  TkxWorkSignal driver_signal_;  // the driver: a worker ended, stop

  std::unique_ptr<TkxUriScanDataController> scan_data_;
  std::unique_ptr<TkxAnalyzeLinkController> analyze_items_;
  std::unique_ptr<TkxUriInitLinkController> init_items_;
  std::unique_ptr<TkxLinksMapBufferController> links_map_;

  TkxCriticalSection init_stack_lock_;
  TkxInitLinkStack init_stack_ GUARDED_BY(init_stack_lock_);
  TkxCriticalSection analyze_stack_lock_;
  TkxStackCore analyze_stack_ GUARDED_BY(analyze_stack_lock_);
  // Units taken from the two stacks and not yet done; taken under the stack's lock.
  std::atomic<int32_t> units_in_progress_{0};

  TkxSymbolTable tags_;
  TkxMultiReadExclusiveWrite_CounterLock redirect_map_lock_;
  std::map<std::string, TkxUriInfo*, std::less<>> redirect_map_ GUARDED_BY(redirect_map_lock_);

  TkxCriticalSection missed_guesses_lock_;
  TkxTextSet missed_guesses_ GUARDED_BY(missed_guesses_lock_);

  TkxLinkScope scope_;
  std::unique_ptr<TkxSavedCopy> saved_copy_;
  // Made by SetOptions with RenderScripts; its browser starts at the first render and is
  // ended on stop and when the scan finishes.
  std::unique_ptr<TkxPageRenderer> renderer_;
  TkxCriticalSection render_notes_lock_;
  std::vector<TkxRenderNote> render_notes_ GUARDED_BY(render_notes_lock_);
  std::shared_ptr<TkxFetchJournal> fetch_journal_ = std::make_shared<TkxFetchJournal>();
  std::unique_ptr<TkxConditionalRescan> rescan_;
  TkxResponseFactsTable response_facts_;
  std::optional<TkxChangeReport> change_report_;
  // Written by the driver before any worker exists, read-only afterwards.
  std::vector<std::string> robots_sitemaps_;    // the "Sitemap:" lines of robots.txt
  std::vector<std::string> sitemap_addresses_;  // internal pages the sitemaps list
  std::vector<std::string> sitemap_keys_;       // their keys in the internal list
  // The shared cookie store and its lock when the settings bring none (AllowCookies).
  std::unique_ptr<TkxCookieStore> cookie_store_;
  std::unique_ptr<TkxCriticalSection> cookie_lock_;
  TkxCrawlDelayGate crawl_delay_;
  TkxHostFailures host_failures_;  // hosts found unreachable during this scan

  std::unique_ptr<TkxUriContainerBox> box_;
  TkxMultiReadExclusiveWrite_CounterLock internal_list_lock_;
  std::unique_ptr<TkxUriList> internal_list_;
  TkxMultiReadExclusiveWrite_CounterLock external_list_lock_;
  std::unique_ptr<TkxUriList> external_list_;
  // Taken before a list lock, never after one.
  TkxCriticalSection admission_lock_;
  int32_t admitted_unadded_ GUARDED_BY(admission_lock_) = 0;

  // Serialise folder creation and file writes of saved content (used by the saving).
  TkxCriticalSection save_folders_lock_;
  TkxCriticalSection save_files_lock_;
};

}  // namespace velmora
