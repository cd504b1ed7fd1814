#pragma once

// The first step of InitLink, which needs nothing of the session but its settings: what
// becomes of a cleaned address before anyone is asked about it.

#include "crawler/options/crawl_options.h"
#include "crawler/options/crawl_state.h"
#include "crawler/scope/clean_link.h"

namespace velmora {

struct TkxLinkClass {
  bool Kept = false;     // false: dropped, with no record and no request
  bool NonHttp = false;  // a mail, news, FTP or telnet address, listed with the external ones
};

// Classify and filter. Dropped are internal crawler traps (IgnoreDynamicCircular),
// internal addresses longer than IgnorePathsCharsCount, external addresses unless every
// one is collected or they are sources of a saved copy, and addresses that no list files
// (neither internal, external nor of a non-HTTP family).
TkxLinkClass ClassifyLink(const TkxWebSiteLinksFetcher_Options& settings, const TkxCleanLinkData& clean,
                          TkxRelationKind kind);

}  // namespace velmora
