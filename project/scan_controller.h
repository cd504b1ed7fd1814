#pragma once

// Runs one scan of the open project at a time: the start routine (preparation, settings
// record, previous data for resume and recrawl, the run thread), the stop routine, the
// progress callback with the command line's time limit, the scan log, and the end
// routine that takes the collected data back into the project's website data.
//
// The owner (the main window, or the command line without one) calls every member on
// its own thread, the "main thread", and calls Poll regularly while a scan runs: the end
// routine of a threaded scan runs from Poll once the run thread has ended. The progress
// and scan-log callbacks run on the session's threads and take their own locks.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "crawler/saving/saved_copy.h"
#include "crawler/session/crawl_session.h"
#include "project/project_options.h"
#include "project/project_question.h"
#include "project/project_scan_lock.h"
#include "project/scan_log.h"
#include "project/scan_preparation.h"
#include "sitedata/data_file_set.h"

namespace velmora {

class TkxLogging;
class TkxErrorReport;
class TkxThread;
class TkxSharedStringsOptmizer_Core;
class TkxlgLanguageController;

// Folders the scan job needs; each ends with "/".
struct TScanJobFolders {
  std::string ExternalTools;  // the program folder's "external-tools"
  std::string DataRootTemp;   // the data root's "temp"
  std::string LogsMisc;       // the data root's "logs/misc"
};

// The window's options that steer the end of a scan.
struct TScanWindowOptions {
  bool CalcUrlImportance_Noself = true;     // `ALI_Options_CalcUrlImportance_Noself`
  bool CalcUrlImportance_Reduce = true;     // `ALI_Options_CalcUrlImportance_Reduce`
  bool Auto_Calc_Data_Summary_Ext = false;  // `ALI_Options_Auto_Calc_Data_Summary_Ext`
  bool ToolGoogleEnablePageRank = false;    // "Enable usage of PageRank checking functionality"
};

// The window's parts that follow a scan. Every member may be empty; all run on the
// main thread.
struct TScanControllerEvents {
  std::function<void(bool busy)> BusyCursor;
  // Refresh the enabled state of the actions.
  std::function<void()> ActionsChanged;
  // The run has ended and the session's data is about to be taken back: the progress
  // timer stops and the display shows the data being crunched.
  std::function<void()> EndStarting;
  // The end routine has run and the program is not hidden: beep, open the data pages.
  std::function<void()> ScanFinishedShown;
};

class TScanController {
 public:
  TScanController(TProjectOptions& options, WebsiteData& data, TProjectQuestions& questions,
                  TkxlgLanguageController& language, TkxLogging* log, TScanJobFolders folders);
  // Stops a running scan and waits for it.
  ~TScanController();
  TScanController(const TScanController&) = delete;
  TScanController& operator=(const TScanController&) = delete;

  // `btnScanStartClick`. True when a session was created and started; false when the
  // preparation was cancelled or the root is empty or "/" (the state is idle again).
  // With MaxConnections 0 the whole scan runs in this call.
  bool Start();
  // The stop routine: asks a started crawl to stop. Any thread.
  void Stop();
  // Main thread, while a scan runs: runs the end routine once the run thread has ended,
  // and applies the time limit between progress reports.
  void Poll();
  // Main thread: waits up to `limit` for the run thread to end, so the end routine can
  // follow the scan at once instead of after a full polling step.
  void WaitForRunEnd(std::chrono::milliseconds limit);

  // The preparation over the project options. `scan_starting` adds the checks of a
  // starting scan. The project file runs it (without them) when a project is opened.
  bool Prepare(bool scan_starting, TkxWebSiteLinksFetcher_Options& record);

  bool ScanRunning() const { return scan_running_.load(); }
  bool StopRequested() const { return stop_requested_.load(); }
  bool CrawlStarted() const { return crawl_started_.load(); }
  // The window's copy of the session's counters.
  TkxFetchProgressCounters Counters() const;
  // The counters come from the running session (it has reported since the start).
  bool SessionReporting() const;
  // Milliseconds since the scan started; after its end, the duration of the last scan.
  int64_t ElapsedMs() const;
  // The scan log of the current or last scan; empty when none was written.
  std::string ScanLogPath() const { return scan_log_path_; }
  // The files the last scan wrote for the saved copy, and how many could not be written.
  TkxSaveTally SaveTally() const { return save_tally_; }
  // The same while the scan runs, then the last scan's.
  TkxSaveTally LiveSaveTally();
  // What the current or last scan fetched (null before the first scan).
  std::shared_ptr<const TkxFetchJournal> FetchJournal() const { return fetch_journal_; }

  // Whole seconds the scan may run (the command line's "stop" switch); 0 = no limit.
  // Cleared when it stops a scan.
  std::atomic<int32_t> TimeLimitSeconds{0};
  // The program runs without windows (command line "hide").
  bool Hidden = false;
  TScanWindowOptions WindowOptions;
  TScanControllerEvents Events;
  // Where the crawl steps' exceptions go (logged; shown when raised on this thread);
  // null: they are only logged.
  TkxErrorReport* ErrorReport = nullptr;
  // The process's string store, emptied when the session takes over; may be null.
  TkxSharedStringsOptmizer_Core* SharedStrings = nullptr;
  // The window's online validation services (may be null). A scan switches both off
  // when it starts: no scan sends pages to them.
  TkxValidationGate* HtmlValidator = nullptr;
  TkxValidationGate* CssValidator = nullptr;

 private:
  // The steps of Start.
  void ResetRunState();
  void FreshRecord();
  bool LockProjectForScan();
  void HandRecordToSession();
  void RunSession();
  void EndRoutine();
  // Temporary files of interrupted earlier runs beside the project, in its data folder
  // and in its save folder.
  void RemoveLeftovers();
  // The data folder's "originals" folder (made when missing) when files are saved.
  std::string OriginalsFolder() const;
  void OnProgress(const TkxFetchProgressCounters& counters);
  void ApplyTimeLimit();
  void OpenScanLog();
  void CleanSpellCheckDictionaries();
  void TakeSessionData();
  void ActionsChanged();

  TProjectOptions& options_;
  WebsiteData& data_;
  TProjectQuestions& questions_;
  TkxlgLanguageController& language_;
  TkxLogging* log_;
  TScanJobFolders folders_;

  std::atomic<bool> scan_running_{false};
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> crawl_started_{false};
  std::atomic<bool> run_ended_{false};
  std::mutex run_end_lock_;
  std::condition_variable run_end_signal_;

  TkxWebSiteLinksFetcher_Options record_;
  std::unique_ptr<TkxCrawlSession> session_;
  std::mutex session_lock_;  // Stop (any thread) against the session's end
  std::unique_ptr<TkxThread> thread_;

  mutable std::mutex counters_lock_;
  TkxFetchProgressCounters counters_{};
  const TkxCrawlSession* reporting_session_ = nullptr;
  std::chrono::steady_clock::time_point started_{};
  std::atomic<int64_t> last_elapsed_ms_{0};

  TkxSaveTally save_tally_;
  std::shared_ptr<const TkxFetchJournal> fetch_journal_;
  TProjectScanLock scan_lock_;
  std::unique_ptr<TScanLogFile> scan_log_;
  std::string scan_log_path_;
  std::atomic<bool> scan_log_failed_{false};
};

}  // namespace velmora
