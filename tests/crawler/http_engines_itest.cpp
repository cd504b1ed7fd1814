// Both web engines against scripted loopback servers: redirects, error bodies,
// compression, time-outs, broken connections, authentication, proxies, header names.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "crawler/fetch/cookie_store.h"
#include "crawler/fetch/failure_codes.h"
#include "crawler/fetch/http_login.h"
#include "crawler/fetch/request_with_retries.h"
#include "foundation/code_tables.h"
#include "foundation/critical_section.h"
#include "tests/crawler/gzip_test_support.h"
#include "tests/crawler/http_test_support.h"
#include "tests/support/loopback.h"
#include "tests/support/script_server.h"

namespace velmora::test {
namespace {

using Engine = TkxScannerEngine;
using Clock = std::chrono::steady_clock;

// A session for RequestWithRetries that never waits between attempts and never asks to stop, so
// retries run back to back and the elapsed time depends only on the server.
class NoDelaySession : public TkxRequestSession {
 public:
  void WaitCrawlDelay() override {}
  bool StopRequested() override { return false; }
};

// Builds a scripted response with the given status, reason and body and an HTML content type with
// a utf-8 charset; callers append further headers to the returned copy.
ScriptResponse Text(int status, const std::string& reason, const std::string& body) {
  ScriptResponse response;
  response.status = status;
  response.reason = reason;
  response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  response.body = body;
  return response;
}

// A loopback address that nothing listens on: connections are refused at once.
std::string RefusingAddress() {
  return "http://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/";
}

// Each TEST_P runs once per engine listed in INSTANTIATE_TEST_SUITE_P, and options_ is built fresh
// from HttpTestOptions for every test instance, so a change in one test never reaches another.
class HttpEngineTest : public ::testing::TestWithParam<Engine> {
 protected:
  Engine engine() const { return GetParam(); }
  // This is the switch for every expectation where the two engines behave differently.
  bool socket_engine() const { return GetParam() == Engine::HttpSocket; }
  TkxWebSiteLinksFetcher_Options options_ = HttpTestOptions(GetParam());
};

// The server answers only the old address with a 302. The single recorded request shows the
// redirect is reported, not followed, and the root-relative Location is resolved against the
// server's base address.
TEST_P(HttpEngineTest, RedirectWithRootRelativeLocationIsReportedNotFollowed) {
  ScriptServer server([](const ScriptRequest& request) {
    if (request.target == "/old/page.html") {
      ScriptResponse moved = Text(302, "Found", "");
      moved.headers.emplace_back("Location", "/new/page.html");
      return moved;
    }
    return Text(200, "OK", "<p>new</p>");
  });
  auto fetcher = MakeWebFetcher(options_);
  // Probe sends a HEAD request, as the check on the recorded method confirms.
  fetcher->Probe(server.base_url() + "old/page.html");
  EXPECT_EQ(CodeOf(*fetcher), 302);
  EXPECT_EQ(fetcher->RedirectTarget(), server.base_url() + "new/page.html");
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.requests()[0].method, "HEAD");
  // HTTP/1.1 for both: an HTTP/1.0 HEAD would close the kept connection.
  EXPECT_EQ(server.requests()[0].version, "HTTP/1.1");
}

// With redirects off, both engines return the 301. The socket engine then leaves RedirectTarget
// empty, while the system engine still resolves the relative Location against "dir/", giving
// base_url + "dir/elsewhere.html".
TEST_P(HttpEngineTest, RedirectsOffHideTheTargetOnlyInTheSocketEngine) {
  options_.AllowRedirects = false;
  ScriptServer server([](const ScriptRequest&) {
    ScriptResponse moved = Text(301, "Moved Permanently", "");
    moved.headers.emplace_back("Location", "elsewhere.html");
    return moved;
  });
  auto fetcher = MakeWebFetcher(options_);
  fetcher->GetContent(server.base_url() + "dir/here.html");
  EXPECT_EQ(CodeOf(*fetcher), 301);
  EXPECT_EQ(fetcher->RedirectTarget(), socket_engine() ? "" : server.base_url() + "dir/elsewhere.html");
  EXPECT_EQ(server.request_count(), 1u);
}

// GetHeaderKinds packs the charset code above the low 8 bits and the content kind in the low byte,
// so ">> 8" selects the charset taken from Content-Type.
TEST_P(HttpEngineTest, ErrorPageKeepsItsBody) {
  ScriptServer server([](const ScriptRequest&) { return Text(404, "Not Found", "<h1>gone</h1>"); });
  auto fetcher = MakeWebFetcher(options_);
  const std::string& content = fetcher->GetContent(server.base_url() + "missing.html");
  EXPECT_EQ(CodeOf(*fetcher), 404);
  EXPECT_EQ(content, "<h1>gone</h1>");
  EXPECT_EQ(fetcher->GetHeaderKinds() >> 8, CharsetCode("utf-8"));
}

// Any request that offers gzip gets a body marked gzip that cannot be inflated, and any other
// request gets a plain page. ConnectUseGetNoHead makes the first attempt a GET so a body is read,
// and ConnectTryCount 3 leaves room for the retry.
TEST_P(HttpEngineTest, BrokenGzipFailsThenTheRetryAsksWithoutCompression) {
  options_.AllowGZipDeflate = true;
  options_.ConnectTryCount = 3;
  options_.ConnectUseGetNoHead = true;
  ScriptServer server([](const ScriptRequest& request) {
    if (request.Header("Accept-Encoding").find("gzip") != std::string::npos) {
      // The length 23 is given explicitly because the literal holds a NUL byte, and the const
      // char* constructor would stop there.
      ScriptResponse broken = Text(200, "OK", std::string("\x1f\x8b\x08\x00garbage-not-deflate", 23));
      broken.headers.emplace_back("Content-Encoding", "gzip");
      return broken;
    }
    return Text(200, "OK", "<p>plain</p>");
  });
  auto fetcher = MakeWebFetcher(options_);
  NoDelaySession session;
  const TkxRequestResult result =
      RequestWithRetries(session, {}, options_, *fetcher, server.base_url() + "page.html", false);
  // The check is "at least two" rather than an exact count, because up to three attempts are
  // allowed.
  if (socket_engine()) {
    // First GET: gzip offered, inflating fails (-7); the retry turns gzip off.
    ASSERT_GE(server.request_count(), 2u);
    EXPECT_NE(server.requests()[0].Header("Accept-Encoding").find("gzip"), std::string::npos);
    EXPECT_EQ(server.requests().back().Header("Accept-Encoding"), "identity");
    EXPECT_EQ(CodeOf(*fetcher), 200);
    ASSERT_NE(result.Content, nullptr);
    EXPECT_EQ(*result.Content, "<p>plain</p>");
  } else {
    // The system engine never asks for compressed bodies.
    EXPECT_EQ(server.requests()[0].Header("Accept-Encoding"), "");
    EXPECT_EQ(CodeOf(*fetcher), 200);
  }
}

TEST_P(HttpEngineTest, SocketEngineReportsTheDecompressionError) {
  if (!socket_engine()) GTEST_SKIP() << "the system engine does not decompress";
  options_.AllowGZipDeflate = true;
  ScriptServer server([](const ScriptRequest&) {
    ScriptResponse broken = Text(200, "OK", "definitely not gzip");
    broken.headers.emplace_back("Content-Encoding", "gzip");
    return broken;
  });
  auto fetcher = MakeWebFetcher(options_);
  fetcher->GetContent(server.base_url());
  EXPECT_EQ(CodeOf(*fetcher), kCommErrorDecompress);
}

// The port is held open but never accepts, so the connect waits until TimeOutConnect expires. The
// bounds from 900 to 4000 ms prove the wait was the configured second, with slack for a slow
// machine.
TEST_P(HttpEngineTest, ConnectTimeOut) {
  UnacceptingPort unreachable;
  options_.TimeOutConnect = 1000;
  auto fetcher = MakeWebFetcher(options_);
  const auto start = Clock::now();
  fetcher->Probe("http://127.0.0.1:" + std::to_string(unreachable.port()) + "/");
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  // Only the socket engine reports a distinct connect time-out; the system engine reports a
  // general communication error.
  EXPECT_EQ(CodeOf(*fetcher), socket_engine() ? kTimeoutConnect : kCommError);
  EXPECT_GE(waited, 900);
  EXPECT_LT(waited, 4000);
}

// The server waits 3000 ms before it answers, while the read limit is 1000 ms. Finishing under
// 2900 ms proves the fetcher gave up instead of waiting for the late response.
TEST_P(HttpEngineTest, ReadTimeOut) {
  options_.TimeOutRead = 1000;
  ScriptServer server([](const ScriptRequest&) {
    ScriptResponse slow = Text(200, "OK", "late");
    slow.delay_before_ms = 3000;
    return slow;
  });
  auto fetcher = MakeWebFetcher(options_);
  const auto start = Clock::now();
  fetcher->GetContent(server.base_url());
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_EQ(CodeOf(*fetcher), socket_engine() ? kTimeoutRead : kCommError);
  EXPECT_LT(waited, 2900);
}

// The server resets the connection after sending 1000 of the 100000 announced body bytes.
TEST_P(HttpEngineTest, ResetInsideTheBody) {
  ScriptServer server([](const ScriptRequest&) {
    ScriptResponse cut = Text(200, "OK", std::string(100000, 'x'));
    cut.reset_after_body_bytes = 1000;
    return cut;
  });
  auto fetcher = MakeWebFetcher(options_);
  const std::string& content = fetcher->GetContent(server.base_url() + "big.html");
  // A body cut short is a failed request, never a 200 with part of the file.
  EXPECT_EQ(CodeOf(*fetcher), socket_engine() ? kCommErrorSocket : kCommError);
  EXPECT_TRUE(content.empty());
}

// Chunks of `size` bytes of `fill`, framed for a chunked body, for ever.
std::function<bool(std::string&)> EndlessChunks(std::size_t size) {
  // Each call writes one chunk: a hex size line, for example "10000\r\n" for 64 KiB, then the
  // bytes and a CRLF. It returns true so streaming continues, and it never sends the zero-size
  // last chunk.
  return [size](std::string& piece) {
    char length[32];
    std::snprintf(length, sizeof length, "%zx\r\n", size);
    piece = length + std::string(size, 'x') + "\r\n";
    return true;
  };
}

// Writes size unframed bytes per call and always returns true. It is meant for a close-delimited
// body that never ends on its own.
std::function<bool(std::string&)> EndlessBytes(std::size_t size) {
  return [size](std::string& piece) {
    piece.assign(size, 'y');
    return true;
  };
}

// The page limit is 1 MiB and the file limit is 2 MiB. The three paths cover an endless chunked
// page, an endless close-delimited page and a file whose declared 3 MiB exceeds the file limit.
// Each must fail as too large within 10 s, so the fetcher stops reading instead of draining the
// stream.
TEST_P(HttpEngineTest, BodiesOverTheSizeLimitEndTheRequestAsTooLarge) {
  options_.MaxResponseSizePages = 1;
  options_.MaxResponseSizeFiles = 2;
  ScriptServer server([](const ScriptRequest& request) {
    ScriptResponse response;
    if (request.target == "/chunked.html") {
      // Raw responses bypass Text, so the server writes only this header block and then whatever
      // the stream function produces.
      response.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
      response.stream = EndlessChunks(64 * 1024);
    } else if (request.target == "/unending.html") {
      response.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";
      response.stream = EndlessBytes(64 * 1024);
    } else if (request.target == "/declared.bin") {
      response.headers = {{"Content-Type", "application/octet-stream"}};
      response.body.assign(3 * 1024 * 1024, 'z');
    } else {
      // A file may be larger than a page: 1.5 MiB passes the file limit of 2 MiB.
      response.headers = {{"Content-Type", "application/octet-stream"}};
      response.body.assign(3 * 512 * 1024, 'z');
    }
    return response;
  });
  auto fetcher = MakeWebFetcher(options_);
  for (const char* path : {"chunked.html", "unending.html", "declared.bin"}) {
    const auto start = Clock::now();
    const std::string& content = fetcher->GetContent(server.base_url() + path);
    EXPECT_EQ(CodeOf(*fetcher), kResponseTooLarge) << path;
    EXPECT_TRUE(content.empty()) << path;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << path;
  }
  // The last fetch on the same fetcher shows that the earlier failures leave it usable, and that
  // octet-stream bodies are measured against the larger file limit.
  EXPECT_EQ(fetcher->GetContent(server.base_url() + "file.bin").size(), 3u * 512 * 1024);
  EXPECT_EQ(CodeOf(*fetcher), 200);
}

// The page is far beyond BodyInMemoryBytes. After each request the returned string must hold the
// whole page, no spilled content may be active and the save folder must be empty. The page is
// tried with and without a declared length.
TEST_P(HttpEngineTest, APagePastTheMemoryBoundArrivesWholeAndLeavesNoTemporaryFile) {
  TempDir save;
  options_.SaveFilesPath = save.path().string() + "/";
  options_.BodyInMemoryBytes = 64 * 1024;
  std::string page = "<html><body>";
  while (page.size() < 3 * 1024 * 1024) page += "<p>" + std::to_string(page.size()) + "</p>";
  page += "</body></html>";
  // page is captured by reference; it is declared before server, so it outlives the server thread
  // that reads it.
  ScriptServer server([&page](const ScriptRequest& request) {
    ScriptResponse response = Text(200, "OK", page);
    // Without a declared length nothing is known of the size before the bytes come.
    response.omit_content_length = request.target == "/closed.html";
    return response;
  });
  auto fetcher = MakeWebFetcher(options_);
  for (const char* path : {"declared.html", "closed.html"}) {
    const std::string& content = fetcher->GetContent(server.base_url() + path);
    EXPECT_EQ(CodeOf(*fetcher), 200) << path;
    // EXPECT_TRUE is used instead of EXPECT_EQ so that a failure prints only the sizes, not two
    // strings of 3 MiB.
    EXPECT_TRUE(content == page) << path << ": " << content.size() << " bytes";
    EXPECT_FALSE(fetcher->SpilledContent().Active()) << path;
    EXPECT_TRUE(std::filesystem::is_empty(save.path())) << path;
  }
}

TEST_P(HttpEngineTest, CompressionBombIsTooLarge) {
  if (!socket_engine()) GTEST_SKIP() << "the system engine does not decompress";
  options_.AllowGZipDeflate = true;
  // 64 MiB of zeros compress to a small body. Inflating it must stop as too large within 5 s,
  // without the test setting any size limit itself.
  const std::string bomb = Gzipped(std::string(64 * 1024 * 1024, '\0'));
  ScriptServer server([&bomb](const ScriptRequest&) {
    ScriptResponse response = Text(200, "OK", bomb);
    response.headers.emplace_back("Content-Encoding", "gzip");
    return response;
  });
  auto fetcher = MakeWebFetcher(options_);
  const auto start = Clock::now();
  EXPECT_TRUE(fetcher->GetContent(server.base_url()).empty());
  EXPECT_EQ(CodeOf(*fetcher), kResponseTooLarge);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

// Content-Length announces 1000 bytes, but one byte arrives every 100 ms. The 5000 ms read limit
// never trips because bytes keep coming; only the 1500 ms transfer limit ends the request, and
// both engines report kTimeoutGeneric.
TEST_P(HttpEngineTest, TricklingBodyEndsAtTheTransferTimeLimit) {
  options_.TimeOutRead = 5000;
  options_.TimeOutTransfer = 1500;
  ScriptServer server([](const ScriptRequest&) {
    ScriptResponse response;
    response.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n";
    response.stream = [](std::string& piece) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      piece = "x";
      return true;
    };
    return response;
  });
  auto fetcher = MakeWebFetcher(options_);
  const auto start = Clock::now();
  fetcher->GetContent(server.base_url());
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_EQ(CodeOf(*fetcher), kTimeoutGeneric);
  EXPECT_GE(waited, 1400);
  // Without the limit the body takes 100 s; the margin is for a busy machine.
  EXPECT_LT(waited, 10000);
}

TEST_P(HttpEngineTest, ChunkFramingErrorIsAFailureNotA200) {
  ScriptServer server([](const ScriptRequest&) {
    ScriptResponse response;
    // "zz" is not a hexadecimal chunk size, so the body cannot be framed even though the status
    // line says 200.
    response.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n";
    return response;
  });
  auto fetcher = MakeWebFetcher(options_);
  EXPECT_TRUE(fetcher->GetContent(server.base_url()).empty());
  EXPECT_EQ(CodeOf(*fetcher), kCommError);
}

// With LoginBasicAuthHeaders set, a success means the credentials went out either up front or
// after the 401 challenge. The test checks only that the last request carried exactly the accepted
// header.
TEST_P(HttpEngineTest, BasicAuthentication) {
  options_.Username = "ann";
  options_.Password = "s3cret";
  options_.LoginBasicAuthHeaders = true;
  const std::string expected = "Basic YW5uOnMzY3JldA==";
  // The server grants access only for this exact Authorization value; anything else, including no
  // header at all, gets the challenge.
  ScriptServer server([&](const ScriptRequest& request) {
    if (request.Header("Authorization") == expected) return Text(200, "OK", "in");
    ScriptResponse challenge = Text(401, "Unauthorized", "out");
    challenge.headers.emplace_back("WWW-Authenticate", "Basic realm=\"t\"");
    return challenge;
  });
  auto fetcher = MakeWebFetcher(options_);
  fetcher->GetContent(server.base_url());
  EXPECT_EQ(CodeOf(*fetcher), 200);
  EXPECT_EQ(server.requests().back().Header("Authorization"), expected);
}

TEST_P(HttpEngineTest, HeaderNamesInLowerCaseAreIgnoredOnlyByTheSystemEngine) {
  ScriptServer server([](const ScriptRequest&) {
    ScriptResponse response;
    // Every header name here is lower case. The status stays 200 for both engines, because
    // "Connection: close" ends the body whatever happens to the lower-case content-length.
    response.raw =
        "HTTP/1.1 200 OK\r\ncontent-type: text/css; charset=utf-8\r\ncontent-length: 4\r\n"
        "Connection: close\r\n\r\nb{x}";
    return response;
  });
  auto fetcher = MakeWebFetcher(options_);
  fetcher->GetContent(server.base_url() + "style");
  EXPECT_EQ(CodeOf(*fetcher), 200);
  // The low byte of GetHeaderKinds is the content kind; only the socket engine reads it from a
  // lower-case "content-type".
  const uint8_t kind = static_cast<uint8_t>(fetcher->GetHeaderKinds() & 0xFF);
  if (socket_engine()) {
    EXPECT_EQ(kind, ContentKindCode("text/css"));
  } else {
    EXPECT_EQ(kind, 1);  // not announced
  }
}

// The proxy answers with the request target it received. Getting back "via proxy " plus the full
// origin address, with the origin never contacted, proves the request went through the proxy in
// absolute form and carried the proxy credentials.
TEST_P(HttpEngineTest, HttpProxyWithBasicAuthentication) {
  ScriptServer origin([](const ScriptRequest&) { return Text(200, "OK", "origin"); });
  ScriptServer proxy([&](const ScriptRequest& request) {
    if (request.Header("Proxy-Authorization") != "Basic cHg6cHc=") {
      ScriptResponse challenge = Text(407, "Proxy Authentication Required", "");
      challenge.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"p\"");
      return challenge;
    }
    return Text(200, "OK", "via proxy " + request.target);
  });
  // The proxy variables of the process are saved so they can be put back after the single request.
  std::optional<std::string> saved_proxy;
  std::optional<std::string> saved_no_proxy;
  if (const char* value = std::getenv("http_proxy")) saved_proxy = value;
  if (const char* value = std::getenv("no_proxy")) saved_no_proxy = value;
  // The socket engine takes the proxy and its credentials from the options. The system engine
  // reads http_proxy with the credentials in the address, and no_proxy is removed so the loopback
  // address is not exempted.
  if (socket_engine()) {
    options_.ProxyAddress = "127.0.0.1";
    options_.ProxyPort = proxy.port();
    options_.ProxyUser = "px";
    options_.ProxyPass = "pw";
  } else {
    setenv("http_proxy", ("http://px:pw@127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    unsetenv("no_proxy");
  }
  auto fetcher = MakeWebFetcher(options_);
  const std::string address = origin.base_url() + "page.html";
  const std::string content = fetcher->GetContent(address);
  // The environment is restored right after the only request. A no_proxy that was unset before
  // stays unset.
  if (saved_proxy)
    setenv("http_proxy", saved_proxy->c_str(), 1);
  else
    unsetenv("http_proxy");
  if (saved_no_proxy) setenv("no_proxy", saved_no_proxy->c_str(), 1);
  EXPECT_EQ(CodeOf(*fetcher), 200);
  EXPECT_EQ(content, "via proxy " + address);
  EXPECT_EQ(origin.request_count(), 0u);
}

// The name generator labels each instance with EngineName instead of a numeric index.
INSTANTIATE_TEST_SUITE_P(Engines, HttpEngineTest, ::testing::Values(Engine::HttpSocket, Engine::HttpSystem),
                         [](const ::testing::TestParamInfo<Engine>& info) { return EngineName(info.param); });

TEST(HttpSocketEngineTest, CredentialsOfferedOnceAfterAChallenge) {
  TkxWebSiteLinksFetcher_Options options = HttpTestOptions(Engine::HttpSocket);
  options.Username = "ann";
  options.Password = "wrong";
  // The server challenges every request, so the count of exactly two shows the socket engine does
  // not keep retrying with credentials that fail.
  ScriptServer server([](const ScriptRequest&) {
    ScriptResponse challenge = Text(401, "Unauthorized", "no");
    challenge.headers.emplace_back("WWW-Authenticate", "Basic realm=\"t\"");
    return challenge;
  });
  auto fetcher = MakeWebFetcher(options);
  fetcher->GetContent(server.base_url());
  EXPECT_EQ(CodeOf(*fetcher), 401);
  // Without basic authentication headers: the first request goes bare, the challenge
  // gets the project's credentials once, and the second refusal ends it.
  ASSERT_EQ(server.request_count(), 2u);
  EXPECT_EQ(server.requests()[0].Header("Authorization"), "");
  EXPECT_EQ(server.requests()[1].Header("Authorization"), "Basic YW5uOndyb25n");
}

// HttpLogin first GETs the form, which sets "pre", then POSTs the fields and gets a 302 that sets
// "session". Both cookies must land in the shared store, which a later fetcher picks up.
TEST(HttpSocketEngineTest, LoginCookiesGoIntoTheSharedStoreAndWithLaterRequests) {
  TkxCookieStore shared;
  TkxCriticalSection lock;
  ScriptServer server([](const ScriptRequest& request) {
    if (request.target == "/login" && request.method == "GET") {
      ScriptResponse form = Text(200, "OK", "<form>");
      form.headers.emplace_back("Set-Cookie", "pre=1; Path=/");
      return form;
    }
    if (request.target == "/login" && request.method == "POST") {
      ScriptResponse done = Text(302, "Found", "");
      done.headers.emplace_back("Location", "/home");
      done.headers.emplace_back("Set-Cookie", "session=abc; Path=/; HttpOnly");
      return done;
    }
    return Text(200, "OK", "page");
  });
  TkxWebSiteLinksFetcher_Options options = HttpTestOptions(Engine::HttpSocket);
  options.RootAliases = {server.base_url()};
  options.LoginPath = server.base_url() + "login";
  options.LoginFieldsValues = "user=ann&pass=a%20b c";
  options.CookieManager = &shared;
  options.CookieLock = &lock;
  HttpLogin(options);
  ASSERT_EQ(server.request_count(), 2u);
  EXPECT_EQ(server.requests()[1].method, "POST");
  // An escape already in the field value is kept as is, and the raw space is encoded as %20.
  EXPECT_EQ(server.requests()[1].body, "user=ann&pass=a%20b%20c");
  EXPECT_EQ(server.requests()[1].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(shared.Count(), 2u);

  // A worker's fetcher takes the shared cookies at the start of its requests.
  auto fetcher = MakeWebFetcher(options);
  // The shared cookies are taken at BeginRequests, so this call must come before GetContent for
  // the Cookie header to carry them.
  fetcher->BeginRequests();
  fetcher->GetContent(server.base_url() + "members/page.html");
  fetcher->EndRequests();
  EXPECT_EQ(server.requests().back().Header("Cookie"), "pre=1; session=abc");
}

TEST(HttpSocketEngineTest, CookiesOffSendNone) {
  ScriptServer server([](const ScriptRequest&) {
    ScriptResponse response = Text(200, "OK", "x");
    response.headers.emplace_back("Set-Cookie", "a=1");
    return response;
  });
  TkxWebSiteLinksFetcher_Options options = HttpTestOptions(Engine::HttpSocket);
  // With cookies off, the cookie set by the first response is not sent on the second request.
  options.AllowCookies = false;
  auto fetcher = MakeWebFetcher(options);
  fetcher->GetContent(server.base_url());
  fetcher->GetContent(server.base_url());
  EXPECT_EQ(server.requests().back().Header("Cookie"), "");
}

// The server closes the connection after "/close". The 200 for "c" shows the fetcher opens a new
// connection instead of failing on the dead one.
TEST(HttpSocketEngineTest, PersistentConnectionIsReusedAndRecreatedAfterServerClose) {
  ScriptServer server([](const ScriptRequest& request) {
    ScriptResponse response = Text(200, "OK", "x");
    response.close_after = request.target == "/close";
    return response;
  });
  TkxWebSiteLinksFetcher_Options options = HttpTestOptions(Engine::HttpSocket);
  options.ConnectUsePersistent = true;
  auto fetcher = MakeWebFetcher(options);
  for (const char* path : {"a", "b", "close", "c"}) {
    fetcher->GetContent(server.base_url() + path);
    EXPECT_EQ(CodeOf(*fetcher), 200) << path;
  }
  EXPECT_EQ(server.request_count(), 4u);
  // With persistent connections on, no Connection header is sent; without them it is "close", as
  // the next test expects.
  EXPECT_EQ(server.requests()[0].Header("Connection"), "");
}

TEST(HttpSocketEngineTest, RequestHeadersFromTheSettings) {
  ScriptServer server([](const ScriptRequest&) { return Text(200, "OK", "x"); });
  TkxWebSiteLinksFetcher_Options options = HttpTestOptions(Engine::HttpSocket);
  options.RequestHeaderAcceptLanguage = "de-de,de";
  options.CustomRequestHeaders = {"X-Trace: 42", "X-Other: yes"};
  auto fetcher = MakeWebFetcher(options);
  fetcher->Probe(server.base_url());
  const ScriptRequest request = server.requests().at(0);
  EXPECT_EQ(request.Header("Accept-Language"), "de-de,de");
  EXPECT_EQ(request.Header("X-Trace"), "42");
  EXPECT_EQ(request.Header("X-Other"), "yes");
  // The User-Agent, Accept and Accept-Charset values come from HttpTestOptions and the engine's
  // defaults, not from this test.
  EXPECT_EQ(request.Header("User-Agent"), "velmora-test");
  EXPECT_EQ(request.Header("Accept"), "text/xml,application/xml,application/xhtml+xml,text/html,text/plain,*/*");
  EXPECT_EQ(request.Header("Accept-Charset"), "utf-8,*;q=0.5");
  EXPECT_EQ(request.Header("Connection"), "close");
}

TEST(HttpSocketEngineTest, MultipartPostIsOneWellFormedFormPart) {
  ScriptServer server([](const ScriptRequest&) { return Text(200, "OK", "ok"); });
  TkxWebSiteLinksFetcher_Options options = HttpTestOptions(Engine::HttpSocket);
  auto fetcher = MakeWebFetcher(options);
  EXPECT_EQ(fetcher->PostTextString(server.base_url() + "check", "<p>x</p>", true), "ok");
  const ScriptRequest request = server.requests().at(0);
  // The boundary is compared as a literal, so the engine must use this fixed string in both the
  // Content-Type header and the body.
  const std::string boundary = "---------------------------7d537a1f3b03e6";
  EXPECT_EQ(request.Header("Content-Type"), "multipart/form-data; boundary=" + boundary);
  // The single part is named "fragment", and its content is "<html></html>", a CRLF, then the
  // posted text.
  EXPECT_EQ(request.body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"fragment\"\r\n\r\n" +
                              "<html></html>\r\n<p>x</p>\r\n--" + boundary + "--\r\n");
}

TEST(HttpValidationRequestsTest, FormPostDecodesTheAnswerAndHeadRequestCarriesTheSessionsCredentials) {
  ScriptServer server([](const ScriptRequest& request) {
    if (request.method == "POST") {
      ScriptResponse answer;
      // The answer declares a utf-16 charset, and PostForm must convert the body into the code
      // page. It must also return the response headers as name/value pairs.
      answer.headers = {{"Content-Type", "text/plain; charset=utf-16"}, {"X-Errors", "2"}};
      // The length 10 is given explicitly because the literal contains NUL bytes.
      answer.body = std::string(
          "\xFF\xFE"
          "c\0a\0f\0\xE9\0",
          10);
      return answer;
    }
    ScriptResponse head = Text(200, "OK", "");
    head.headers.emplace_back("X-Validator-Status", "Invalid");
    return head;
  });
  const TkxFormPostResult posted =
      PostForm(server.base_url() + "check", {{"fragment", "<p>a&b</p>"}, {"out", "xml"}}, "velmora-test");
  EXPECT_EQ(posted.Text, "caf\xc3\xa9");  // from UTF-16 into the code page (UTF-8 here)
  EXPECT_NE(
      std::find(posted.Headers.begin(), posted.Headers.end(), std::pair<std::string, std::string>("X-Errors", "2")),
      posted.Headers.end());
  const ScriptRequest post = server.requests().at(0);
  // PostForm percent-encodes <, >, / and &, so the & inside the value cannot split it into two
  // fields.
  EXPECT_EQ(post.body, "fragment=%3Cp%3Ea%26b%3C%2Fp%3E&out=xml");
  EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(post.Header("User-Agent"), "velmora-test");

  TkxCookieStore shared;
  TkxCriticalSection lock;
  TkxWebSiteLinksFetcher_Options options = HttpTestOptions(Engine::HttpSocket);
  options.CookieManager = &shared;
  options.CookieLock = &lock;
  options.LoginBasicAuthHeaders = true;
  options.Username = "ann";
  options.Password = "secret";
  // HeadHeaders sends a HEAD with the basic credentials from the options and returns the response
  // headers, keeping the query string in the target.
  const TkxNameValueList headers = HeadHeaders(server.base_url() + "check?uri=x", options);
  EXPECT_NE(
      std::find(headers.begin(), headers.end(), std::pair<std::string, std::string>("X-Validator-Status", "Invalid")),
      headers.end());
  const ScriptRequest head = server.requests().at(1);
  EXPECT_EQ(head.method, "HEAD");
  EXPECT_EQ(head.target, "/check?uri=x");
  EXPECT_EQ(head.Header("Authorization"), "Basic YW5uOnNlY3JldA==");

  // Failures give empty results, never exceptions.
  const std::string refusing = RefusingAddress();
  EXPECT_TRUE(PostForm(refusing + "check", {{"a", "b"}}, "").Text.empty());
  EXPECT_TRUE(HeadHeaders(refusing, options).empty());
}

}  // namespace
}  // namespace velmora::test
