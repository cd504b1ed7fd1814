// What the analysis step does with a requested address.

#include <gtest/gtest.h>

#include "crawler/fetch/failure_codes.h"
#include "crawler/options/crawl_state.h"
#include "crawler/session/crawl_decision.h"
#include "sitedata/response_code.h"

namespace velmora {
namespace {

// Short names for the three steps keep each row of the case table on one or two lines.
constexpr TkxCrawlStep kSkip = TkxCrawlStep::Skip;
constexpr TkxCrawlStep kFinish = TkxCrawlStep::FinishOnly;
constexpr TkxCrawlStep kFetch = TkxCrawlStep::Fetch;

// Each row gives the facts known about a requested address and expects two answers: the step (skip
// for now, finish without a request, or fetch) and whether the content is read. Redirects and
// errors that may pass (503, read time-out, refused certificate, never requested) are skipped. A
// 404 is finished. CrawlErrorPaths or Reanalyze turn such answers into a fetch.
TEST(CrawlDecision, StepFollowsTheAnswerAndTheSettings) {
  // Answers are stored as indices, and the crawl's own failure codes such as kTimeoutRead map into
  // the same index range as HTTP codes.
  const uint8_t ok = ResponseCodeToIndex(200);
  const uint8_t moved = ResponseCodeToIndex(301);
  const uint8_t missing = ResponseCodeToIndex(404);
  const uint8_t server_error = ResponseCodeToIndex(503);
  const uint8_t timed_out = ResponseCodeToIndex(kTimeoutRead);
  struct Case {
    const char* name;
    // The designated initializers leave every unnamed fact at its default, so each row sets only
    // what differs from a plain internal, analysed, unsaved address.
    TkxCrawlFacts facts;
    TkxCrawlStep step;
    bool read;
  };
  // ReadContent stays true for internal addresses unless the state filtered them from analysis or
  // robots.txt is obeyed. External pages are read only for a resource search. A save alone fetches
  // without reading, and an external 503 is finished, not skipped.
  const Case cases[] = {
      {"a page is fetched and read", {.ResponseCode = ok}, kFetch, true},
      {"a redirect is left alone", {.ResponseCode = moved}, kSkip, true},
      {"a redirect the crawl deduced", {.ResponseCode = ResponseCodeToIndex(kRedirectIndexFileDirRoot)}, kSkip, true},
      {"a missing page is final", {.ResponseCode = missing}, kFinish, true},
      {"a server error waits for a resume", {.ResponseCode = server_error}, kSkip, true},
      {"error pages read when asked", {.ResponseCode = missing, .CrawlErrorPaths = true}, kFetch, true},
      {"a reanalysed error page", {.ResponseCode = server_error, .Reanalyze = true}, kFetch, true},
      {"a time-out waits for a resume", {.ResponseCode = timed_out}, kSkip, true},
      {"a refused certificate waits", {.ResponseCode = ResponseCodeToIndex(kTlsSelfSigned)}, kSkip, true},
      {"never requested", {.ResponseCode = ResponseCodeToIndex(kNoRequest)}, kSkip, true},
      {"a reanalysed time-out is fetched", {.ResponseCode = timed_out, .Reanalyze = true}, kFetch, true},
      {"filtered from analysis, no copy", {.CrawlState = kCrawlStateNotAnalysed, .ResponseCode = ok}, kFinish, false},
      {"filtered from analysis, saved",
       {.CrawlState = kCrawlStateNotAnalysed, .ResponseCode = ok, .Saved = true},
       kFetch,
       false},
      {"blocked by robots.txt, obeyed",
       {.CrawlState = kCrawlStateRobotsBlocked, .ResponseCode = ok, .ObeyRobots = true},
       kFinish,
       false},
      {"blocked by robots.txt, ignored", {.CrawlState = kCrawlStateRobotsBlocked, .ResponseCode = ok}, kFetch, true},
      {"another host's page, no copy", {.ResponseCode = ok, .External = true}, kFinish, false},
      {"another host's page, saved", {.ResponseCode = ok, .External = true, .Saved = true}, kFetch, false},
      {"another host's style sheet", {.ResponseCode = ok, .External = true, .ResourceSearch = true}, kFetch, true},
      {"unread and unsaved: a redirect still skipped", {.ResponseCode = moved, .External = true}, kSkip, false},
      {"unread and unsaved: an error is finished", {.ResponseCode = server_error, .External = true}, kFinish, false},
  };
  for (const Case& c : cases) {
    // DecideCrawlStep works only from the facts passed in, so no session or settings object is
    // needed.
    const TkxCrawlDecision decision = DecideCrawlStep(c.facts);
    EXPECT_EQ(decision.Step, c.step) << c.name;
    EXPECT_EQ(decision.ReadContent, c.read) << c.name;
  }
}

}  // namespace
}  // namespace velmora
