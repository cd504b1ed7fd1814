#pragma once

// The crawler's unit and integration tests were written against a bare settings record:
// one thread, no link repairs, no limits, nothing read that was not asked for. A new
// record holds a new project's choices instead; a test starts from this one so that
// each behaviour it checks is switched on by the test itself.

#include "crawler/options/crawl_options.h"

namespace velmora::test {

inline TkxWebSiteLinksFetcher_Options MinimalCrawlSettings() {
  TkxWebSiteLinksFetcher_Options s;
  s.MaxConnections = 0;
  s.ProxyPort = 0;
  s.ConnectUseGetNoHead = false;
  s.ConnectUsePersistent = false;
  s.RequestHeaderAcceptLanguage.clear();
  s.AllowRedirects = false;
  s.AllowCookies = false;
  s.CaseSensitivePaths = false;
  s.ScanDepthLevelPaths = 0;
  s.ListDepthLevelPaths = 0;
  s.SaveFilesLinkConversion.clear();
  s.SaveFilesLinkExtConversionHtml.clear();
  s.ApplyFiltersWebmasterOutput = false;
  s.RobotsFileHitTest = false;
  s.ReadSitemaps = false;
  for (bool* link_option : {&s.SearchLinksAllTags, &s.SearchLinksJavascript, &s.SearchLinksJavascriptEx,
                            &s.CrawlerConsiderIFrameAlsoAsLink}) {
    *link_option = false;
  }
  for (bool* repair : {&s.FixURLsWithDefPortDefined, &s.FixURLsWithIncorrectWWW, &s.FixURLsWithIncorrectProtocol,
                       &s.FixURLsWithIncorrectRoot, &s.FixURLsEnsureUrlEncodingPath, &s.FixURLsEnsureUrlEncodingQuery,
                       &s.IgnoreDynamicCircular, &s.CutoutLinksPageRelativePartInternal,
                       &s.CutoutLinksPageRelativePartExternal, &s.CorrectLinksBackSlashInternal,
                       &s.CorrectLinksMultiSlashInternal, &s.CutoutLinksPageSessionVarsPartInternal}) {
    *repair = false;
  }
  s.IgnorePathsCharsCount = 0;
  return s;
}

}  // namespace velmora::test
