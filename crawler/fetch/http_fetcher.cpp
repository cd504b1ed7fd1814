/*
 * Implements the shared text helpers of the web fetchers and the libcurl system engine. The Get
 * and Post text methods run the engine's content request, then DecodeContentToText into
 * FTextStream, so a returned pointer stays valid only until FTextStream is next rewritten.
 * ParseHeaders copies one parsed header block into the fetcher's fields. The system engine builds
 * one TkxSystemRequest per call from the address, user agent, settings and cookies, and sends it
 * through FClient. It then parses the returned header text and stores its Set-Cookie lines, in the
 * session's shared store when there is a manager and a lock, otherwise in the fetcher's own store.
 */
#include "crawler/fetch/http_fetcher.h"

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

// True when the text holds any character other than space, tab, CR or LF, so raw header text made
// only of line breaks counts as no response.
bool HasText(const std::string& text) {
  return FindFirstNotOfSet(text, " \t\r\n") != std::string::npos;
}

}  // namespace

// Relies on the virtual GetContent to fill the content stream before decoding; the pointer points
// into FTextStream.
const char* TkxWebPageContentFetcher_HttpPaths____Core::GetText(const std::string& address) {
  GetContent(address);
  DecodeContentToText();
  return FTextStream.c_str();
}

// Returns a copy of FTextStream, so the result survives later requests on this fetcher.
std::string TkxWebPageContentFetcher_HttpPaths____Core::GetTextString(const std::string& address) {
  GetText(address);
  return FTextStream;
}

// Like GetText but through PostContent; multipart is passed on unchanged.
const char* TkxWebPageContentFetcher_HttpPaths____Core::PostText(const std::string& address, const std::string& data,
                                                                 bool multipart) {
  PostContent(address, data, multipart);
  DecodeContentToText();
  return FTextStream.c_str();
}

std::string TkxWebPageContentFetcher_HttpPaths____Core::PostTextString(const std::string& address,
                                                                       const std::string& data, bool multipart) {
  PostText(address, data, multipart);
  return FTextStream;
}

// Some fields change only when the parse found them: status, kinds and length keep earlier values
// otherwise, and last-modified is taken only at 1 or above. Header text, redirect target and
// language are always overwritten. HeaderKinds packs the content kind in its low byte and the
// charset kind in its high byte, e.g. 0x0203 gives content kind 3 and charset kind 2.
void TkxWebPageContentFetcher_HttpPaths____Core::ParseHeaders(const std::string& raw) {
  TkxParsedHeaders parsed = ParseRawHeaderText(raw, FAddress);
  FResponseHeaders = std::move(parsed.Text);
  if (parsed.HasStatus) SetResponseCodeValue(parsed.Status);
  FRedirectTarget = std::move(parsed.RedirectTarget);
  if (parsed.LastModified >= 1) FLastModified = parsed.LastModified;
  if (parsed.HasContentType) {
    FHeaderContentKind = static_cast<uint8_t>(parsed.HeaderKinds & 0xFF);
    FHeaderCharsetKind = static_cast<uint8_t>(parsed.HeaderKinds >> 8);
  }
  if (parsed.HasContentLength) FContentLength = parsed.ContentLength;
  FContentLanguage = std::move(parsed.ContentLanguage);
}

// Each fetcher owns its client and a private cookie store, used when the session supplies no
// shared one.
TkxWebPageContentFetcher_HttpPaths__WinInet::TkxWebPageContentFetcher_HttpPaths__WinInet()
    : FClient(std::make_unique<TkxSystemClient>()), FOwnCookies(std::make_unique<TkxCookieStore>()) {}

TkxWebPageContentFetcher_HttpPaths__WinInet::~TkxWebPageContentFetcher_HttpPaths__WinInet() = default;

// Without settings, cookies count as on.
bool TkxWebPageContentFetcher_HttpPaths__WinInet::CookiesOn() const {
  return FSettings == nullptr || FSettings->AllowCookies;
}

// Empty when cookies are off or the address yields no cookie address. The shared manager is used
// only when it and its lock are both set, and the lock is held while the header is built.
std::string TkxWebPageContentFetcher_HttpPaths__WinInet::CookieHeaderFor(const std::string& address) {
  TkxCookieAddress to;
  if (!CookiesOn() || !CookieAddressOf(address, to)) return {};
  if (FSettings != nullptr && FSettings->CookieManager != nullptr && FSettings->CookieLock != nullptr) {
    std::lock_guard<TkxCriticalSection> hold(*FSettings->CookieLock);
    return FSettings->CookieManager->CookieHeader(to, CookieNow());
  }
  return FOwnCookies->CookieHeader(to, CookieNow());
}

// Lines are split on LF and matched without case, so "Set-Cookie:" and "set-cookie:" both count.
// All cookies are parsed against one `now` before any lock is taken, so the shared store is locked
// only for the adds.
void TkxWebPageContentFetcher_HttpPaths__WinInet::TakeCookies(const std::string& address,
                                                              const std::string& raw_headers) {
  TkxCookieAddress from;
  if (!CookiesOn() || !CookieAddressOf(address, from)) return;
  constexpr std::string_view kName = "set-cookie:";
  const double now = CookieNow();
  std::vector<TkxCookie> cookies;
  // start moves past each LF; the last line needs no trailing LF.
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
  // Nothing parsed: no lock is taken.
  if (cookies.empty()) return;
  if (FSettings != nullptr && FSettings->CookieManager != nullptr && FSettings->CookieLock != nullptr) {
    std::lock_guard<TkxCriticalSection> hold(*FSettings->CookieLock);
    for (const TkxCookie& cookie : cookies) FSettings->CookieManager->Add(cookie, now);
    return;
  }
  for (const TkxCookie& cookie : cookies) FOwnCookies->Add(cookie, now);
}

// The BodyRules and ShouldAbort lambdas capture the settings by reference, so FSettings must stay
// alive for the whole Request call.
void TkxWebPageContentFetcher_HttpPaths__WinInet::SystemExchange(bool head) {
  TkxSystemRequest request;
  request.Head = head;
  request.Address = FAddress;
  // An empty user agent falls back to the default one.
  request.UserAgent = FUserAgent.empty() ? std::string(kFetcherDefaultUserAgent) : FUserAgent;
  request.Cookie = CookieHeaderFor(FAddress);
  if (FSettings != nullptr) {
    request.Username = FSettings->Username;
    request.Password = FSettings->Password;
    request.ConnectTimeout = FSettings->TimeOutConnect;
    request.ReadTimeout = FSettings->TimeOutRead;
    request.VerifyTls = !FSettings->AllowInvalidCertificates;
    request.TransferTimeout = FSettings->TimeOutTransfer;
    const TkxWebSiteLinksFetcher_Options& s = *FSettings;
    request.BodyRules = [&s](const std::string& content_type) { return ResponseBodyRules(s, content_type); };
    request.ShouldAbort = [&s] { return TransferStopRequested(s); };
  }
  std::string raw;
  // A HEAD writes into the work stream; a GET writes its body into the content stream, with FSpill
  // for large bodies.
  const int failure =
      head ? FClient->Request(request, raw, FWorkStream) : FClient->Request(request, raw, FContentStream, &FSpill);
  // Headers are parsed even when the client failed, so a partial response still sets redirect and
  // cookies. The failure code set next then overrides the parsed status.
  if (HasText(raw)) {
    ParseHeaders(raw);
    TakeCookies(FAddress, raw);
  }
  // A nonzero client failure wins over the parsed status; a clean return without header text
  // counts as kCommError.
  if (failure != 0) {
    SetResponseCodeValue(failure);
  } else if (!HasText(raw)) {
    SetResponseCodeValue(kCommError);
  }
}

// SetAddress comes first so the exchange and its cookies use the new FAddress.
void TkxWebPageContentFetcher_HttpPaths__WinInet::Probe(const std::string& address) {
  SetAddress(address);
  SystemExchange(true);
}

std::string& TkxWebPageContentFetcher_HttpPaths__WinInet::GetContent(const std::string& address) {
  SetAddress(address);
  SystemExchange(false);
  return FContentStream;
}

}  // namespace velmora
