// HTTPS as a new project meets it: both engines keep their connections (and resume TLS
// sessions), send the session's cookies, verify certificates against the trust store that
// SSL_CERT_FILE names, and the default engine needs no OpenSSL option for any of it.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "crawler/fetch/cookie_store.h"
#include "crawler/fetch/failure_codes.h"
#include "crawler/session/links_fetcher.h"
#include "foundation/critical_section.h"
#include "session_test_support.h"
#include "tests/crawler/http_test_support.h"
#include "tests/support/nginx_server.h"

namespace velmora::test {
namespace {

using Engine = TkxScannerEngine;

constexpr int kPages = 12;

// Every answer names its connection and whether its TLS session was resumed.
const std::string kConnectionHeaders =
    "add_header X-Connection $connection always;\n"
    "add_header X-Tls-Resumed $ssl_session_reused always;\n";

std::string SiteConfig() {
  return kConnectionHeaders +
         "ssl_session_cache shared:tls:1m;\n"
         "location = /nginx-status { stub_status; }\n"
         "location /closing/ { keepalive_timeout 0; " +
         kConnectionHeaders +
         "}\n"
         "location = /login { add_header Set-Cookie \"session=open; Path=/; Secure\"; return 200 \"welcome\"; }\n"
         "location = /members.html { if ($cookie_session != \"open\") { return 403; } }\n";
}

// A site of a home page, numbered pages, a page for members and pages whose server
// closes the connection after each answer.
void WriteSite(const TempDir& site) {
  std::string home = "<html><body>";
  for (int i = 0; i < kPages; ++i) {
    const std::string name = "p" + std::to_string(i) + ".html";
    site.Write(name, "<html><body><a href=\"index.html\">home</a></body></html>");
    site.Write("closing/" + name, "<html><body>closing</body></html>");
    home += "<a href=\"" + name + "\">" + name + "</a>";
  }
  site.Write("members.html", "<html><body>members only</body></html>");
  site.Write("index.html", home + "<a href=\"members.html\">members</a></body></html>");
}

// The value of header `name` in raw header text ("Name: value" lines).
std::string HeaderValue(const std::string& headers, const std::string& name) {
  const std::string prefix = name + ":";
  for (std::size_t start = 0; start < headers.size();) {
    std::size_t end = headers.find('\n', start);
    if (end == std::string::npos) end = headers.size();
    const std::string line = headers.substr(start, end - start);
    start = end + 1;
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    const std::size_t value = line.find_first_not_of(' ', prefix.size());
    const std::size_t stop = line.find_last_not_of("\r ");
    return value == std::string::npos ? std::string() : line.substr(value, stop + 1 - value);
  }
  return {};
}

struct Answer {
  int code;
  std::string connection;
  std::string resumed;
};

// One request as the request procedure makes it.
Answer Get(TkxWebPageContentFetcher& fetcher, const std::string& address) {
  fetcher.Reset();
  fetcher.BeginRequests();
  fetcher.GetContent(address);
  fetcher.EndRequests();
  const std::string headers = fetcher.GetResponseHeaders();
  return {CodeOf(fetcher), HeaderValue(headers, "X-Connection"), HeaderValue(headers, "X-Tls-Resumed")};
}

// The site of WriteSite served over HTTPS on 127.0.0.1, with a certificate from an
// authority of its own.
struct HttpsSite {
  TestCertificateAuthority authority;
  TlsFiles server = authority.Issue("server", "IP:127.0.0.1");
  TempDir site;
  uint16_t port = FreeLoopbackPort();
  std::string root = "https://127.0.0.1:" + std::to_string(port) + "/";
  std::optional<NginxServer> nginx;

  HttpsSite() {
    WriteSite(site);
    nginx.emplace(site.path(), TlsListenConfig(port, server) + SiteConfig());
  }
};

class HttpsEngineTest : public ::testing::TestWithParam<Engine> {
 protected:
  HttpsSite https_;
  const std::string& root_ = https_.root;
  ScopedCertificateFile trust_{https_.authority.certificate()};

  // A new project's settings: persistent connections, cookies, certificates checked,
  // no OpenSSL tool folder.
  TkxWebSiteLinksFetcher_Options Options() const {
    TkxWebSiteLinksFetcher_Options options = HttpTestOptions(GetParam());
    options.ConnectUsePersistent = true;
    options.SSLToolPath.clear();
    return options;
  }
};

TEST_P(HttpsEngineTest, ManyRequestsShareOneConnection) {
  const TkxWebSiteLinksFetcher_Options options = Options();
  auto fetcher = MakeWebFetcher(options);
  std::set<std::string> connections;
  for (int i = 0; i < kPages; ++i) {
    const Answer answer = Get(*fetcher, root_ + "p" + std::to_string(i) + ".html");
    ASSERT_EQ(answer.code, 200) << i << "\n" << https_.nginx->error_log();
    ASSERT_FALSE(answer.connection.empty()) << fetcher->GetResponseHeaders();
    connections.insert(answer.connection);
  }
  EXPECT_EQ(connections.size(), 1u);
}

TEST_P(HttpsEngineTest, ANewConnectionResumesTheTlsSession) {
  const TkxWebSiteLinksFetcher_Options options = Options();
  auto fetcher = MakeWebFetcher(options);
  std::set<std::string> connections;
  for (int i = 0; i < 4; ++i) {
    const Answer answer = Get(*fetcher, root_ + "closing/p" + std::to_string(i) + ".html");
    ASSERT_EQ(answer.code, 200) << i << "\n" << https_.nginx->error_log();
    connections.insert(answer.connection);
    // The first connection makes the full handshake; the server closes each one.
    EXPECT_EQ(answer.resumed, i == 0 ? "." : "r") << i;
  }
  EXPECT_EQ(connections.size(), 4u);
}

TEST_P(HttpsEngineTest, TheSessionsCookiesGoWithEveryRequest) {
  TkxCookieStore shared;
  TkxCriticalSection lock;
  TkxWebSiteLinksFetcher_Options options = Options();
  options.CookieManager = &shared;
  options.CookieLock = &lock;

  auto stranger = MakeWebFetcher(options);
  EXPECT_EQ(Get(*stranger, root_ + "members.html").code, 403);

  auto login = MakeWebFetcher(options);
  EXPECT_EQ(Get(*login, root_ + "login").code, 200);
  ASSERT_EQ(shared.Count(), 1u) << "the cookie set over HTTPS joins the session's store";
  // Another worker's fetcher, made before the cookie came, sends it all the same.
  EXPECT_EQ(Get(*stranger, root_ + "members.html").code, 200);

  options.AllowCookies = false;
  auto without = MakeWebFetcher(options);
  EXPECT_EQ(Get(*without, root_ + "members.html").code, 403);
}

INSTANTIATE_TEST_SUITE_P(Engines, HttpsEngineTest, ::testing::Values(Engine::HttpSocket, Engine::HttpSystem),
                         [](const ::testing::TestParamInfo<Engine>& info) { return EngineName(info.param); });

// Which certificates a run accepts: the trust store decides, nothing else.
struct CertificateCase {
  const char* name;
  bool trust_authority;   // SSL_CERT_FILE names the test authority; otherwise it is unset
  const char* alt_names;  // of the server's certificate
  bool allow_invalid;
  int code;  // 200, or the refusal's reason
};

class HttpsCertificateTest : public ::testing::TestWithParam<std::tuple<Engine, CertificateCase>> {};

TEST_P(HttpsCertificateTest, TrustStoreDecides) {
  const auto& [engine, c] = GetParam();
  TestCertificateAuthority authority;
  const TlsFiles server = authority.Issue("server", c.alt_names);
  TempDir site;
  site.Write("index.html", "<html></html>");
  const uint16_t port = FreeLoopbackPort();
  NginxServer nginx(site.path(), TlsListenConfig(port, server));
  ScopedCertificateFile trust(c.trust_authority ? std::optional<std::string>(authority.certificate()) : std::nullopt);

  TkxWebSiteLinksFetcher_Options options = HttpTestOptions(engine);
  options.AllowInvalidCertificates = c.allow_invalid;
  auto fetcher = MakeWebFetcher(options);
  const Answer answer = Get(*fetcher, "https://127.0.0.1:" + std::to_string(port) + "/index.html");
  EXPECT_EQ(answer.code, c.code) << nginx.error_log();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpsCertificateTest,
    ::testing::Combine(
        ::testing::Values(Engine::HttpSocket, Engine::HttpSystem),
        ::testing::Values(CertificateCase{"Trusted", true, "IP:127.0.0.1", false, 200},
                          CertificateCase{"UnknownAuthority", false, "IP:127.0.0.1", false, kTlsUntrustedIssuer},
                          CertificateCase{"OtherName", true, "DNS:elsewhere.test", false, kTlsHostMismatch},
                          CertificateCase{"UnknownAllowed", false, "IP:127.0.0.1", true, 200})),
    [](const auto& info) { return std::string(EngineName(std::get<0>(info.param))) + std::get<1>(info.param).name; });

// The socket engine's fetchers share their TLS sessions: a fetcher that never connected
// resumes the session another one made, and a session made without checking the
// certificate is never resumed by a fetcher that checks it.
TEST(HttpsSessionsTest, FetchersResumeEachOthersSessionsOnlyUnderTheSameTrust) {
  const HttpsSite https;
  const NginxServer& nginx = *https.nginx;
  const std::string root = https.root + "closing/";

  {
    ScopedCertificateFile trust(https.authority.certificate());
    const TkxWebSiteLinksFetcher_Options options = HttpTestOptions(Engine::HttpSocket);
    auto first = MakeWebFetcher(options);
    const Answer made = Get(*first, root + "p0.html");
    ASSERT_EQ(made.code, 200) << nginx.error_log();
    auto second = MakeWebFetcher(options);
    const Answer resumed = Get(*second, root + "p1.html");
    EXPECT_EQ(resumed.code, 200);
    EXPECT_NE(resumed.connection, made.connection);
    EXPECT_EQ(resumed.resumed, "r") << "a new fetcher made a full handshake";
  }

  ScopedCertificateFile untrusted(std::nullopt);
  TkxWebSiteLinksFetcher_Options lax = HttpTestOptions(Engine::HttpSocket);
  lax.AllowInvalidCertificates = true;
  auto unchecked = MakeWebFetcher(lax);
  ASSERT_EQ(Get(*unchecked, root + "p2.html").code, 200) << nginx.error_log();
  auto strict = MakeWebFetcher(HttpTestOptions(Engine::HttpSocket));
  EXPECT_EQ(Get(*strict, root + "p3.html").code, kTlsUntrustedIssuer);
}

// nginx's count of accepted connections so far (its status page, asked over plain HTTP on
// a connection of its own, which it counts too).
int AcceptedConnections(const NginxServer& nginx) {
  TkxWebSiteLinksFetcher_Options options = HttpTestOptions(Engine::HttpSocket);
  auto fetcher = MakeWebFetcher(options);
  const std::string status = fetcher->GetContent(nginx.base_url() + "nginx-status");
  const std::size_t line = status.find("requests\n");
  if (CodeOf(*fetcher) != 200 || line == std::string::npos) return -1;
  return std::stoi(status.substr(line + 9));
}

TEST(HttpsCrawlTest, ANewProjectCopiesAnHttpsSiteOnKeptConnectionsWithItsLoginCookie) {
  const HttpsSite https;
  const NginxServer& nginx = *https.nginx;
  ScopedCertificateFile trust(https.authority.certificate());
  const std::string& root = https.root;

  TkxWebSiteLinksFetcher_Options options = SiteCrawlOptions(root, Engine::HttpSocket, 2);
  options.ConnectUsePersistent = true;
  options.ConnectUseGetNoHead = true;
  options.LoginPath = "login";
  TkxWebSiteLinksFetcher session;
  session.SetOptions(options);
  session.StartFetch(false);
  const auto records = Summarise(session.InternalList());

  for (int i = 0; i < kPages; ++i) {
    const std::string name = "p" + std::to_string(i) + ".html";
    ASSERT_TRUE(records.contains(name)) << name;
    EXPECT_EQ(ResponseIndexToCode(records.at(name).code), 200) << name;
  }
  ASSERT_TRUE(records.contains("members.html"));
  EXPECT_EQ(ResponseIndexToCode(records.at("members.html").code), 200) << "the login's cookie was not sent";
  // kPages + 4 requests (probe, login, home, members); a connection per worker (a worker
  // that ended idle may come back with a new one), the probe's, the login's and the
  // status request's own.
  const int accepted = AcceptedConnections(nginx);
  EXPECT_GT(accepted, 0);
  EXPECT_LE(accepted, 2 * options.MaxConnections + 3);
}

}  // namespace
}  // namespace velmora::test
