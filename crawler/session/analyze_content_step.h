#pragma once

// The analysis part of a crawl session's AnalyzeLink: once the content of an analysable
// page is there and the page is marked as started, its text is decoded, the search that
// fits its kind runs (content_search.h: style sheet, script, manifest, Flash movie, else
// HTML and the content search), and every reference found goes to the session's
// AddFoundLink. Of another host's script only the module specifiers are read.

namespace velmora {

class TkxThread_Worker;
class TkxWebSiteLinksFetcher;
struct TkxAnalyzeLinkItem;

// Pages whose response code is not a success or redirect are searched only with
// CrawlErrorPaths, and then give only absolute and root-relative references.
void AnalyzePageContent(TkxWebSiteLinksFetcher& session, TkxAnalyzeLinkItem& item, TkxThread_Worker* worker);

}  // namespace velmora
