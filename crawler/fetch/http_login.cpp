/*
 * Carries out the session-level requests: the login at the start of a scan, plus a one-shot form
 * post, a generic request and a HEAD request. Login text such as "a=1&b=2" goes through
 * SplitLoginFields into a flat name/value list, then through BuildFormBody into an encoded body.
 * HttpLogin borrows a fetcher from a selector, GETs the login page so its cookies are set, then
 * posts the body. RequestText and HeadHeaders each build a fresh TkxHttp with Connection: close
 * and turn any exception into an empty result.
 */
#include "crawler/fetch/http_login.h"

#include <mutex>

#include "crawler/fetch/content_text.h"
#include "crawler/fetch/cookie_store.h"
#include "crawler/fetch/fetcher_selector.h"
#include "crawler/fetch/header_parser.h"
#include "crawler/fetch/http_client.h"
#include "crawler/fetch/http_user_agent.h"
#include "crawler/fetch/socket_engine_fetcher.h"
#include "foundation/critical_section.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

constexpr UriEncodeLevel kFormValueLevel = 4;
constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

// A login path written relative to the root is taken below the first root alias.
std::string LoginAddress(const TkxWebSiteLinksFetcher_Options& settings) {
  // Absolute paths are used as written; with no alias the relative path also comes back as is, a
  // case HttpLogin never reaches because it returns early.
  if (UriIsAbsolute(settings.LoginPath) || settings.RootAliases.empty()) return settings.LoginPath;
  return ResolveRedirectLocation(settings.RootAliases.front(), settings.LoginPath);
}

// Copies a cookie the client receives into the session's store under its lock.
void ShareNewCookies(TkxHttp& client, const TkxWebSiteLinksFetcher_Options& settings) {
  // Without both a shared store and its lock, the client keeps its cookies to itself.
  if (settings.CookieManager == nullptr || settings.CookieLock == nullptr) return;
  TkxCookieStore* shared = settings.CookieManager;
  TkxCriticalSection* lock = settings.CookieLock;
  // The callback captures the store and lock pointers, so both must outlive the client; each new
  // cookie is added under the lock.
  client.OnNewCookie = [shared, lock](const TkxCookie& cookie) {
    std::lock_guard<TkxCriticalSection> hold(*lock);
    shared->Add(cookie, CookieNow());
  };
  // The shared cookies are copied into the client first so the request sends them.
  std::lock_guard<TkxCriticalSection> hold(*lock);
  client.CookieStore()->CopyFrom(*shared, CookieNow());
}

}  // namespace

// "user=a&&pass=b=c&remember" gives user, a, pass, b=c, remember: empty pieces are skipped and
// only the first "=" splits. Looping while start <= size reads a last piece with no trailing "&".
// A piece without "=" adds one item, which makes the list odd.
std::vector<std::string> SplitLoginFields(const std::string& fields) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= fields.size()) {
    std::size_t end = fields.find('&', start);
    if (end == std::string::npos) end = fields.size();
    const std::string piece = fields.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    items.push_back(piece.substr(0, equals));
    if (equals != std::string::npos) items.push_back(piece.substr(equals + 1));
  }
  return items;
}

std::string BuildFormBody(const std::vector<std::string>& names_and_values) {
  // An odd count comes from a piece without "=", as in the SplitLoginFields example.
  if (names_and_values.size() % 2 != 0) throw EkxParamsMisMatchError("login fields do not pair up");
  std::string body;
  for (std::size_t i = 0; i + 1 < names_and_values.size(); i += 2) {
    if (!body.empty()) body += "&";
    // Each value is decoded before encoding, so "a%20b" is not encoded twice; names are copied as
    // they stand.
    body += names_and_values[i] + "=" + UriPercentEncode(UriPercentDecode(names_and_values[i + 1]), kFormValueLevel);
  }
  return body;
}

// The fields are paired before any request, so unpaired fields throw before any network traffic.
// The GET's text is discarded; it serves only the cookies it sets. An empty body ends the login
// after that fetch.
void HttpLogin(const TkxWebSiteLinksFetcher_Options& settings) {
  if (!settings.AllowCookies || settings.LoginPath.empty() || settings.RootAliases.empty()) return;
  const std::string body = BuildFormBody(SplitLoginFields(settings.LoginFieldsValues));
  const std::string address = LoginAddress(settings);
  TkxWebPageContentFetcherSelector selector;
  TkxWebPageContentFetcher* fetcher = selector.GetFetcher(settings.RootAliases.front(), &settings);
  fetcher->Reset();
  fetcher->BeginRequests();
  fetcher->GetTextString(address);
  if (body.empty()) return;
  auto* socket_engine = dynamic_cast<TkxSocketEngineFetcher*>(fetcher);
  // Only the socket engine gets redirects turned on for the post, and its earlier setting is
  // restored afterwards.
  const bool redirects = fetcher->GetAllowRedirects();
  if (socket_engine != nullptr) socket_engine->SetAllowRedirects(true);
  fetcher->Reset();
  fetcher->PostTextString(address, body, false);
  if (socket_engine != nullptr) socket_engine->SetAllowRedirects(redirects);
  fetcher->EndRequests();
}

// The fields are flattened into alternating names and values; the list is always even, so the
// pairing check passes.
TkxFormPostResult PostForm(const std::string& address, const TkxNameValueList& fields, const std::string& user_agent) {
  std::vector<std::string> flat;
  for (const auto& [name, value] : fields) {
    flat.push_back(name);
    flat.push_back(value);
  }
  try {
    return RequestText("POST", address, BuildFormBody(flat), kFormContentType, user_agent);
  } catch (const std::exception&) {
    return {};
  }
}

// Any outcome but Done leaves Status at 0 with empty text and headers. The Content-Type decodes to
// a packed kind, content kind in the low byte and charset kind in the high byte, which the text
// decoder takes. An exception partway through resets the whole result.
TkxFormPostResult RequestText(const std::string& method, const std::string& address, const std::string& body,
                              const std::string& content_type, const std::string& user_agent,
                              const std::function<bool()>& should_abort) {
  TkxFormPostResult result;
  try {
    TkxHttp client;
    client.UserAgent = user_agent.empty() ? std::string(kFetcherDefaultUserAgent) : user_agent;
    client.Connection = "close";
    client.ShouldAbort = should_abort;
    std::string content;
    if (client.Request(method, address, body, content_type, content) != TkxHttpOutcome::Done) return result;
    result.Status = client.Response().Status;
    const uint16_t kinds = ContentTypeDecode(client.Response().Header("Content-Type"));
    DecodeContentText(content, "", {static_cast<uint8_t>(kinds & 0xFF), static_cast<uint8_t>(kinds >> 8)}, result.Text);
    result.Headers = client.Response().Headers;
  } catch (const std::exception&) {
    result = TkxFormPostResult{};
  }
  return result;
}

// Basic authentication is set only when the settings ask for it and both name and password are
// non-empty; a proxy is set only when an address is given. The body buffer is discarded; only the
// headers come back.
TkxNameValueList HeadHeaders(const std::string& address, const TkxWebSiteLinksFetcher_Options& settings) {
  try {
    TkxHttp client;
    client.Connection = "close";
    client.UserAgent = settings.UserAgentID.empty() ? std::string(kFetcherDefaultUserAgent) : settings.UserAgentID;
    client.AllowCookies = settings.AllowCookies;
    if (settings.AllowCookies) ShareNewCookies(client, settings);
    if (settings.LoginBasicAuthHeaders && !settings.Username.empty() && !settings.Password.empty()) {
      client.BasicAuthentication = true;
      client.Username = settings.Username;
      client.Password = settings.Password;
    }
    if (!settings.ProxyAddress.empty()) {
      client.ProxyHost = settings.ProxyAddress;
      client.ProxyPort = static_cast<uint16_t>(settings.ProxyPort);
      client.ProxyUsername = settings.ProxyUser;
      client.ProxyPassword = settings.ProxyPass;
    }
    client.TlsVerify = !settings.AllowInvalidCertificates;
    std::string ignored;
    if (client.Request("HEAD", address, {}, {}, ignored) != TkxHttpOutcome::Done) return {};
    return client.Response().Headers;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace velmora
