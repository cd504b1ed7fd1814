#pragma once

// What the analysis step does with a requested address, decided from the record and
// the settings alone: nothing (a redirect, or a failure a later resume may retry), only
// mark it finished, or get its content to save and read it.

#include <cstdint>

namespace velmora {

enum class TkxCrawlStep : uint8_t {
  Skip,        // left as it is: a redirect, or a page a resume should request again
  FinishOnly,  // marked as analysed without its content
  Fetch,       // content obtained, then saved and/or read for links
};

struct TkxCrawlFacts {
  uint32_t CrawlState = 0;       // the record's crawl state bits
  uint8_t ResponseCode = 0;      // the record's response index (sitedata/response_code.h)
  bool External = false;         // another host's address
  bool ResourceSearch = false;   // its content is a style sheet, script or manifest
  bool ObeyRobots = false;       // robots.txt refusals hold
  bool Saved = false;            // a copy of the site is made
  bool Reanalyze = false;        // analysed again whatever its last answer
  bool CrawlErrorPaths = false;  // error pages are read like any page
};

struct TkxCrawlDecision {
  TkxCrawlStep Step = TkxCrawlStep::Skip;
  // The content is read for the addresses it uses (with Fetch).
  bool ReadContent = false;
};

TkxCrawlDecision DecideCrawlStep(const TkxCrawlFacts& facts);

}  // namespace velmora
