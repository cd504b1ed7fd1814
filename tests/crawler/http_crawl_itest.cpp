// Whole crawls over loopback web servers: the same site through either engine and any
// number of connections gives the same records; TLS verification; robots.txt.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "crawler/fetch/failure_codes.h"
#include "crawler/options/crawl_state.h"
#include "crawler/session/links_fetcher.h"
#include "session_test_support.h"
#include "tests/crawler/http_test_support.h"
#include "tests/support/nginx_server.h"
#include "tests/support/script_server.h"

namespace velmora::test {
namespace {

using Engine = TkxScannerEngine;
using Records = std::map<std::string, RecordSummary>;

// This is resolved once at start-up; canonical throws if the fixture site is absent, so a missing
// fixture fails before any test runs.
const std::filesystem::path kSite =
    std::filesystem::canonical(std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/fixtures/crawler/analysis/site");

// Turns on every link source the session has, so the compared crawls cover as many kinds of
// reference as the fixture site holds.
TkxWebSiteLinksFetcher_Options WebCrawlOptions(const std::string& root, Engine engine, int connections) {
  TkxWebSiteLinksFetcher_Options options = SiteCrawlOptions(root, engine, connections);
  options.SearchLinksAllTags = true;
  options.SearchLinksFormTags = true;
  options.SearchLinksJavascript = true;
  options.CollectWebsiteDataExAllRefs = true;
  return options;
}

// The records are summarised as soon as StartFetch(false) returns, so this relies on that call
// running the crawl to its end.
Records Crawl(const TkxWebSiteLinksFetcher_Options& options) {
  TkxWebSiteLinksFetcher session;
  session.SetOptions(options);
  session.StartFetch(false);
  return Summarise(session.InternalList());
}

// Crawls the same site four times: the socket and the system engine, each with one and with eight
// connections, with persistent connections only in the eight-connection runs. Every run must match
// the first in map order, and the redirect rule makes old.html a 301 record.
TEST(HttpCrawlTest, EveryEngineAndConnectionCountFindsTheSameRecords) {
  NginxServer nginx(kSite, "location = /old.html { return 301 /about.html; }\n");
  std::map<std::string, Records> runs;
  for (Engine engine : {Engine::HttpSocket, Engine::HttpSystem}) {
    for (int connections : {1, 8}) {
      TkxWebSiteLinksFetcher_Options options = WebCrawlOptions(nginx.base_url(), engine, connections);
      options.ConnectUsePersistent = connections == 8;
      runs[std::string(EngineName(engine)) + "/" + std::to_string(connections)] = Crawl(options);
    }
  }
  const Records& first = runs.begin()->second;
  ASSERT_GE(first.size(), 8u);
  EXPECT_EQ(ResponseIndexToCode(first.at("index.html").code), 200);
  EXPECT_EQ(ResponseIndexToCode(first.at("style.css").code), 200);
  EXPECT_EQ(ResponseIndexToCode(first.at("old.html").code), 301);
  for (const auto& [name, records] : runs) EXPECT_EQ(records, first) << name << "\n" << nginx.error_log();
}

// Members initialise in declaration order. The port must exist before the root and the nginx
// config that use it, and the certificate before the config's TLS section, so reordering these
// fields breaks the fixture.
class HttpsTest : public ::testing::TestWithParam<Engine> {
 protected:
  SelfSignedCertificate certificate_;
  uint16_t tls_port_ = FreeLoopbackPort();
  std::string https_root_ = "https://127.0.0.1:" + std::to_string(tls_port_) + "/";
  // /proto answers 302 with a protocol-relative Location; absolute_redirect off stops nginx from
  // turning it into a full address, so the fetcher must supply the scheme itself.
  NginxServer nginx_{kSite, TlsListenConfig(tls_port_, certificate_) +
                                "location = /proto { absolute_redirect off; return 302 \"//127.0.0.1:" +
                                std::to_string(tls_port_) + "/about.html\"; }\n"};
  TkxWebSiteLinksFetcher_Options Options() const { return HttpTestOptions(GetParam()); }
};

// The same address fails with the self-signed code under default options and loads once
// AllowInvalidCertificates is set.
TEST_P(HttpsTest, SelfSignedCertificateIsRefusedUnlessAllowed) {
  TkxWebSiteLinksFetcher_Options options = Options();
  auto strict = MakeWebFetcher(options);
  strict->GetContent(https_root_ + "about.html");
  EXPECT_EQ(CodeOf(*strict), kTlsSelfSigned);

  options.AllowInvalidCertificates = true;
  auto lenient = MakeWebFetcher(options);
  const std::string content = lenient->GetContent(https_root_ + "about.html");
  EXPECT_EQ(CodeOf(*lenient), 200) << nginx_.error_log();
  EXPECT_NE(content.find("<html"), std::string::npos);
}

// Probe reports the 302 itself instead of following it, and the target inherits https from the
// address that was asked for.
TEST_P(HttpsTest, ProtocolRelativeLocationKeepsHttps) {
  TkxWebSiteLinksFetcher_Options options = Options();
  options.AllowInvalidCertificates = true;
  auto fetcher = MakeWebFetcher(options);
  fetcher->Probe(https_root_ + "proto");
  EXPECT_EQ(CodeOf(*fetcher), 302);
  EXPECT_EQ(fetcher->RedirectTarget(), https_root_ + "about.html");
}

TEST_P(HttpsTest, TunnelThroughAnAuthenticatingProxy) {
  if (GetParam() != Engine::HttpSocket) GTEST_SKIP() << "the system engine's proxy comes from the environment";
  // The handler's default response is never used for the page; the proxy only has to open the
  // CONNECT tunnel and record the requests.
  ScriptServer proxy([](const ScriptRequest&) { return ScriptResponse{}; });
  proxy.EnableTunnel();
  TkxWebSiteLinksFetcher_Options options = Options();
  options.AllowInvalidCertificates = true;
  options.ProxyAddress = "127.0.0.1";
  options.ProxyPort = proxy.port();
  options.ProxyUser = "px";
  options.ProxyPass = "pw";
  auto fetcher = MakeWebFetcher(options);
  fetcher->GetContent(https_root_ + "about.html");
  EXPECT_EQ(CodeOf(*fetcher), 200);
  ASSERT_GE(proxy.request_count(), 1u);
  // The first request the proxy sees must be the CONNECT that names the TLS host and port, with a
  // Basic Proxy-Authorization header because user and password are set.
  const ScriptRequest connect = proxy.requests()[0];
  EXPECT_EQ(connect.method, "CONNECT");
  EXPECT_EQ(connect.target, "127.0.0.1:" + std::to_string(tls_port_));
  EXPECT_EQ(connect.Header("Proxy-Authorization"), "Basic cHg6cHc=");

  // The tunnel stands but the server's certificate does not: the address fails as it
  // would without the proxy, not as the proxy's "200 Connection established".
  options.AllowInvalidCertificates = false;
  auto strict = MakeWebFetcher(options);
  strict->GetContent(https_root_ + "about.html");
  EXPECT_EQ(CodeOf(*strict), kTlsSelfSigned);
}

// Names each instantiation after its engine, so a failure shows which engine ran.
INSTANTIATE_TEST_SUITE_P(Engines, HttpsTest, ::testing::Values(Engine::HttpSocket, Engine::HttpSystem),
                         [](const ::testing::TestParamInfo<Engine>& info) { return EngineName(info.param); });

// robots.txt has a group for another agent that forbids everything, and a wildcard group that
// forbids /private/ with a one-second crawl delay; the session must follow only the wildcard
// group. With four connections the requests could overlap, so the spacing check below shows that
// the delay holds across workers.
TEST(HttpCrawlTest, RobotsTxtRulesAndCrawlDelayAreObeyed) {
  using Clock = std::chrono::steady_clock;
  // The handler may run on several server threads at once, so the log of targets and arrival times
  // is guarded.
  std::mutex mutex;
  std::vector<std::pair<std::string, Clock::time_point>> seen;
  const std::map<std::string, std::string> pages = {
      {"/robots.txt", "User-agent: otherbot\nDisallow: /\n\nUser-agent: *\nDisallow: /private/\nCrawl-delay: 1\n"},
      {"/index.html", "<a href=\"a.html\">a</a> <a href=\"private/p.html\">p</a> <a href=\"b.html\">b</a>"},
      {"/a.html", "<a href=\"index.html\">home</a>"},
      {"/b.html", "<a href=\"private/q.html\">q</a>"},
  };
  ScriptServer server([&](const ScriptRequest& request) {
    {
      std::lock_guard<std::mutex> hold(mutex);
      seen.emplace_back(request.target, Clock::now());
    }
    ScriptResponse response;
    const auto page = pages.find(request.target);
    if (page == pages.end()) {
      response.status = 404;
      response.reason = "Not Found";
      return response;
    }
    response.headers = {{"Content-Type", request.target == "/robots.txt" ? "text/plain" : "text/html"}};
    response.body = page->second;
    return response;
  });
  TkxWebSiteLinksFetcher_Options options = WebCrawlOptions(server.base_url(), Engine::HttpSocket, 4);
  options.RobotsFileObey = true;
  options.RobotsFileObey_CrawlDelay = true;
  options.ConnectUseGetNoHead = true;
  const Records records = Crawl(options);

  // p.html is still recorded and flagged as blocked by robots.txt, while the loop below checks
  // that it was never requested.
  ASSERT_TRUE(records.contains("private/p.html"));
  EXPECT_TRUE(records.at("private/p.html").state & kCrawlStateRobotsBlocked);
  EXPECT_EQ(ResponseIndexToCode(records.at("a.html").code), 200);
  EXPECT_EQ(ResponseIndexToCode(records.at("b.html").code), 200);
  std::vector<Clock::time_point> starts;
  for (const auto& [target, when] : seen) {
    EXPECT_EQ(target.find("/private/"), std::string::npos) << target;
    // Only page requests are checked for spacing; robots.txt is left out.
    if (target != "/robots.txt") starts.push_back(when);
  }
  ASSERT_GE(starts.size(), 3u);
  std::sort(starts.begin(), starts.end());
  // The gate spaces the requests' starts a second apart; their arrival here also carries the
  // jitter of sending them (up to ~150 ms seen on a machine loaded twentyfold).
  for (std::size_t i = 1; i < starts.size(); ++i) {
    // 700 ms leaves 300 ms of the one-second delay for the sending jitter noted above.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(starts[i] - starts[i - 1]).count(), 700);
  }
}

// Relative links on a page whose address holds a query, and references that are no
// addresses (placeholders, scripts, phone numbers), next to a real image and a mail link.
TEST(HttpCrawlTest, QueryPagesAndOtherSchemesAskForNothingBeyondTheSite) {
  std::mutex mutex;
  std::set<std::string> seen;
  // Each relative reference resolves against the query page's directory. From /blog/?page=2, "./"
  // gives /blog/, "?page=3" gives /blog/?page=3 and "pic.png" gives /blog/pic.png. From
  // /blog/2026/launch/, "../../?page=2" leads back to /blog/?page=2.
  const std::map<std::string, std::string> pages = {
      {"/index.html", "<a href=\"blog/?page=2\">blog</a>"},
      {"/blog/?page=2",
       "<a href=\"./\">all</a> <a href=\"2026/launch/\">post</a> <a href=\"?page=3\">next</a>"
       "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"> <img src=\"pic.png\">"
       "<a href=\"tel:+4420\">call</a> <a href=\"mailto:me@example.org\">mail</a>"
       "<iframe src=\"about:blank\"></iframe> <a href=\"javascript:void(0)\">x</a>"
       "<video src=\"blob:http://example.org/9c1d\"></video>"},
      {"/blog/?page=3", "<a href=\"./\">all</a> <a href=\"?page=2\">back</a>"},
      {"/blog/", "<a href=\"2026/launch/\">post</a>"},
      {"/blog/2026/launch/", "<a href=\"../../?page=2\">blog</a> <a href=\"./\">self</a>"},
      {"/blog/pic.png", "png"},
  };
  ScriptServer server([&](const ScriptRequest& request) {
    {
      std::lock_guard<std::mutex> hold(mutex);
      seen.insert(request.target);
    }
    ScriptResponse response;
    const auto page = pages.find(request.target);
    if (page == pages.end()) {
      response.status = 404;
      response.reason = "Not Found";
      return response;
    }
    response.headers = {{"Content-Type", request.target.ends_with(".png") ? "image/png" : "text/html"}};
    response.body = page->second;
    return response;
  });
  TkxWebSiteLinksFetcher_Options options = WebCrawlOptions(server.base_url(), Engine::HttpSocket, 2);
  options.ConnectUseGetNoHead = true;
  const Records records = Crawl(options);

  // The data, tel, mailto, about, javascript and blob references yield no internal records; only
  // the six site addresses do.
  std::set<std::string> keys;
  for (const auto& [key, record] : records) keys.insert(key);
  EXPECT_EQ(keys, (std::set<std::string>{"index.html", "blog/?page=2", "blog/?page=3", "blog/", "blog/2026/launch/",
                                         "blog/pic.png"}));
  // The session asks for the root and robots.txt before the start page.
  seen.erase("/");
  seen.erase("/robots.txt");
  // After the two set-up requests, the server saw exactly the six site pages, so no reference of
  // another scheme was sent to it.
  EXPECT_EQ(seen, (std::set<std::string>{"/index.html", "/blog/?page=2", "/blog/?page=3", "/blog/",
                                         "/blog/2026/launch/", "/blog/pic.png"}));
}

// With every crawler forbidden, the start page is recorded as robots-blocked instead of being
// fetched.
TEST(HttpCrawlTest, ASiteThatForbidsEveryCrawlerIsNotCrawled) {
  std::mutex mutex;
  std::vector<std::string> seen;
  ScriptServer server([&](const ScriptRequest& request) {
    {
      std::lock_guard<std::mutex> hold(mutex);
      seen.push_back(request.target);
    }
    ScriptResponse response;
    response.headers = {{"Content-Type", request.target == "/robots.txt" ? "text/plain" : "text/html"}};
    response.body = request.target == "/robots.txt" ? "User-agent: *\nDisallow: /\n" : "<a href=\"a.html\">a</a>";
    return response;
  });
  TkxWebSiteLinksFetcher_Options options = WebCrawlOptions(server.base_url(), Engine::HttpSocket, 2);
  options.RobotsFileObey = true;
  const Records records = Crawl(options);
  ASSERT_TRUE(records.contains("index.html"));
  EXPECT_TRUE(records.at("index.html").state & kCrawlStateRobotsBlocked);
  // Only the root's own address is asked for, before robots.txt, to learn its other names.
  for (const std::string& target : seen) EXPECT_TRUE(target == "/robots.txt" || target == "/") << target;
}

TEST(HttpCrawlTest, UnreachableHostsAreAskedOnceAndRemembered) {
  uint16_t closed_port;
  {
    // The server closes when this block ends, leaving a loopback port that refuses connections.
    ScriptServer gone([](const ScriptRequest&) { return ScriptResponse(); });
    closed_port = gone.port();
  }
  // An empty label fails in the resolver itself, so no name server is ever asked.
  const std::string nowhere = "http://nohost..invalid/";
  const std::string refusing = "http://127.0.0.1:" + std::to_string(closed_port) + "/";
  std::string page;
  // Fifty scripts on the unresolvable host and fifty images on the refusing port, so both hosts
  // have many addresses waiting at once.
  for (int i = 0; i < 50; ++i) {
    page += "<script src=\"" + nowhere + "s" + std::to_string(i) + ".js\"></script>";
    page += "<img src=\"" + refusing + "i" + std::to_string(i) + ".png\">";
  }
  ScriptServer server([&](const ScriptRequest&) {
    ScriptResponse response;
    response.headers = {{"Content-Type", "text/html"}};
    response.body = page;
    return response;
  });
  TkxWebSiteLinksFetcher_Options options = WebCrawlOptions(server.base_url(), Engine::HttpSocket, 4);
  options.VerifyExternalLinks = true;
  options.CollectWebsiteDataExAllCats = true;
  options.ConnectTryCount = 3;
  options.ConnectTryWait = 300;
  std::mutex mutex;
  std::map<std::string, int> failed_attempts;
  // Counts each log line of a failed request, giving it to the unresolvable host when the text
  // names that host and to the refusing port otherwise.
  options.OnScanLog = [&](const TkxUriInfo*, const TkxUriInitLinkItem*, std::string_view text) {
    if (!text.starts_with("InfoRequestLink_Handle:")) return;
    std::lock_guard<std::mutex> hold(mutex);
    ++failed_attempts[std::string(text).find(nowhere) != std::string::npos ? nowhere : refusing];
  };
  TkxWebSiteLinksFetcher session;
  session.SetOptions(options);
  session.StartFetch(false);

  for (const std::string& host : {nowhere, refusing}) {
    SCOPED_TRACE(host);
    std::set<uint8_t> codes;
    int records = 0;
    for (int32_t i = 0; i < session.ExternalList().Count(); ++i) {
      const TkxUriInfo* record = session.ExternalList().Record(i);
      if (!std::string(record->GetFullAddress()).starts_with(host)) continue;
      ++records;
      codes.insert(record->ResponseCode);
    }
    EXPECT_EQ(records, 50);
    // One code per host shows that later addresses took the remembered result instead of making
    // their own attempts.
    ASSERT_EQ(codes.size(), 1u) << "every address of the host has the code its first request got";
    EXPECT_LT(ResponseIndexToCode(*codes.begin()), 0);
  }
  // Each connection may have asked before the host was known; a name that does not
  // resolve is never asked twice by one request, a refusing port keeps its retries.
  EXPECT_LE(failed_attempts[nowhere], options.MaxConnections);
  EXPECT_LE(failed_attempts[refusing], options.MaxConnections * options.ConnectTryCount);
}

// Sixty links compete for ten admissions among eight workers. RecordedAddresses must stop at
// exactly 10, so admission and recording must never let two workers both take the last place.
TEST(HttpCrawlTest, MaxAddressesIsExactWhileManyWorkersAddAtOnce) {
  std::string home = "<html><body>";
  for (int i = 0; i < 60; ++i) home += "<a href=\"p" + std::to_string(i) + ".html\">p</a>";
  home += "</body></html>";
  ScriptServer server([&](const ScriptRequest& request) {
    ScriptResponse response;
    response.headers = {{"Content-Type", "text/html"}};
    response.body = request.target == "/index.html" ? home : "<html><body>leaf</body></html>";
    // Slow answers keep every worker between its admission and its record at once.
    if (request.target != "/index.html") response.delay_before_ms = 150;
    return response;
  });
  TkxWebSiteLinksFetcher_Options options = WebCrawlOptions(server.base_url(), Engine::HttpSocket, 8);
  options.MaxAddresses = 10;
  TkxWebSiteLinksFetcher session;
  session.SetOptions(options);
  session.StartFetch(false);
  EXPECT_EQ(session.RecordedAddresses(), 10);
}

}  // namespace
}  // namespace velmora::test
