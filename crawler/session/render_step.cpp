#include "crawler/session/render_step.h"

#include <set>
#include <string_view>

#include "crawler/render/page_renderer.h"
#include "crawler/session/links_fetcher.h"
#include "foundation/code_tables.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"

namespace velmora {

namespace {

std::string WithoutFragment(std::string_view address) {
  return std::string(address.substr(0, address.find('#')));
}

bool IsRenderedKind(uint8_t mime_code) {
  const std::string_view kind = ContentKindName(mime_code);
  return kind == "text/html" || kind == "application/xhtml+xml";
}

// The addresses the page's own text names, resolved as the browser resolves them.
std::set<std::string> AddressesOfText(const TkxAnalyzeLinkItem& item, const std::string& address) {
  const std::string base = !item.BasePath.empty() && UriSchemeLength(item.BasePath) != 0 ? item.BasePath : address;
  std::set<std::string> addresses;
  item.Found.ForEach([&](const TkxFoundLinks::Link& link) {
    addresses.insert(WithoutFragment(UriResolveReference(base, link.Address)));
  });
  return addresses;
}

}  // namespace

void RenderAnalysedPage(TkxWebSiteLinksFetcher& session, TkxAnalyzeLinkItem& item, const std::string& address) {
  TkxPageRenderer* renderer = session.Renderer();
  if (renderer == nullptr || item.External || !UriIsWebAddress(address)) return;
  {
    TkxReadLock hold(session.RecordLock(item.Record));
    if (item.Record->ResponseCode != ResponseCodeToIndex(200) || !IsRenderedKind(item.Record->MimeCode)) return;
  }
  const TkxRenderedPage page = renderer->Render(address);
  // Only what the page's text does not name already is handed over: the same address
  // in its absolute form would count the relation twice.
  std::set<std::string> known = AddressesOfText(item, address);
  known.insert(WithoutFragment(address));
  TkxRenderNote note{address, page.Rendered, page.Failure, 0, page.Milliseconds};
  const auto hand_over = [&](const std::string& found, TkxRelationKind kind) {
    if (!known.insert(found).second) return;
    ++note.OnlyRenderFound;
    session.AddFoundLink(found, kind, false, item);
  };
  // What a page asked for while it loaded is a file it uses, whatever its kind (a
  // frame's document, the JSON its scripts read); what its final document links is a link.
  for (const std::string& requested : page.Requested) hand_over(requested, TkxRelationKind::Source);
  for (const std::string& link : page.Links) hand_over(link, TkxRelationKind::Link);
  session.ScanLog(item.Record, nullptr,
                  page.Rendered ? "Rendered with scripts: " + std::to_string(note.OnlyRenderFound) +
                                      " addresses only the render found"
                                : "Render with scripts failed: " + page.Failure);
  session.AddRenderNote(std::move(note));
}

}  // namespace velmora
