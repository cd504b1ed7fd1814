/*
 * Sends HEAD and GET requests through a TkxSystemClient and feeds the answer into the fields
 * shared with the other web engine. Probe and GetContent set the address and call SystemExchange.
 * SystemExchange builds the request from the settings (when present), adds the Cookie header, runs
 * it, then parses any header text and keeps the cookies the response set. Cookies go to the
 * session's store under the session's lock when the settings supply both. Otherwise they go to
 * this fetcher's own store, which lives only as long as the fetcher.
 */
#include "crawler/fetch/system_engine_fetcher.h"

#include <mutex>
#include <string_view>
#include <vector>

#include "crawler/fetch/cookie_store.h"
#include "crawler/fetch/curl_request.h"
#include "crawler/fetch/failure_codes.h"
#include "crawler/fetch/header_parser.h"
#include "crawler/fetch/http_user_agent.h"
#include "crawler/fetch/response_limits.h"
#include "foundation/ascii_text.h"
#include "foundation/critical_section.h"

namespace velmora {
namespace {

// True when the text holds any character other than a space, tab, CR or LF, so empty or blank
// header text counts as no answer.
bool HasText(const std::string& text) {
  return FindFirstNotOfSet(text, " \t\r\n") != std::string::npos;
}

}  // namespace

TkxSystemEngineFetcher::TkxSystemEngineFetcher()
    : FClient(std::make_unique<TkxSystemClient>()), FOwnCookies(std::make_unique<TkxCookieStore>()) {}

TkxSystemEngineFetcher::~TkxSystemEngineFetcher() = default;

// With no settings record, cookies are used.
bool TkxSystemEngineFetcher::CookiesOn() const {
  return FSettings == nullptr || FSettings->AllowCookies;
}

std::string TkxSystemEngineFetcher::CookieHeaderFor(const std::string& address) {
  TkxCookieAddress to;
  // Cookies being off, or an address that CookieAddressOf cannot read, gives an empty header.
  if (!CookiesOn() || !CookieAddressOf(address, to)) return {};
  // The store and the lock must both be set to use the shared store; a store without a lock falls
  // back to the fetcher's own store.
  if (FSettings != nullptr && FSettings->CookieManager != nullptr && FSettings->CookieLock != nullptr) {
    std::lock_guard<TkxCriticalSection> hold(*FSettings->CookieLock);
    return FSettings->CookieManager->CookieHeader(to, CookieNow());
  }
  return FOwnCookies->CookieHeader(to, CookieNow());
}

void TkxSystemEngineFetcher::TakeCookies(const std::string& address, const std::string& raw_headers) {
  TkxCookieAddress from;
  if (!CookiesOn() || !CookieAddressOf(address, from)) return;
  constexpr std::string_view kName = "set-cookie:";
  const double now = CookieNow();
  std::vector<TkxCookie> cookies;
  // Walks the header text line by line; a last line without '\n' ends at the end of the text. The
  // prefix is matched without case, so "Set-Cookie:" also counts.
  for (std::size_t start = 0; start < raw_headers.size();) {
    std::size_t end = raw_headers.find('\n', start);
    if (end == std::string::npos) end = raw_headers.size();
    const std::string_view line = TrimBlanks(std::string_view(raw_headers).substr(start, end - start));
    start = end + 1;
    if (!StartsWithNoCase(line, kName)) continue;
    TkxCookie cookie;
    if (TkxCookieStore::ParseSetCookie(TrimBlanks(line.substr(kName.size())), from, now, cookie)) {
      cookies.push_back(std::move(cookie));
    }
  }
  // Parsing every line first means the shared lock is held only for the adds, and is never taken
  // when no cookie parsed.
  if (cookies.empty()) return;
  if (FSettings != nullptr && FSettings->CookieManager != nullptr && FSettings->CookieLock != nullptr) {
    std::lock_guard<TkxCriticalSection> hold(*FSettings->CookieLock);
    for (const TkxCookie& cookie : cookies) FSettings->CookieManager->Add(cookie, now);
    return;
  }
  for (const TkxCookie& cookie : cookies) FOwnCookies->Add(cookie, now);
}

void TkxSystemEngineFetcher::SystemExchange(bool head) {
  TkxSystemRequest request;
  request.Head = head;
  request.Address = FAddress;
  // An empty user agent falls back to the default one.
  request.UserAgent = FUserAgent.empty() ? std::string(kFetcherDefaultUserAgent) : FUserAgent;
  request.Cookie = CookieHeaderFor(FAddress);
  // Validator headers go only on a GET.
  if (!head) request.ExtraHeaders = ValidatorHeaderLines();
  if (FSettings != nullptr) {
    request.Username = FSettings->Username;
    request.Password = FSettings->Password;
    request.ConnectTimeout = FSettings->TimeOutConnect;
    request.ReadTimeout = FSettings->TimeOutRead;
    request.VerifyTls = !FSettings->AllowInvalidCertificates;
    request.TransferTimeout = FSettings->TimeOutTransfer;
    const TkxWebSiteLinksFetcher_Options& s = *FSettings;
    // Both callbacks hold a reference to the settings record, so the record must outlive the
    // request.
    request.BodyRules = [&s](const std::string& content_type) { return ResponseBodyRules(s, content_type); };
    request.ShouldAbort = [&s] { return TransferStopRequested(s); };
  }
  std::string raw;
  // A HEAD's body goes to the work stream with no spill; a GET fills the content stream and is
  // also given the spilled body.
  const int failure =
      head ? FClient->Request(request, raw, FWorkStream) : FClient->Request(request, raw, FContentStream, &FSpill);
  // Headers are parsed even after a failure, so a partial answer still sets the status and the
  // cookies.
  if (HasText(raw)) {
    ParseHeaders(raw);
    TakeCookies(FAddress, raw);
  }
  // A client failure code replaces any status ParseHeaders set. Without a failure but with no
  // header text, the code becomes kCommError.
  if (failure != 0) {
    SetResponseCodeValue(failure);
  } else if (!HasText(raw)) {
    SetResponseCodeValue(kCommError);
  }
}

void TkxSystemEngineFetcher::Probe(const std::string& address) {
  SetAddress(address);
  SystemExchange(true);
}

std::string& TkxSystemEngineFetcher::GetContent(const std::string& address) {
  SetAddress(address);
  SystemExchange(false);
  return FContentStream;
}

}  // namespace velmora
