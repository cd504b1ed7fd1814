/*
 * Drives one scan of the given project options and website data. Start resets the run state,
 * builds a fresh fetcher record, runs the preparation, locks the project file, clears leftovers,
 * and hands the record and previous data to a new crawl session run inline or on a lower-priority
 * thread. Session threads only touch locked counters or atomic flags, and Stop may come from any
 * thread. EndRoutine, reached from Start, Poll or the destructor, turns the session's lists back
 * into trees, keeps the last counters, tally and duration, and returns everything to idle.
 */
#include "project/scan_controller.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "crawler/validation/validation_gate.h"
#include "foundation/shared_strings.h"
#include "foundation/thread.h"
#include "project/error_report.h"
#include "project/leftover_files.h"
#include "project/program_log.h"
#include "sitedata/change_report.h"
#include "sitedata/response_facts.h"
#include "sitedata/score.h"
#include "sitedata/uri_container_box.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_tree.h"
#include "text/language_controller.h"

namespace velmora {
namespace {

// clang-format off
constexpr TkxlgMessage kLgMsgProjectScannedElsewhere{kLgFileProgram, "__MixedText__FrontMain", "ProjectScannedElsewhere", "The project \"{dynDirFilePathName}\" is being scanned by another running copy of the program. Wait for that scan to end, or stop it, before scanning again.", kLgStyleCurly};
constexpr TkxlgMessage kLgMsgScanLogNotWritten{kLgFileProgram, "__MixedText__FrontMain", "ScanLogNotWritten", "The scan log \"{dynDirFilePathName}\" could not be written.", kLgStyleCurly};
// clang-format on

bool FileExists(const std::string& path) {
  // Errors count as missing, and folders or other non-regular files are dropped as well.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

TScanController::TScanController(TProjectOptions& options, WebsiteData& data, TProjectQuestions& questions,
                                 TkxlgLanguageController& language, TkxLogging* log, TScanJobFolders folders)
    : options_(options),
      data_(data),
      questions_(questions),
      language_(language),
      log_(log),
      folders_(std::move(folders)) {}

// A threaded scan is stopped, joined and ended here, because Poll will no longer run for it.
TScanController::~TScanController() {
  if (!scan_running_.load()) return;
  Stop();
  if (thread_) thread_->WaitFor();
  EndRoutine();
}

bool TScanController::Prepare(bool scan_starting, TkxWebSiteLinksFetcher_Options& record) {
  TScanPreparationContext context;
  context.Questions = &questions_;
  context.Language = &language_;
  context.ScanStarting = scan_starting;
  context.ExternalToolsFolder = folders_.ExternalTools;
  context.DataRootTempFolder = folders_.DataRootTemp;
  context.ToolGoogleEnablePageRank = WindowOptions.ToolGoogleEnablePageRank;
  context.Environment = TScanEnvironment::FromProcess();
  context.Unattended = Hidden;
  return PrepareScanJob(options_, context, record);
}

bool TScanController::Start() {
  if (scan_running_.load()) return false;
  ResetRunState();
  FreshRecord();
  const bool prepared = Prepare(true, record_);
  CleanSpellCheckDictionaries();
  // Every failure goes through EndRoutine, which with no session takes no data but still closes
  // the scan log, releases the lock and resets the flags.
  if (!prepared || options_.RootPath.empty() || options_.RootPath == "/" || !LockProjectForScan()) {
    EndRoutine();
    return false;
  }
  // Leftovers go only once the lock is held, so no other scanner of this project is running when
  // its temporary files are removed.
  RemoveLeftovers();
  HandRecordToSession();
  RunSession();
  return true;
}

void TScanController::ResetRunState() {
  for (TkxValidationGate* validator : {HtmlValidator, CssValidator}) {
    if (validator != nullptr) validator->SetLimit(-1);
  }
  if (Events.BusyCursor) Events.BusyCursor(true);
  scan_running_ = true;
  stop_requested_ = false;
  crawl_started_ = false;
  run_ended_ = false;
  {
    std::lock_guard<std::mutex> hold(counters_lock_);
    // Zeroed counters and a null reporting session keep SessionReporting false until the new
    // session first reports.
    counters_.fill(0);
    reporting_session_ = nullptr;
  }
  started_ = std::chrono::steady_clock::now();
  last_elapsed_ms_ = 0;
}

// A fresh record: a previous scan's settings must not leak into this one.
void TScanController::FreshRecord() {
  record_ = TkxWebSiteLinksFetcher_Options();
  record_.HtmlValidator = HtmlValidator;
  record_.CssValidator = CssValidator;
  // The log and ErrorReport are captured now, so changing ErrorReport later does not reach this
  // scan; with neither, the exception goes nowhere.
  record_.OnException = [log = log_, report = ErrorReport](const void*, const std::exception& error) {
    const TkxLogSender sender{"TkxWebSiteLinksFetcher", {}, false};
    if (report != nullptr) {
      report->OwnExceptionHandler(&sender, error);
    } else if (log != nullptr) {
      log->Log(&sender, &error, std::nullopt, std::nullopt);
    }
  };
  scan_log_.reset();
  scan_log_path_.clear();
  scan_log_failed_ = false;
  // Opened after the record is reset, since it installs OnScanLog into the new record.
  if (options_.CreateScanLogFile) OpenScanLog();
  ActionsChanged();
}

// Two scans of one project would mix their copies and data files.
bool TScanController::LockProjectForScan() {
  // An empty file path, or a lock file that cannot be created, also succeeds, so the refusal
  // happens only when another holder has the lock.
  if (scan_lock_.Acquire(options_.FilePath)) return true;
  language_.SetVariable("dynDirFilePathName", options_.FilePath, true);
  const std::string text = language_.ResolvePlaceholders(kLgMsgProjectScannedElsewhere.Style,
                                                         language_.GetMessage(kLgMsgProjectScannedElsewhere));
  if (log_ != nullptr) log_->Log(nullptr, nullptr, text, std::nullopt);
  questions_.Ask(TProjectQuestionKind::Error, TProjectQuestionButtons::Ok, text);
  return false;
}

// The session takes what it needs of the previous data when it gets the record; the
// controller lets go of that data then.
void TScanController::HandRecordToSession() {
  session_ = MakeCrawlSession();
  fetch_journal_ = session_->FetchJournal();
  record_.ScanRefresh = options_.ScanRefresh;
  record_.ScanResume = options_.ScanResume;
  record_.ScanResume_ErrorFix = options_.ScanResume_ErrorFix;
  record_.PreviousData = data_.Box.get();
  record_.PreviousInternalTree = data_.Internal.get();
  record_.PreviousExternalTree = data_.External.get();
  record_.PreviousResponses = data_.Responses.get();
  record_.OriginalsPath = OriginalsFolder();
  record_.StringsOptimizer = SharedStrings;
  session_->SetOptions(record_);
  session_->OnProgress = [this](TkxCrawlSession*, const TkxFetchProgressCounters& counters) { OnProgress(counters); };
  // The previous-data pointers leave record_ before data_ is replaced, so the kept record points
  // into none of that data.
  record_.PreviousData = nullptr;
  record_.PreviousInternalTree = nullptr;
  record_.PreviousExternalTree = nullptr;
  record_.PreviousResponses = nullptr;
  data_ = WebsiteData();
  if (SharedStrings != nullptr) {
    SharedStrings->LookupLock.BeginWrite();
    SharedStrings->Clear();
    SharedStrings->LookupLock.EndWrite();
  }
}

// With connections the session runs on a thread of its own; without, right here.
void TScanController::RunSession() {
  crawl_started_ = true;
  // With MaxConnections 0, run_ended_ is never set on this path, so Poll has nothing left to
  // finish.
  if (record_.MaxConnections == 0) {
    session_->StartFetch(true);
    EndRoutine();
    return;
  }
  thread_ = std::make_unique<TkxThread>();
  thread_->SetPriority(TkxThreadPriority::Lower);
  // The raw session pointer stays valid because EndRoutine frees the session only after Poll or
  // the destructor has joined this thread.
  thread_->WorkProcedure = [session = session_.get()](TkxThread*) { session->StartFetch(false); };
  // run_ended_ is set under run_end_lock_ before notifying, so WaitForRunEnd cannot test its
  // predicate between the store and the wakeup and miss it.
  thread_->OnTerminate = [this](TkxThread*) {
    {
      std::lock_guard hold(run_end_lock_);
      run_ended_ = true;
    }
    run_end_signal_.notify_all();
  };
  thread_->OnException = [log = log_](TkxThread*, const std::exception& error) {
    if (log != nullptr) log->Log(nullptr, &error, "TScanController run thread", std::nullopt);
  };
  thread_->Start();
}

std::string TScanController::OriginalsFolder() const {
  if (options_.SaveFilesPath.empty() || options_.DataFolder.empty()) return {};
  const std::filesystem::path folder = std::filesystem::path(options_.DataFolder) / "originals";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Without the folder the pages' bodies are not kept, and a rescan asks for them whole.
  return error ? std::string() : folder.string();
}

void TScanController::RemoveLeftovers() {
  // The shared temporary folder (the fallback save folder) is not this project's own.
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path shared = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  std::error_code error;
  // The save folder counts as the project's own unless it is the temporary folder; a failed
  // comparison, such as with a missing path, also counts as own.
  const bool own_save_folder = !std::filesystem::equivalent(options_.SaveFilesPath, shared, error) || error;
  const int removed = RemoveLeftoverTemporaryFiles(options_.FilePath, options_.DataFolder,
                                                   own_save_folder ? options_.SaveFilesPath : std::string());
  if (removed > 0 && log_ != nullptr) {
    log_->Log(nullptr, nullptr, "Removed " + std::to_string(removed) + " temporary files of interrupted earlier runs",
              std::nullopt);
  }
}

void TScanController::Stop() {
  bool expected = true;
  // The exchange lets one caller through per started crawl and makes Stop a no-op before
  // RunSession or after the end.
  if (!crawl_started_.compare_exchange_strong(expected, false)) return;
  // Another thread may stop the scan just as the main thread ends it and frees the session.
  std::lock_guard<std::mutex> hold(session_lock_);
  if (session_) session_->StopFetch();
  stop_requested_ = true;
}

void TScanController::WaitForRunEnd(std::chrono::milliseconds limit) {
  std::unique_lock hold(run_end_lock_);
  // The predicate also ends the wait when no scan runs, so an idle controller does not sleep the
  // whole limit.
  run_end_signal_.wait_for(hold, limit, [this] { return run_ended_.load() || !scan_running_.load(); });
}

void TScanController::Poll() {
  if (!scan_running_.load()) return;
  ApplyTimeLimit();
  if (scan_log_failed_.exchange(false)) {
    // Reported here, on the main thread, once per failure spell.
    language_.SetVariable("dynDirFilePathName", scan_log_path_, true);
    const std::string text =
        language_.ResolvePlaceholders(kLgMsgScanLogNotWritten.Style, language_.GetMessage(kLgMsgScanLogNotWritten));
    if (log_ != nullptr) log_->Log(nullptr, nullptr, text, std::nullopt);
    questions_.Ask(TProjectQuestionKind::Error, TProjectQuestionButtons::Ok, text);
  }
  // Only the threaded path ends here, and the thread is joined before EndRoutine frees the session
  // it used.
  if (run_ended_.load() && thread_) {
    thread_->WaitFor();
    EndRoutine();
  }
}

void TScanController::OnProgress(const TkxFetchProgressCounters& counters) {
  {
    std::lock_guard<std::mutex> hold(counters_lock_);
    counters_ = counters;
    reporting_session_ = session_.get();
  }
  ApplyTimeLimit();
}

void TScanController::ApplyTimeLimit() {
  const int32_t limit = TimeLimitSeconds.load();
  // For example, with a limit of 60, 59,999 ms elapsed gives 59 and no stop, while 60,000 ms gives
  // 60 and stops; a limit of zero or below means none.
  if (limit <= 0 || ElapsedMs() / 1000 < limit) return;
  // Stopped as by the program, not by the user: the command line goes on to save.
  int32_t expected = limit;
  // Only the caller that swaps the limit to 0 stops, so the progress thread and Poll cannot both
  // stop; a limit changed meanwhile leaves the scan running.
  if (TimeLimitSeconds.compare_exchange_strong(expected, 0)) Stop();
}

TkxFetchProgressCounters TScanController::Counters() const {
  std::lock_guard<std::mutex> hold(counters_lock_);
  return counters_;
}

bool TScanController::SessionReporting() const {
  std::lock_guard<std::mutex> hold(counters_lock_);
  return reporting_session_ != nullptr;
}

int64_t TScanController::ElapsedMs() const {
  if (!scan_running_.load()) return last_elapsed_ms_.load();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
}

void TScanController::OpenScanLog() {
  std::error_code error;
  std::filesystem::create_directories(folders_.LogsMisc, error);
  scan_log_path_ = folders_.LogsMisc + ScanLogFileName(std::time(nullptr), options_.RootPath);
  scan_log_ = std::make_unique<TScanLogFile>();
  if (!scan_log_->Create(scan_log_path_)) {
    scan_log_.reset();
    scan_log_failed_ = true;
    // scan_running_ is already true, so Poll reports the failure at once while the path is still
    // set for the message; clearing it afterwards makes ScanLogPath answer empty.
    Poll();
    scan_log_path_.clear();
    return;
  }
  record_.OnScanLog = [this, log = scan_log_.get()](const TkxUriInfo* record, const TkxUriInitLinkItem* item,
                                                    std::string_view text) {
    // Runs on a session thread, so it only raises the flag and the next Poll reports.
    if (!log->Append(record, item, text)) scan_log_failed_ = true;
  };
}

void TScanController::CleanSpellCheckDictionaries() {
  RemoveDuplicatesAndEmpty(options_.SpellCheckDicts);
  std::erase_if(options_.SpellCheckDicts, [](const std::string& path) { return !FileExists(path); });
  options_.SpellCheckEnable = false;
}

void TScanController::TakeSessionData() {
  TkxCrawlSession& session = *session_;
  data_ = WebsiteData();
  std::unique_ptr<TkxUriList> internal = session.TakeInternalList();
  std::unique_ptr<TkxUriList> external = session.TakeExternalList();
  TkxUriContainerBox& box = session.Box();
  // Totals are computed per list before merging; importance and change frequency run over the
  // combined list, which is freed before the box is copied.
  internal->ComputeTotals();
  external->ComputeTotals();
  box.MergeLists({internal.get(), external.get()});
  ComputeImportance(box, *box.CombinedList, WindowOptions.CalcUrlImportance_Noself,
                    WindowOptions.CalcUrlImportance_Reduce);
  ComputeChangeFrequencyAll(box, *box.CombinedList);
  box.FreeCombinedList();
  *data_.Box = box;

  // The trees own the records from here on.
  internal->OwnsRecords = false;
  external->OwnsRecords = false;
  ListToTree(*external, *data_.External, false, {}, true);
  internal->SetCompareMode(kUriCompareStructure);
  internal->SetSorted(true);
  ListToTree(*internal, *data_.Internal, true, {}, true);
  data_.Internal->ComputeSummary(&data_.Internal->Root, WindowOptions.Auto_Calc_Data_Summary_Ext);
  *data_.Responses = session.TakeResponseFacts();
  if (session.ChangeReport()) data_.Changes = std::make_unique<TkxChangeReport>(*session.ChangeReport());
  data_.RenderNotes = session.RenderNotes();

  const TkxWebSiteLinksFetcher_Options& final_settings = session.Settings();
  // The root takes the first alias the session ended with; aliases and start paths are replaced
  // only where the project already had some.
  if (!final_settings.RootAliases.empty()) options_.RootPath = final_settings.RootAliases.front();
  if (!options_.RootAliases.empty()) options_.RootAliases = final_settings.RootAliases;
  if (!options_.StartPaths.empty()) options_.StartPaths = final_settings.StartPaths;
}

TkxSaveTally TScanController::LiveSaveTally() {
  std::lock_guard<std::mutex> hold(session_lock_);
  // Takes session_lock_ because EndRoutine resets the session under it; afterwards the kept tally
  // answers.
  return session_ ? session_->SaveTally() : save_tally_;
}

void TScanController::EndRoutine() {
  if (Events.EndStarting) Events.EndStarting();
  // The data is taken while the session still exists; with no session, as after a failed start,
  // data_ stays as it was.
  if (session_) TakeSessionData();

  TkxFetchProgressCounters kept{};
  if (session_) kept = session_->Counters();
  save_tally_ = session_ ? session_->SaveTally() : TkxSaveTally{};
  last_elapsed_ms_ =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
  {
    std::lock_guard<std::mutex> hold(session_lock_);
    session_.reset();
  }
  thread_.reset();
  if (scan_log_) scan_log_->Close();
  scan_log_.reset();
  scan_lock_.Release();

  {
    std::lock_guard<std::mutex> hold(counters_lock_);
    // An all-zero counter set from the session does not overwrite the last reported counters.
    if (kept != TkxFetchProgressCounters{}) counters_ = kept;
    reporting_session_ = nullptr;
  }
  // The flags are reset only after the session, thread, scan log and lock are gone, so ScanRunning
  // turns false once a new Start can proceed.
  scan_running_ = false;
  stop_requested_ = false;
  crawl_started_ = false;
  run_ended_ = false;
  if (Events.BusyCursor) Events.BusyCursor(false);
  if (!Hidden && Events.ScanFinishedShown) Events.ScanFinishedShown();
  ActionsChanged();
}

void TScanController::ActionsChanged() {
  if (Events.ActionsChanged) Events.ActionsChanged();
}

}  // namespace velmora
