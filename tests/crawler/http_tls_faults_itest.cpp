// TLS faults as real sites show them: each ends its address with a code that names the
// reason, on both engines and within the connect time-out, and nothing that came over an
// unverified connection is kept unless the project accepts invalid certificates.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "crawler/fetch/failure_codes.h"
#include "crawler/session/links_fetcher.h"
#include "session_test_support.h"
#include "tests/crawler/http_test_support.h"
#include "tests/support/nginx_server.h"

namespace velmora::test {
namespace {

using Engine = TkxScannerEngine;
using Clock = std::chrono::steady_clock;

constexpr int32_t kConnectTimeout = 1500;
// Far longer than the connect time-out: a handshake that waited for it would show.
constexpr int32_t kReadTimeout = 9000;
// What a loaded machine may add to a time-out before the request ends.
constexpr auto kSlack = std::chrono::milliseconds(1500);

const std::string kPage = "<html><body><a href=\"next.html\">next</a></body></html>";

// A server that accepts TCP connections and never finishes a TLS handshake: it reads the
// client's hello, sends `answer` (nothing, or the first bytes of a hello of its own) and
// then goes quiet until it is destroyed.
class StalledHandshakeServer {
 public:
  explicit StalledHandshakeServer(std::string answer) : answer_(std::move(answer)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("no loopback listener");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~StalledHandshakeServer() {
    stopping_ = true;
    thread_.join();
    for (const pollfd& entry : fds_) close(entry.fd);
  }
  StalledHandshakeServer(const StalledHandshakeServer&) = delete;
  StalledHandshakeServer& operator=(const StalledHandshakeServer&) = delete;

  uint16_t port() const { return port_; }

 private:
  void Serve() {
    fds_.push_back({listener_, POLLIN, 0});
    std::vector<bool> answered(1, true);
    while (!stopping_) {
      if (poll(fds_.data(), fds_.size(), 50) <= 0) continue;
      for (std::size_t i = 0; i < fds_.size(); ++i) {
        if ((fds_[i].revents & POLLIN) == 0) continue;
        if (i == 0) {
          const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
          if (client >= 0) fds_.push_back({client, POLLIN, 0});
          answered.push_back(false);
          continue;
        }
        char hello[4096];
        if (read(fds_[i].fd, hello, sizeof hello) <= 0) {
          fds_[i].events = 0;  // the client left; keep the descriptor until the end
          continue;
        }
        if (!answered[i] && !answer_.empty()) {
          [[maybe_unused]] const ssize_t sent = write(fds_[i].fd, answer_.data(), answer_.size());
        }
        answered[i] = true;
      }
    }
  }

  std::string answer_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::vector<pollfd> fds_;
  std::thread thread_;
};

// The start of a TLS 1.2 ServerHello: a handshake record that announces 122 bytes and
// brings 26 of them.
std::string HalfAServerHello() {
  std::string record = {'\x16', '\x03', '\x03', '\x00', '\x7a', '\x02', '\x00', '\x00', '\x76', '\x03', '\x03'};
  record.append(15, '\x5a');
  return record;
}

enum class Fault { Expired, WrongHost, SelfSigned, UnknownAuthority, SilentServer, StallsHalfway, Tls10Only };

struct FaultCase {
  const char* name;
  Fault fault;
  int code;             // with certificates checked
  bool passes_allowed;  // with invalid certificates accepted: the page; otherwise `code` again
};

// One fault served on loopback for the object's lifetime, with the test authority trusted
// through SSL_CERT_FILE (so only the fault itself can refuse the site).
class FaultySite {
 public:
  explicit FaultySite(Fault fault) {
    site_.Write("index.html", kPage);
    site_.Write("next.html", "<html><body>next</body></html>");
    const uint16_t port = FreeLoopbackPort();
    std::string config;
    switch (fault) {
      case Fault::Expired:
        config = TlsListenConfig(port, authority_.IssueExpired("server", "IP:127.0.0.1"));
        break;
      case Fault::WrongHost:
        config = TlsListenConfig(port, authority_.Issue("server", "DNS:elsewhere.test,IP:127.0.0.2"));
        break;
      case Fault::SelfSigned:
        config = TlsListenConfig(port, self_signed_.emplace());
        break;
      case Fault::UnknownAuthority:
        config = TlsListenConfig(port, stranger_.emplace().Issue("server", "IP:127.0.0.1"));
        break;
      case Fault::Tls10Only:
        // OpenSSL still speaks TLS 1.0 at security level 0; clients of today refuse it.
        config = TlsListenConfig(port, authority_.Issue("server", "IP:127.0.0.1")) +
                 "ssl_protocols TLSv1;\nssl_ciphers 'DEFAULT:@SECLEVEL=0';\n";
        break;
      case Fault::SilentServer:
      case Fault::StallsHalfway:
        stalled_.emplace(fault == Fault::StallsHalfway ? HalfAServerHello() : std::string());
        root_ = "https://127.0.0.1:" + std::to_string(stalled_->port()) + "/";
        return;
    }
    nginx_.emplace(site_.path(), config);
    root_ = "https://127.0.0.1:" + std::to_string(port) + "/";
  }

  const std::string& root() const { return root_; }
  std::string error_log() const { return nginx_ ? nginx_->error_log() : std::string(); }

 private:
  TestCertificateAuthority authority_;
  ScopedCertificateFile trust_{authority_.certificate()};
  std::optional<TestCertificateAuthority> stranger_;
  std::optional<SelfSignedCertificate> self_signed_;
  TempDir site_;
  std::optional<NginxServer> nginx_;
  std::optional<StalledHandshakeServer> stalled_;
  std::string root_;
};

TkxWebSiteLinksFetcher_Options FaultOptions(Engine engine, bool allow_invalid) {
  TkxWebSiteLinksFetcher_Options options = HttpTestOptions(engine);
  options.TimeOutConnect = kConnectTimeout;
  options.TimeOutRead = kReadTimeout;
  options.AllowInvalidCertificates = allow_invalid;
  return options;
}

class TlsFaultTest : public ::testing::TestWithParam<std::tuple<Engine, FaultCase>> {};

TEST_P(TlsFaultTest, EndsWithItsReasonWithinTheConnectTimeOut) {
  const auto& [engine, c] = GetParam();
  const FaultySite site(c.fault);
  for (const bool allow_invalid : {false, true}) {
    SCOPED_TRACE(allow_invalid ? "invalid certificates accepted" : "certificates checked");
    const TkxWebSiteLinksFetcher_Options options = FaultOptions(engine, allow_invalid);
    auto fetcher = MakeWebFetcher(options);
    const Clock::time_point start = Clock::now();
    const std::string content = fetcher->GetContent(site.root() + "index.html");
    const Clock::duration elapsed = Clock::now() - start;

    const bool passes = allow_invalid && c.passes_allowed;
    EXPECT_EQ(CodeOf(*fetcher), passes ? 200 : c.code) << site.error_log();
    EXPECT_EQ(content, passes ? kPage : std::string()) << "what came over a refused connection is kept";
    EXPECT_LT(elapsed, std::chrono::milliseconds(kConnectTimeout) + kSlack);
    if (c.code == kTlsHandshakeTimeout) {
      EXPECT_GE(elapsed, std::chrono::milliseconds(kConnectTimeout - 50));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TlsFaultTest,
    ::testing::Combine(::testing::Values(Engine::HttpSocket, Engine::HttpSystem),
                       ::testing::Values(FaultCase{"Expired", Fault::Expired, kTlsCertificateExpired, true},
                                         FaultCase{"WrongHost", Fault::WrongHost, kTlsHostMismatch, true},
                                         FaultCase{"SelfSigned", Fault::SelfSigned, kTlsSelfSigned, true},
                                         FaultCase{"UnknownAuthority", Fault::UnknownAuthority, kTlsUntrustedIssuer,
                                                   true},
                                         FaultCase{"SilentServer", Fault::SilentServer, kTlsHandshakeTimeout, false},
                                         FaultCase{"StallsHalfway", Fault::StallsHalfway, kTlsHandshakeTimeout, false},
                                         FaultCase{"Tls10Only", Fault::Tls10Only, kTlsProtocolRefused, false})),
    [](const auto& info) { return std::string(EngineName(std::get<0>(info.param))) + std::get<1>(info.param).name; });

// A scan with a save folder over a site whose certificate expired: the start address
// keeps the code and the scan log names the reason, and nothing is saved until the
// project accepts invalid certificates.
class TlsFaultCrawlTest : public ::testing::TestWithParam<Engine> {};

TEST_P(TlsFaultCrawlTest, AnExpiredSiteIsSavedOnlyWhenInvalidCertificatesAreAccepted) {
  const FaultySite site(Fault::Expired);
  for (const bool allow_invalid : {false, true}) {
    SCOPED_TRACE(allow_invalid ? "invalid certificates accepted" : "certificates checked");
    TempDir copy;
    TkxWebSiteLinksFetcher_Options options = FaultOptions(GetParam(), allow_invalid);
    options.PathDelimiter = "/";
    options.RootAliases = {site.root()};
    options.StartPaths = {site.root() + "index.html"};
    options.MaxConnections = 2;
    options.ListDepthLevelPaths = -1;
    options.ScanDepthLevelPaths = -1;
    options.SaveFilesPath = copy.path().string() + "/";
    options.SaveFilesLinkConversion = "/";
    std::mutex mutex;
    std::vector<std::string> failures;
    options.OnScanLog = [&](const TkxUriInfo*, const TkxUriInitLinkItem*, std::string_view text) {
      if (!text.starts_with("InfoRequestLink_Handle:")) return;
      std::lock_guard<std::mutex> hold(mutex);
      failures.emplace_back(text);
    };
    TkxWebSiteLinksFetcher session;
    session.SetOptions(options);
    session.StartFetch(false);
    const auto records = Summarise(session.InternalList());

    ASSERT_TRUE(records.contains("index.html"));
    const int code = ResponseIndexToCode(records.at("index.html").code);
    std::vector<std::string> saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(copy.path())) {
      if (entry.is_regular_file()) saved.push_back(entry.path().filename().string());
    }
    if (allow_invalid) {
      EXPECT_EQ(code, 200);
      EXPECT_FALSE(copy.Read("index.html").empty());
      EXPECT_FALSE(copy.Read("next.html").empty());
      EXPECT_TRUE(failures.empty());
    } else {
      EXPECT_EQ(code, kTlsCertificateExpired);
      EXPECT_FALSE(records.contains("next.html")) << "links were read from a refused page";
      EXPECT_TRUE(saved.empty()) << saved.front();
      const std::string line =
          "InfoRequestLink_Handle:1\r\n" + site.root() + "index.html\r\nrcTlsCertificateExpired -13";
      EXPECT_NE(std::find(failures.begin(), failures.end(), line), failures.end())
          << ::testing::PrintToString(failures);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, TlsFaultCrawlTest, ::testing::Values(Engine::HttpSocket, Engine::HttpSystem),
                         [](const ::testing::TestParamInfo<Engine>& info) { return EngineName(info.param); });

}  // namespace
}  // namespace velmora::test
