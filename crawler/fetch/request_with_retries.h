#pragma once

// The request procedure of a crawl: one address requested through a fetcher with the
// scan's attempts, pauses and fall-backs. Requests never raise out of it: the fetcher's
// response code tells what happened.
//
// Attempts come in rounds. Each round waits for the crawl delay and starts with HEAD
// (Probe), or with GET when the scan asks for GET at once. Within a round a failure may
// switch HEAD to GET, turn persistent connections or compression off, or recreate the
// socket engine's client, and try again; a new round follows for server errors (500 to
// 505), time-outs and communication errors. Every attempt counts towards
// ConnectTryCount and each repeat follows a ConnectTryWait pause. Settings changed on
// the way are restored at the end.
//
// A host found unreachable earlier in the scan (TkxHostFailures) is not asked at all: the
// fetcher takes the remembered response code. A host whose name does not resolve ends
// the request after the attempt that found it, without retries.
//
// Failed attempts (403, 5xx, time-outs, communication errors) are written to the scan
// log when the settings have one: "InfoRequestLink_Handle:" + attempt number, CR LF,
// address, CR LF, the code's caption ("Forbidden 403").

#include <cstdint>
#include <string>

#include "crawler/fetch/content_fetcher.h"
#include "crawler/fetch/host_failures.h"
#include "crawler/options/crawl_options.h"
#include "foundation/stopwatch.h"

namespace velmora {

// What the request procedure needs from its crawl session.
class TkxRequestSession {
 public:
  virtual ~TkxRequestSession() = default;
  // Returns when the session's crawl delay lets the next request start.
  virtual void WaitCrawlDelay() = 0;
  // True once the scan has been asked to stop (run state -1).
  virtual bool StopRequested() = 0;
  // The pause between two attempts; sleeps the thread.
  virtual void Pause(int32_t ms);
  // The scan's unreachable hosts; none outside a scan.
  virtual TkxHostFailures* HostFailures() { return nullptr; }
};

// Stopwatches of the calling thread's cache item (either may be null).
struct TkxRequestStopwatches {
  TkxStopwatch* Request = nullptr;  // the whole request, all attempts
  TkxStopwatch* Attempt = nullptr;  // the latest attempt
};

struct TkxRequestResult {
  uint16_t HeaderKinds = 0;        // as GetHeaderKinds after the last attempt
  std::string* Content = nullptr;  // the fetcher's content stream when the last attempt was a GET
};

TkxRequestResult RequestWithRetries(TkxRequestSession& session, const TkxRequestStopwatches& stopwatches,
                                    const TkxWebSiteLinksFetcher_Options& settings, TkxWebPageContentFetcher& fetcher,
                                    const std::string& address, bool head_preferred);

}  // namespace velmora
