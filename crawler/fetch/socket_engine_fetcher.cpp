/*
 * Implements the socket-engine fetcher on a TkxHttp client that it owns and may replace. Settings
 * reach the client in two steps. ApplySettings and ApplyClientHeaders copy the scan-wide ones, and
 * SetAddress applies the per-request user agent, basic authentication and proxy before each Send.
 * Send runs one request and turns a thrown exception into the Failed outcome. TakeResponse then
 * copies status, headers, length, date, content kinds and redirect target into the fetcher's
 * fields. RecreateClient rebuilds the client after a socket error and carries the fetcher's own
 * settings over, because CreateClient alone would give the built-in defaults.
 */
#include "crawler/fetch/socket_engine_fetcher.h"

#include <charconv>
#include <mutex>

#include "crawler/fetch/cookie_store.h"
#include "crawler/fetch/failure_codes.h"
#include "crawler/fetch/header_parser.h"
#include "crawler/fetch/http_client.h"
#include "crawler/fetch/http_date.h"
#include "crawler/fetch/response_limits.h"
#include "foundation/critical_section.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

constexpr const char* kAccept = "text/xml,application/xml,application/xhtml+xml,text/html,text/plain,*/*";
constexpr const char* kAcceptCharset = "utf-8,*;q=0.5";
constexpr const char* kMultipartBoundary = "---------------------------7d537a1f3b03e6";

// Only Done falls through to the HTTP status, and a Done without a positive status still counts as
// a communication error. An abort becomes kTimeoutGeneric, which the request procedure retries, so
// a stop ends the request only through its StopRequested check between rounds.
int CodeOf(TkxHttpOutcome outcome, const TkxHttp& client) {
  switch (outcome) {
    case TkxHttpOutcome::TlsRefused:
      // The client supplies the specific TLS failure code; this function does not choose one.
      return client.TlsFailure();
    case TkxHttpOutcome::ConnectTimeout:
      return kTimeoutConnect;
    case TkxHttpOutcome::ReadTimeout:
      return kTimeoutRead;
    case TkxHttpOutcome::SocketError:
      return kCommErrorSocket;
    case TkxHttpOutcome::DecompressError:
      return kCommErrorDecompress;
    case TkxHttpOutcome::TooLarge:
      return kResponseTooLarge;
    case TkxHttpOutcome::TransferTimeout:
    case TkxHttpOutcome::Aborted:
      return kTimeoutGeneric;
    case TkxHttpOutcome::Failed:
      // A response whose header came but whose body broke its framing is no success.
      return kCommError;
    case TkxHttpOutcome::Done:
      break;
  }
  const int status = client.Response().Status;
  return status > 0 ? status : kCommError;
}

// Lines are joined with CR LF and none after the last; an empty array gives an empty string.
std::string JoinLines(const TkxStringArray& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

}  // namespace

TkxSocketEngineFetcher::TkxSocketEngineFetcher() {
  CreateClient();
  // Without settings: no compression, no persistent connections, cookies on.
  SetAllowGZip(false);
  SetPersistent(false);
}

TkxSocketEngineFetcher::~TkxSocketEngineFetcher() = default;

// The built-in defaults are 10 s to connect, 15 s per read and three authorisation retries.
void TkxSocketEngineFetcher::CreateClient() {
  FHttp = std::make_unique<TkxHttp>();
  FHttp->ConnectTimeout = 10000;
  FHttp->ReadTimeout = 15000;
  FHttp->MaxAuthRetries = 3;
  FHttp->AllowCookies = true;
  FAllowRedirects = true;
  // Offer the project's credentials once; when they were offered already, stop.
  FHttp->OnAuthorization = [this](std::string& username, std::string& password) {
    if (FSettings == nullptr) return false;
    // Comparing with the values just offered ends the exchange: a second challenge finds them
    // equal and declines.
    if (username == FSettings->Username && password == FSettings->Password) return false;
    username = FSettings->Username;
    password = FSettings->Password;
    return true;
  };
}

void TkxSocketEngineFetcher::ApplyClientHeaders() {
  FHttp->Accept = kAccept;
  FHttp->AcceptCharset = kAcceptCharset;
  // The Accept headers are set even without settings; every step below needs them.
  if (FSettings == nullptr) return;
  const TkxWebSiteLinksFetcher_Options& s = *FSettings;
  // Cookies off detaches both store and callback. Cookies on without both a shared store and its
  // lock leaves the client's own cookie handling as it is.
  if (!s.AllowCookies) {
    FHttp->SetCookieStore(nullptr);
    FHttp->OnNewCookie = nullptr;
  } else if (s.CookieManager != nullptr && s.CookieLock != nullptr) {
    TkxCookieStore* shared = s.CookieManager;
    TkxCriticalSection* lock = s.CookieLock;
    // Each cookie the client receives is also added to the shared store under the lock, so other
    // workers sharing that store see it.
    FHttp->OnNewCookie = [shared, lock](const TkxCookie& cookie) {
      std::lock_guard<TkxCriticalSection> hold(*lock);
      shared->Add(cookie, CookieNow());
    };
  }
  if (!s.RequestHeaderAcceptLanguage.empty()) FHttp->AcceptLanguage = s.RequestHeaderAcceptLanguage;
  FHttp->CustomHeaders = JoinLines(s.CustomRequestHeaders);
  FHttp->TransferTimeout = s.TimeOutTransfer;
  // These lambdas refer to the settings object itself, so it has to stay alive as long as this
  // client uses them.
  FHttp->BodyRules = [&s](const std::string& content_type) { return ResponseBodyRules(s, content_type); };
  FHttp->ShouldAbort = [&s] { return TransferStopRequested(s); };
  // OpenSSL is this platform's own TLS library: HTTPS needs no tool folder (SSLToolPath
  // stays in the project for compatibility only).
  FHttp->TlsVerify = !s.AllowInvalidCertificates;
}

void TkxSocketEngineFetcher::ApplySettings() {
  // Without settings, only the constructor's defaults are set and the base class's settings step
  // is skipped.
  if (FSettings == nullptr) {
    SetAllowGZip(false);
    SetPersistent(false);
    SetAllowCookies(true);
    return;
  }
  TkxWebPageContentFetcher::ApplySettings();
  // Runs after the base class, so these two values are the ones that hold.
  SetPersistent(FSettings->ConnectUsePersistent);
  SetAllowGZip(FSettings->AllowGZipDeflate);
  ApplyClientHeaders();
}

void TkxSocketEngineFetcher::RecreateClient() {
  const bool gzip = GetAllowGZip();
  const bool persistent = GetPersistent();
  // The new client keeps this fetcher's own settings: one fetcher serves a worker for
  // the whole scan, and after a socket error its later requests would otherwise wait
  // out the built-in time-outs instead of the project's.
  const bool redirects = FAllowRedirects;
  const bool cookies = GetAllowCookies();
  const int32_t connect_ms = GetTimeOutConnect();
  const int32_t read_ms = GetTimeOutRead();
  FHttp.reset();  // disconnects; errors are ignored inside
  CreateClient();
  SetAllowGZip(gzip);
  SetPersistent(persistent);
  FAllowRedirects = redirects;
  SetAllowCookies(cookies);
  SetTimeOutConnect(connect_ms);
  SetTimeOutRead(read_ms);
  // The value comes from FUserAgent, the last one given to SetUserAgent; an empty one keeps the
  // new client's default.
  if (!FUserAgent.empty()) FHttp->UserAgent = FUserAgent;
  ApplyClientHeaders();
  // Refills the new client's store from the shared cookies, as BeginRequests does.
  CopySharedCookiesIn();
}

bool TkxSocketEngineFetcher::GetAllowCookies() {
  return FHttp->AllowCookies;
}
void TkxSocketEngineFetcher::SetAllowCookies(bool allow) {
  FHttp->AllowCookies = allow;
}
bool TkxSocketEngineFetcher::GetAllowRedirects() {
  return FAllowRedirects;
}
void TkxSocketEngineFetcher::SetAllowRedirects(bool allow) {
  FAllowRedirects = allow;
}
TkxCookieStore* TkxSocketEngineFetcher::GetCookieStore() {
  return FHttp->CookieStore();
}
void TkxSocketEngineFetcher::SetCookieStore(TkxCookieStore* store) {
  FHttp->SetCookieStore(store);
}
std::string TkxSocketEngineFetcher::GetUserAgent() {
  return FHttp->UserAgent;
}
void TkxSocketEngineFetcher::SetUserAgent(const std::string& user_agent) {
  FUserAgent = user_agent;
  FHttp->UserAgent = user_agent;
}
int32_t TkxSocketEngineFetcher::GetTimeOutConnect() {
  return FHttp->ConnectTimeout;
}
void TkxSocketEngineFetcher::SetTimeOutConnect(int32_t ms) {
  FHttp->ConnectTimeout = ms;
}
int32_t TkxSocketEngineFetcher::GetTimeOutRead() {
  return FHttp->ReadTimeout;
}
void TkxSocketEngineFetcher::SetTimeOutRead(int32_t ms) {
  FHttp->ReadTimeout = ms;
}

void TkxSocketEngineFetcher::SetAddress(const std::string& address) {
  TkxWebPageContentFetcher::SetAddress(address);
  if (FSettings == nullptr) return;
  const TkxWebSiteLinksFetcher_Options& s = *FSettings;
  SetUserAgent(s.UserAgentID);
  // Basic authentication needs the flag, a user name and a password. Otherwise credentials left by
  // an earlier request are cleared.
  if (s.LoginBasicAuthHeaders && !s.Username.empty() && !s.Password.empty()) {
    FHttp->BasicAuthentication = true;
    FHttp->Username = s.Username;
    FHttp->Password = s.Password;
  } else {
    FHttp->BasicAuthentication = false;
    FHttp->Username.clear();
    FHttp->Password.clear();
  }
  if (!s.ProxyAddress.empty()) {
    FHttp->ProxyHost = s.ProxyAddress;
    FHttp->ProxyPort = static_cast<uint16_t>(s.ProxyPort);
    FHttp->ProxyUsername = s.ProxyUser;
    FHttp->ProxyPassword = s.ProxyPass;
  }
}

bool TkxSocketEngineFetcher::GetAllowGZip() {
  return FHttp->Compressor;
}

void TkxSocketEngineFetcher::SetAllowGZip(bool allow) {
  if (allow) FCompressorCreated = true;
  FHttp->Compressor = allow;
  // Without compression the client asks for identity only, so bodies arrive uncompressed.
  FHttp->AcceptEncoding = allow ? "gzip,deflate,identity" : "identity";
}

bool TkxSocketEngineFetcher::GetPersistent() {
  // Persistence is stored as the Connection header: empty keeps the connection, "close" ends it
  // after each response.
  return FHttp->Connection.empty();
}

void TkxSocketEngineFetcher::SetPersistent(bool persistent) {
  FHttp->Connection = persistent ? "" : "close";
}

void TkxSocketEngineFetcher::CopySharedCookiesIn() {
  // Nothing is copied when cookies are off, when the shared store or its lock is missing, when the
  // client has no store, or when the client already uses the shared store.
  if (FSettings == nullptr || !FSettings->AllowCookies || FSettings->CookieManager == nullptr ||
      FSettings->CookieLock == nullptr || FHttp->CookieStore() == nullptr ||
      FHttp->CookieStore() == FSettings->CookieManager) {
    return;
  }
  std::lock_guard<TkxCriticalSection> hold(*FSettings->CookieLock);
  FHttp->CookieStore()->CopyFrom(*FSettings->CookieManager, CookieNow());
}

void TkxSocketEngineFetcher::BeginRequests() {
  FResponseHeaders.clear();
  CopySharedCookiesIn();
}

void TkxSocketEngineFetcher::EndRequests() {
  // A persistent connection stays open for the next address; otherwise an open connection is
  // closed.
  if (!GetPersistent() && FHttp->Connected()) FHttp->Disconnect();
}

void TkxSocketEngineFetcher::Send(const std::string& method, const std::string& address, const std::string& body,
                                  const std::string& content_type) {
  SetAddress(address);
  // A HEAD writes into FWorkStream without a spill file; every other method fills FContentStream
  // and FSpill.
  const bool with_body = method != "HEAD";
  FHttp->Validators = JoinLines(ValidatorHeaderLines());
  TkxHttpOutcome outcome;
  try {
    outcome = with_body ? FHttp->Request(method, FAddress, body, content_type, FContentStream, &FSpill)
                        : FHttp->Request(method, FAddress, body, content_type, FWorkStream);
  } catch (const std::exception&) {
    outcome = TkxHttpOutcome::Failed;
  }
  TakeResponse(outcome, with_body);
}

void TkxSocketEngineFetcher::TakeResponse(TkxHttpOutcome outcome, bool with_body) {
  const TkxHttpResponse& response = FHttp->Response();
  SetResponseCodeValue(CodeOf(outcome, *FHttp));
  FResponseHeaders = response.RawHeaders();
  FRedirectTarget.clear();
  if (with_body) {
    // A body request takes the length actually received. A HEAD parses Content-Length: "1234"
    // gives 1234, while a missing value, "12abc" or one beyond int32 gives 0.
    FContentLength = ReceivedBodyLength();
  } else {
    const std::string length = response.Header("Content-Length");
    int32_t value = 0;
    const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), value);
    FContentLength = error == std::errc() && end == length.data() + length.size() ? value : 0;
  }
  const double modified = ParseHttpDate(response.Header("Last-Modified"));
  // A result below 1 leaves FLastModified as it was.
  if (modified >= 1) FLastModified = modified;
  FContentLanguage = response.Header("Content-Language");
  const std::string type = response.Header("Content-Type");
  if (!type.empty()) {
    // The decoded value packs the content kind in the low byte and the charset kind in the high
    // byte. Without a Content-Type header, both keep their earlier values.
    const uint16_t kinds = ContentTypeDecode(type);
    FHeaderContentKind = static_cast<uint8_t>(kinds & 0xFF);
    FHeaderCharsetKind = static_cast<uint8_t>(kinds >> 8);
  }
  // Redirects are not followed here; for a 3xx, the resolved Location is only recorded, and only
  // while redirects are allowed.
  if (FAllowRedirects && response.Status >= 300 && response.Status < 400) {
    FRedirectTarget = ResolveRedirectLocation(FAddress, response.Header("Location"));
  }
}

void TkxSocketEngineFetcher::Probe(const std::string& address) {
  Send("HEAD", address, {}, {});
}

std::string& TkxSocketEngineFetcher::GetContent(const std::string& address) {
  FContentStream.clear();
  Send("GET", address, {}, {});
  return FContentStream;
}

std::string& TkxSocketEngineFetcher::PostContent(const std::string& address, const std::string& data, bool multipart) {
  FContentStream.clear();
  if (!multipart) {
    Send("POST", address, data, "application/x-www-form-urlencoded");
    return FContentStream;
  }
  const std::string boundary = kMultipartBoundary;
  // With data "x", the body is: --boundary, the fragment part's header, a blank line,
  // <html></html>, CR LF, x, CR LF, --boundary--.
  std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"fragment\"\r\n\r\n<html></html>\r\n";
  body += data;
  body += "\r\n--" + boundary + "--\r\n";
  Send("POST", address, body, "multipart/form-data; boundary=" + boundary);
  return FContentStream;
}

}  // namespace velmora
