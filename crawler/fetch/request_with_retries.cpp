/*
 * Runs one address through a fetcher in rounds of attempts, and decides what to do after each
 * attempt from the numeric response code alone. RequestWithRetries drives the loops. The small
 * predicates sort codes into those that switch HEAD to GET, those worth a new round, those with no
 * answer and those to log. ApplySwitchRules changes the fetcher itself: it switches to GET, drops
 * persistence, turns off gzip or recreates the socket engine's client. The fetcher carries the
 * outcome of every attempt, and its changed settings are reset from the scan settings at the end.
 */
#include "crawler/fetch/request_with_retries.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "crawler/fetch/failure_codes.h"
#include "crawler/fetch/socket_engine_fetcher.h"
#include "sitedata/response_code.h"

namespace velmora {
namespace {

constexpr int kForbidden = 403;

// Only 500 to 505 count; 506 and above are neither switched to GET nor retried.
bool IsServerError(int code) {
  return code >= 500 && code <= 505;
}

// A handshake that did not finish is retried as a slow connection is; a refused
// certificate or protocol is not, as no new attempt can change it.
bool IsTimeoutOrCommError(int code) {
  return code == kTimeoutGeneric || code == kTimeoutConnect || code == kTimeoutRead || code == kCommError ||
         code == kCommErrorSocket || code == kTlsHandshakeTimeout;
}

// A HEAD answered so is asked again with GET.
bool SwitchesToGet(int code) {
  // 403 is here but not in IsRetried, so a forbidden HEAD gets one GET within the round and no new
  // round after it.
  return code == kForbidden || IsServerError(code) || IsTimeoutOrCommError(code);
}

// Worth another round of attempts.
bool IsRetried(int code) {
  // A decompression error starts a new round but never moves HEAD to GET; its own fall-back is
  // turning gzip off in ApplySwitchRules.
  return IsServerError(code) || IsTimeoutOrCommError(code) || code == kCommErrorDecompress;
}

// The request got no answer and may have found an unreachable host.
bool IsWithoutAnswer(int code) {
  // Only these codes make RequestWithRetries consult TkxHostFailures::Examine; time-outs never do.
  return code == kCommError || code == kCommErrorSocket;
}

// TLS failures are logged here but are not retried; an unresolvable host is logged in
// RequestWithRetries before this check is reached.
bool IsLogged(int code) {
  return SwitchesToGet(code) || code == kCommErrorDecompress || code == kResponseTooLarge || IsTlsFailure(code);
}

// The callback gets null for its first two arguments, and the text alone carries the attempt;
// attempt 2 gives "InfoRequestLink_Handle:2", CR LF, the address, CR LF, the caption.
void LogFailedAttempt(const TkxWebSiteLinksFetcher_Options& settings, int32_t attempt, const std::string& address,
                      int code) {
  if (!settings.OnScanLog) return;
  const std::string text =
      "InfoRequestLink_Handle:" + std::to_string(attempt) + "\r\n" + address + "\r\n" + ResponseCodeCaption(code);
  settings.OnScanLog(nullptr, nullptr, text);
}

// The fall-backs after one attempt; true when they ask for another attempt.
bool ApplySwitchRules(TkxWebPageContentFetcher& fetcher, int code, bool& use_get) {
  bool again = false;
  if (!use_get && SwitchesToGet(code)) {
    use_get = true;
    again = true;
  }
  // A socket error can apply two remedies in one pass: it drops persistence if persistence was on,
  // and for the socket engine it also recreates the client, so with that engine a socket error
  // always asks for another attempt.
  if (code == kCommErrorSocket) {
    if (fetcher.GetPersistent()) {
      fetcher.SetPersistent(false);
      again = true;
    }
    if (auto* socket_engine = dynamic_cast<TkxSocketEngineFetcher*>(&fetcher)) {
      socket_engine->RecreateClient();
      again = true;
    }
  }
  // Compression is turned off only once; a second decompression error finds GetAllowGZip false and
  // gives no in-round attempt, though IsRetried may still start a new round.
  if (code == kCommErrorDecompress && fetcher.GetAllowGZip()) {
    fetcher.SetAllowGZip(false);
    again = true;
  }
  return again;
}

}  // namespace

// Zero or a negative wait returns at once, so a ConnectTryWait of 0 repeats without pause.
void TkxRequestSession::Pause(int32_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TkxRequestResult RequestWithRetries(TkxRequestSession& session, const TkxRequestStopwatches& stopwatches,
                                    const TkxWebSiteLinksFetcher_Options& settings, TkxWebPageContentFetcher& fetcher,
                                    const std::string& address, bool head_preferred) {
  TkxRequestResult result;
  if (stopwatches.Request != nullptr) stopwatches.Request->Start();
  TkxHostFailures* const hosts = session.HostFailures();
  // A host known to be unreachable costs no traffic: the fetcher takes the address and the
  // remembered code, Content stays null, and neither BeginRequests nor EndRequests runs.
  if (const int known = hosts != nullptr ? hosts->KnownFailure(address) : 0; known != 0) {
    fetcher.SetAddress(address);
    fetcher.SetKnownOutcome(known);
    result.HeaderKinds = fetcher.GetHeaderKinds();
    if (stopwatches.Request != nullptr) stopwatches.Request->Elapsed();
    return result;
  }
  // head_preferred overrides the scan's GET-at-once setting, so the caller can force HEAD first.
  const bool get_at_once = !head_preferred && settings.ConnectUseGetNoHead;
  fetcher.BeginRequests();
  int32_t attempt = 1;
  // A ConnectTryCount below 1 still allows one attempt.
  const int32_t allowed = std::max<int32_t>(1, settings.ConnectTryCount);
  bool done = false;
  bool unresolvable = false;
  while (!done) {
    session.WaitCrawlDelay();
    // Every round starts again with HEAD unless GET is asked at once, even when the previous round
    // had switched to GET.
    bool use_get = get_at_once;
    int code = 0;
    for (;;) {
      if (stopwatches.Attempt != nullptr) stopwatches.Attempt->Start();
      // Cleared before each attempt, so a HEAD, or a GET that threw, leaves Content null.
      result.Content = nullptr;
      try {
        if (use_get) {
          result.Content = &fetcher.GetContent(address);
        } else {
          fetcher.Probe(address);
        }
      } catch (...) {
        // The response code the fetcher set tells what happened.
      }
      result.HeaderKinds = fetcher.GetHeaderKinds();
      if (stopwatches.Attempt != nullptr) stopwatches.Attempt->Elapsed();
      code = ResponseIndexToCode(fetcher.GetResponseCode());
      // Without a host register, communication errors go on like any other code.
      if (hosts != nullptr && IsWithoutAnswer(code)) {
        unresolvable = hosts->Examine(address, code, settings) == TkxHostState::Unresolvable;
        if (unresolvable) {
          LogFailedAttempt(settings, attempt, address, code);
          break;
        }
      }
      const bool again = ApplySwitchRules(fetcher, code, use_get);
      if (IsLogged(code)) LogFailedAttempt(settings, attempt, address, code);
      // The cap is checked here as well as after the round, so in-round attempts and rounds share
      // one count. With ConnectTryCount 3 and a steady 503: attempt 1 (HEAD) switches to GET, and
      // attempt 2 (GET) asks no switch, which ends the round. Round two starts again with HEAD as
      // attempt 3, and the cap refuses its switch to GET.
      if (!again || attempt >= allowed) break;
      ++attempt;
      session.Pause(settings.ConnectTryWait);
    }
    // A stop request is checked only between rounds, never between in-round attempts.
    done = unresolvable || attempt >= allowed || !IsRetried(code) || session.StopRequested();
    if (!done) {
      ++attempt;
      session.Pause(settings.ConnectTryWait);
    }
  }
  if (stopwatches.Request != nullptr) stopwatches.Request->Elapsed();
  fetcher.EndRequests();
  // Settings changed by ApplySwitchRules are reset from the scan settings, not to the values they
  // had when the call began.
  fetcher.SetAllowGZip(settings.AllowGZipDeflate);
  fetcher.SetPersistent(settings.ConnectUsePersistent);
  return result;
}

}  // namespace velmora
