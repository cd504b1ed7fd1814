#pragma once

// A crawl session as its clients (the project, the window, the benches) see it: the
// settings of a scan go in, the scan runs, progress comes out while it runs, the two
// address lists and the saving tally come out at the end.
//
// Use: MakeCrawlSession, SetOptions once, StartFetch once (it returns when the scan has
// ended), then take the lists and free the session. StopFetch may be called from any
// thread at any time; work already running finishes its current request, nothing new
// starts. No call raises: failures of a step become response codes or OnException reports.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "crawler/options/crawl_options.h"
#include "crawler/saving/saved_copy.h"
#include "crawler/workers/fetch_journal.h"
#include "sitedata/change_report.h"
#include "sitedata/render_note.h"
#include "sitedata/response_facts.h"

namespace velmora {

class TkxUriContainerBox;
class TkxUriList;

// Positions of the nine progress counters, copied as one block; named as the progress
// page shows them. 4 and 7 are spare, 6 and 8 are the main window's.
enum TkxProgressCounter : size_t {
  kProgressInternalAnalyzedContent = 0,     // internal pages whose content has been analysed
  kProgressOtherAnalyzedContent = 1,        // analysed pages that are not internal (and, on a recrawl,
                                            // the internal pages analysed before)
  kProgressInternalAnalyzedReferences = 2,  // internal pages with every reference resolved
  kProgressInternalListedFound = 3,         // internal addresses listed
  kProgressExternalListedFound = 5,         // external addresses listed (CollectWebsiteDataExAllCats)
  kProgressElapsedTime = 6,                 // the window's time since the scan began, in ms
  kProgressSessionMark = 8,                 // the window's mark of the session that reported
  kProgressCounterCount = 9,
};
using TkxFetchProgressCounters = std::array<int32_t, kProgressCounterCount>;

class TkxCrawlSession {
 public:
  using ProgressEvent = std::function<void(TkxCrawlSession* sender, const TkxFetchProgressCounters& counters)>;
  using WaitEvent = std::function<void(TkxCrawlSession* sender)>;
  using ProcessMessagesEvent = std::function<void()>;

  virtual ~TkxCrawlSession() = default;

  // Keeps the record as given and a normalised working copy, sizes the work structures
  // by MaxConnections and prepares the result lists. Once, before StartFetch.
  virtual void SetOptions(const TkxWebSiteLinksFetcher_Options& options) = 0;
  // Runs the whole scan. With `pump_messages` the session calls ProcessMessages after
  // each progress step (for a caller that runs it on its user-interface thread).
  virtual void StartFetch(bool pump_messages) = 0;
  // Asks the scan to stop: the run state becomes -1 and nothing new starts; waiting
  // online validations give up (until the scan's clean-up).
  virtual void StopFetch() = 0;

  // Called with a copy of the counters whenever they changed.
  ProgressEvent OnProgress;
  // When set, called in place of the driver's 500 ms wait.
  WaitEvent OnWait;
  // Lets the caller's user interface handle pending events (pump flag of StartFetch).
  ProcessMessagesEvent ProcessMessages;

  // Results: valid after StartFetch; the caller takes them over before freeing the
  // session (Take... hands over ownership of the list and its records).
  virtual TkxUriList& InternalList() = 0;
  virtual TkxUriList& ExternalList() = 0;
  virtual TkxUriContainerBox& Box() = 0;
  virtual std::unique_ptr<TkxUriList> TakeInternalList() = 0;
  virtual std::unique_ptr<TkxUriList> TakeExternalList() = 0;
  virtual TkxFetchProgressCounters Counters() = 0;
  // The settings the scan ran with: the working copy SetOptions normalised (its root
  // aliases and start paths are what the project keeps).
  virtual const TkxWebSiteLinksFetcher_Options& Settings() const = 0;
  // The files the scan wrote for the saved copy (after SetOptions).
  virtual TkxSaveTally SaveTally() = 0;
  // Every answered address of this scan, for a live display; outlives the session.
  virtual std::shared_ptr<const TkxFetchJournal> FetchJournal() const = 0;
  // What this scan learned of the internal addresses' answers (validators, body hashes,
  // saved files), for the next scan; the caller takes it over.
  virtual TkxResponseFactsTable TakeResponseFacts() = 0;
  // The changes since the previous scan (whose response facts the settings brought;
  // without them every address is new). Set once the scan has ended.
  virtual const std::optional<TkxChangeReport>& ChangeReport() const = 0;
  // The pages rendered with their scripts (RenderScripts), in the order their renders
  // ended; empty without the option.
  virtual std::vector<TkxRenderNote> RenderNotes() = 0;
};

// A new session, ready for SetOptions.
std::unique_ptr<TkxCrawlSession> MakeCrawlSession();

}  // namespace velmora
