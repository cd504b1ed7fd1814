/*
 * Drives the request procedure with scripted fetchers and a recording session to pin down when an
 * address is asked again: which answers are final, when HEAD turns into GET within a round, when a
 * new round starts after the crawl delay and a pause, and how gzip and persistence are changed
 * during the attempts and set back from the project settings at the end. Attempts with a failing
 * answer are written to the scan log with their number, the address and the answer's caption. One
 * test checks that the real socket engine's recreated client keeps the fetcher's settings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "crawler/fetch/request_with_retries.h"
#include "crawler/fetch/socket_engine_fetcher.h"
#include "tests/crawler/minimal_settings.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Appears in every logged line between the attempt number and the caption.
constexpr const char* kAddress = "http://shop.example/lamps/";

// A fetcher whose answers are scripted: each request takes the next code (the last one
// repeats). Records the requests and the settings the request procedure changes.
template <typename Base>
class ScriptedFetcher : public Base {
 public:
  // codes must hold at least one entry; the last one answers all later requests.
  explicit ScriptedFetcher(std::vector<int> codes) : codes_(std::move(codes)) {}

  void Probe(const std::string& address) override {
    requests.push_back("HEAD");
    Answer(address);
  }
  std::string& GetContent(const std::string& address) override {
    requests.push_back("GET");
    Answer(address);
    // Each GET hands back the same small page, which the result exposes as Content.
    this->FContentStream = "<p>lamp</p>";
    return this->FContentStream;
  }
  bool GetPersistent() override { return persistent; }
  void SetPersistent(bool on) override {
    persistent = on;
    changes.push_back(on ? "persistent on" : "persistent off");
  }
  bool GetAllowGZip() override { return gzip; }
  void SetAllowGZip(bool on) override {
    gzip = on;
    changes.push_back(on ? "gzip on" : "gzip off");
  }
  void BeginRequests() override { changes.push_back("begin"); }
  void EndRequests() override { changes.push_back("end"); }

  std::vector<std::string> requests;
  std::vector<std::string> changes;
  bool persistent = false;
  bool gzip = false;
  bool throw_after_answer = false;

 private:
  void Answer(const std::string& address) {
    this->SetAddress(address);
    // With {501, 200} the first request gets 501 and every later one 200, since the index is
    // clamped to the last entry.
    this->SetResponseCodeValue(codes_[std::min(next_++, codes_.size() - 1)]);
    // Kinds 5 and 2 reappear in the result as HeaderKinds 5 | (2 << 8) = 517.
    this->FHeaderContentKind = 5;
    this->FHeaderCharsetKind = 2;
    // Throwing after the code is set lets the procedure still read the code once it has caught the
    // exception.
    if (throw_after_answer) throw std::runtime_error("connection reset");
  }

  std::vector<int> codes_;
  std::size_t next_ = 0;
};

// Deriving from the socket engine fetcher lets the procedure recreate the client, which is
// recorded in changes.
class SocketEngineFake : public ScriptedFetcher<TkxSocketEngineFetcher> {
 public:
  using ScriptedFetcher::ScriptedFetcher;
  void RecreateClient() override { changes.push_back("recreate"); }
};
using PlainFake = ScriptedFetcher<TkxWebFetcher>;

class RecordingSession : public TkxRequestSession {
 public:
  // Called once per round, so rounds counts how many rounds began.
  void WaitCrawlDelay() override { ++rounds; }
  bool StopRequested() override { return stop; }
  void Pause(int32_t ms) override { pauses.push_back(ms); }

  int rounds = 0;
  bool stop = false;
  std::vector<int32_t> pauses;
};

class RequestWithRetriesTest : public ::testing::Test {
 protected:
  RequestWithRetriesTest() {
    // Request logging passes no record and no item; only the text is kept.
    settings_.OnScanLog = [this](const TkxUriInfo* record, const TkxUriInitLinkItem* item, std::string_view text) {
      EXPECT_EQ(record, nullptr);
      EXPECT_EQ(item, nullptr);
      log_.emplace_back(text);
    };
  }

  template <typename Fetcher>
  TkxRequestResult Run(Fetcher& fetcher, bool head_preferred = false) {
    return RequestWithRetries(session_, stopwatches_, settings_, fetcher, kAddress, head_preferred);
  }

  TkxWebSiteLinksFetcher_Options settings_ =
      test::MinimalCrawlSettings();  // defaults: 3 attempts, 5000 ms apart, HEAD first
  RecordingSession session_;
  TkxStopwatch request_watch_;
  TkxStopwatch attempt_watch_;
  TkxRequestStopwatches stopwatches_{&request_watch_, &attempt_watch_};
  std::vector<std::string> log_;
};

TEST_F(RequestWithRetriesTest, FinalAnswersAreNotRetried) {
  // 405 is final too: no GET follows a HEAD that answers it.
  for (int code : {200, 301, 404, 405}) {
    PlainFake fetcher({code});
    const TkxRequestResult result = Run(fetcher);
    EXPECT_THAT(fetcher.requests, ElementsAre("HEAD")) << code;
    EXPECT_EQ(result.Content, nullptr) << code;
    // Even without content the answer's kinds come back packed: 5 | (2 << 8) = 517.
    EXPECT_EQ(result.HeaderKinds, 5 | (2 << 8)) << code;
  }
  EXPECT_THAT(session_.pauses, IsEmpty());
  EXPECT_THAT(log_, IsEmpty());
}

TEST_F(RequestWithRetriesTest, ForbiddenHeadIsAskedOnceMoreWithGetAndLogged) {
  PlainFake fetcher({403});
  const TkxRequestResult result = Run(fetcher);
  EXPECT_THAT(fetcher.requests, ElementsAre("HEAD", "GET"));
  // The GET after a refused HEAD waits the default 5000 ms but stays in round 1; both attempts are
  // logged, numbered 1 and 2, their parts joined by CRLF.
  EXPECT_THAT(session_.pauses, ElementsAre(5000));
  EXPECT_EQ(session_.rounds, 1);
  ASSERT_NE(result.Content, nullptr);
  EXPECT_EQ(*result.Content, "<p>lamp</p>");
  EXPECT_THAT(log_, ElementsAre("InfoRequestLink_Handle:1\r\nhttp://shop.example/lamps/\r\nForbidden 403",
                                "InfoRequestLink_Handle:2\r\nhttp://shop.example/lamps/\r\nForbidden 403"));
}

TEST_F(RequestWithRetriesTest, TimeOutsUseEveryAttemptAndEachRoundStartsWithHead) {
  PlainFake fetcher({-6});
  Run(fetcher);
  // Three attempts in all: HEAD, then GET within the first round, then HEAD again as round 2
  // begins, with 5000 ms before each retry.
  EXPECT_THAT(fetcher.requests, ElementsAre("HEAD", "GET", "HEAD"));
  EXPECT_THAT(session_.pauses, ElementsAre(5000, 5000));
  EXPECT_EQ(session_.rounds, 2);  // the switch to GET stays within the first round
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[2], "InfoRequestLink_Handle:3\r\nhttp://shop.example/lamps/\r\nrcTimeoutRead -6");
}

TEST_F(RequestWithRetriesTest, RefusedCertificatesEndAtOnceAndNameTheirReasonInTheLog) {
  // Refused certificates and protocols end after one HEAD with no pause; each caption names the
  // reason and its code.
  const std::vector<std::pair<int, std::string>> cases = {
      {-13, "rcTlsCertificateExpired -13"}, {-14, "rcTlsHostMismatch -14"},    {-15, "rcTlsSelfSigned -15"},
      {-16, "rcTlsUntrustedIssuer -16"},    {-18, "rcTlsProtocolRefused -18"}, {-19, "rcTlsCertificateInvalid -19"},
  };
  for (const auto& [code, caption] : cases) {
    log_.clear();
    PlainFake fetcher({code});
    Run(fetcher);
    EXPECT_THAT(fetcher.requests, ElementsAre("HEAD")) << code;
    EXPECT_THAT(log_, ElementsAre("InfoRequestLink_Handle:1\r\nhttp://shop.example/lamps/\r\n" + caption)) << code;
  }
  EXPECT_THAT(session_.pauses, IsEmpty());
}

TEST_F(RequestWithRetriesTest, AnUnfinishedHandshakeIsRetriedAsATimeOut) {
  PlainFake fetcher({-17});
  // -17 goes through the same HEAD, GET, HEAD sequence as a time-out.
  Run(fetcher);
  EXPECT_THAT(fetcher.requests, ElementsAre("HEAD", "GET", "HEAD"));
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[0], "InfoRequestLink_Handle:1\r\nhttp://shop.example/lamps/\r\nrcTlsHandshakeTimeout -17");
}

TEST_F(RequestWithRetriesTest, NotImplementedHeadSwitchesToGetThatSucceeds) {
  PlainFake fetcher({501, 200});
  const TkxRequestResult result = Run(fetcher);
  EXPECT_THAT(fetcher.requests, ElementsAre("HEAD", "GET"));
  // Only the failing HEAD is logged; the GET that answers 200 writes nothing.
  EXPECT_NE(result.Content, nullptr);
  EXPECT_THAT(log_, ElementsAre("InfoRequestLink_Handle:1\r\nhttp://shop.example/lamps/\r\nNot Implemented 501"));
}

TEST_F(RequestWithRetriesTest, ServerErrorsOfGetStartNewRounds) {
  settings_.ConnectUseGetNoHead = true;
  settings_.ConnectTryWait = 250;
  PlainFake fetcher({503, 500, 200});
  Run(fetcher);
  // With GET only and a 250 ms wait, 503 and 500 each end a round: three rounds and two 250 ms
  // pauses before the 200.
  EXPECT_THAT(fetcher.requests, ElementsAre("GET", "GET", "GET"));
  EXPECT_THAT(session_.pauses, ElementsAre(250, 250));
  EXPECT_EQ(session_.rounds, 3);
}

TEST_F(RequestWithRetriesTest, HeadPreferredOverridesGetAtOnce) {
  settings_.ConnectUseGetNoHead = true;
  PlainFake fetcher({200});
  // head_preferred wins over ConnectUseGetNoHead, so a HEAD goes out.
  Run(fetcher, /*head_preferred=*/true);
  EXPECT_THAT(fetcher.requests, ElementsAre("HEAD"));
}

TEST_F(RequestWithRetriesTest, StopEndsRetriesAfterTheRound) {
  session_.stop = true;
  PlainFake fetcher({500});
  Run(fetcher);
  // The GET still follows within the first round; stop only prevents another round.
  EXPECT_THAT(fetcher.requests, ElementsAre("HEAD", "GET"));
  EXPECT_EQ(session_.rounds, 1);
}

TEST_F(RequestWithRetriesTest, SocketErrorDropsPersistenceRecreatesTheClientAndRestoresSettings) {
  settings_.ConnectUseGetNoHead = true;
  settings_.ConnectUsePersistent = true;
  SocketEngineFake fetcher({-10, 200});
  fetcher.persistent = true;
  Run(fetcher);
  EXPECT_THAT(fetcher.requests, ElementsAre("GET", "GET"));
  // The retry stays in round 1: persistence is dropped and the client recreated between begin and
  // end, and after end gzip and then persistence are set from the settings, persistence on since
  // ConnectUsePersistent is on here.
  EXPECT_THAT(fetcher.changes, ElementsAre("begin", "persistent off", "recreate", "end", "gzip off", "persistent on"));
  EXPECT_EQ(session_.rounds, 1);
}

// The real socket engine: its new client after a socket error keeps what the fetcher was
// set to, so the worker's later requests still end at the project's time-outs.
TEST(SocketEngineRecreate, TheNewClientKeepsTheFetchersSettings) {
  // Settings made before RecreateClient must read the same after it.
  TkxSocketEngineFetcher fetcher;
  fetcher.SetTimeOutConnect(2000);
  fetcher.SetTimeOutRead(1500);
  fetcher.SetAllowRedirects(false);
  fetcher.SetAllowCookies(false);
  fetcher.SetUserAgent("Velmora-test/1");
  fetcher.SetAllowGZip(true);
  fetcher.RecreateClient();
  EXPECT_EQ(fetcher.GetTimeOutConnect(), 2000);
  EXPECT_EQ(fetcher.GetTimeOutRead(), 1500);
  EXPECT_FALSE(fetcher.GetAllowRedirects());
  EXPECT_FALSE(fetcher.GetAllowCookies());
  EXPECT_EQ(fetcher.GetUserAgent(), "Velmora-test/1");
  EXPECT_TRUE(fetcher.GetAllowGZip());
}

TEST_F(RequestWithRetriesTest, SocketErrorOfAnotherFetcherWithoutPersistenceIsRetriedInANewRound) {
  settings_.ConnectUseGetNoHead = true;
  // A plain fetcher has no client to recreate, so the socket error is retried in round 2.
  PlainFake fetcher({-10, 200});
  Run(fetcher);
  EXPECT_THAT(fetcher.requests, ElementsAre("GET", "GET"));
  EXPECT_EQ(session_.rounds, 2);
}

TEST_F(RequestWithRetriesTest, DecompressionErrorTurnsGzipOffForTheRestOfTheRequest) {
  settings_.ConnectUseGetNoHead = true;
  settings_.AllowGZipDeflate = true;
  PlainFake fetcher({-7, 200});
  fetcher.gzip = true;
  Run(fetcher);
  EXPECT_THAT(fetcher.requests, ElementsAre("GET", "GET"));
  EXPECT_EQ(session_.rounds, 1);
  // The retry with gzip off stays in round 1 and only the -7 attempt is logged; at the end gzip
  // comes back on from AllowGZipDeflate and persistence off from ConnectUsePersistent.
  EXPECT_THAT(fetcher.changes, ElementsAre("begin", "gzip off", "end", "gzip on", "persistent off"));
  EXPECT_THAT(log_, ElementsAre("InfoRequestLink_Handle:1\r\nhttp://shop.example/lamps/\r\nrcCommErrorDecompress -7"));
}

TEST_F(RequestWithRetriesTest, SingleAttemptChangesASettingButDoesNotRepeat) {
  settings_.ConnectTryCount = 1;
  settings_.AllowGZipDeflate = true;
  settings_.ConnectUseGetNoHead = true;
  PlainFake fetcher({-7});
  fetcher.gzip = true;
  Run(fetcher);
  // ConnectTryCount 1 allows a single GET and no pause, though gzip is still turned off for a
  // retry that never comes and set back at the end.
  EXPECT_THAT(fetcher.requests, ElementsAre("GET"));
  EXPECT_THAT(session_.pauses, IsEmpty());
  EXPECT_TRUE(fetcher.gzip);  // restored at the end
}

TEST_F(RequestWithRetriesTest, ExceptionsAreSwallowedAndTheCodeDecides) {
  PlainFake fetcher({-4});
  fetcher.throw_after_answer = true;
  EXPECT_NO_THROW(Run(fetcher));
  // The exception is caught each time, and -4 is retried through all three attempts like any other
  // failing code.
  EXPECT_THAT(fetcher.requests, ElementsAre("HEAD", "GET", "HEAD"));
}

TEST_F(RequestWithRetriesTest, NoScanLogMeansNothingIsWritten) {
  settings_.OnScanLog = nullptr;
  PlainFake fetcher({403});
  Run(fetcher);
  // Without a scan-log handler the request goes on as before: HEAD, then GET.
  EXPECT_THAT(fetcher.requests, ElementsAre("HEAD", "GET"));
  EXPECT_THAT(log_, IsEmpty());
}

}  // namespace
}  // namespace velmora
