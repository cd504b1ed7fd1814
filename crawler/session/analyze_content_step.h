#pragma once

// The analysis part of a crawl session's AnalyzeLink: once the content of an analysable
// page is there and the page is marked as started, its text is decoded and the record
// takes the kinds it declares, the search runs (analysis/analyze_content.h), every
// reference found goes to the session's AddFoundLink and is queued, and the page is
// validated online.

namespace velmora {

class TkxThread_Worker;
class TkxWebSiteLinksFetcher;
struct TkxAnalyzeLinkItem;

// Pages whose response code is not a success or redirect are searched only with
// CrawlErrorPaths, and then give only absolute and root-relative references.
void AnalyzePageContent(TkxWebSiteLinksFetcher& session, TkxAnalyzeLinkItem& item, TkxThread_Worker* worker);

}  // namespace velmora
