#pragma once

// The render of an analysed page with its scripts (RenderScripts): what the page asked
// for while it loaded goes to the session as the page's resources, the links of the
// document its scripts left as its links, each by the same rules as a reference found in
// the page's own text; the session keeps a note of the render.

#include <string>

namespace velmora {

class TkxWebSiteLinksFetcher;
struct TkxAnalyzeLinkItem;

// Renders the page of `item` at `address` when the settings ask for it and the page is
// an internal web page that answered 200 with HTML; otherwise does nothing. Call after
// the page's own text was searched and before its found links are queued.
void RenderAnalysedPage(TkxWebSiteLinksFetcher& session, TkxAnalyzeLinkItem& item, const std::string& address);

}  // namespace velmora
