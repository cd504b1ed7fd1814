#include "crawler/session/crawl_decision.h"

#include "crawler/fetch/failure_codes.h"
#include "crawler/options/crawl_state.h"
#include "sitedata/response_code.h"

namespace velmora {
namespace {

// Another host's style sheet, script or manifest is read for the files it uses, one
// hop at a time; another host's page never is.
bool ReadsContent(const TkxCrawlFacts& facts) {
  const bool analysable = !(facts.CrawlState & kCrawlStateNotAnalysed) &&
                          !((facts.CrawlState & kCrawlStateRobotsBlocked) && facts.ObeyRobots);
  return analysable && (!facts.External || facts.ResourceSearch);
}

// Response codes after which nothing can be analysed and the page stays open for a
// later resume to retry.
bool IsRetryableFailure(int code) {
  return IsTransportFailure(code) || code == kUnknownResult || code == kNoRequest;
}

}  // namespace

TkxCrawlDecision DecideCrawlStep(const TkxCrawlFacts& facts) {
  TkxCrawlDecision decision;
  decision.ReadContent = ReadsContent(facts);
  const int code = ResponseIndexToCode(facts.ResponseCode);
  if (ResponseIndexIsRedirect(facts.ResponseCode)) {
    decision.Step = TkxCrawlStep::Skip;
  } else if (!decision.ReadContent && !facts.Saved) {
    decision.Step = TkxCrawlStep::FinishOnly;
  } else if (facts.Reanalyze) {
    decision.Step = TkxCrawlStep::Fetch;
  } else if (code >= 400 && !facts.CrawlErrorPaths) {
    // A client error is final; a server error may pass by the next resume.
    decision.Step = code < 500 ? TkxCrawlStep::FinishOnly : TkxCrawlStep::Skip;
  } else if (IsRetryableFailure(code)) {
    decision.Step = TkxCrawlStep::Skip;
  } else {
    decision.Step = TkxCrawlStep::Fetch;
  }
  return decision;
}

}  // namespace velmora
