// AddFoundLink: the entry point through which the link extraction hands every
// reference of a page to the session; QueueFoundLinks queues them once the page is read.

#include "crawler/session/links_fetcher.h"
#include "foundation/ascii_text.h"
#include "parsing/sgml_doc_utilities.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"

namespace velmora {

namespace {

bool HasGuessedLinkCharacters(std::string_view text) {
  return FindFirstOfSet(text, "<>[]$^|") != std::string_view::npos ||
         (!text.empty() && (text[0] == ',' || text[0] == '*'));
}

bool IsAbsoluteAddress(std::string_view text) {
  return UriIsWebAddress(text) || PathIsLocal(text);
}

bool BeginsWithSlash(std::string_view text) {
  return !text.empty() && (text[0] == '/' || text[0] == '\\');
}

}  // namespace

void TkxWebSiteLinksFetcher::AddFoundLink(std::string_view found, TkxRelationKind kind, bool decode_entities,
                                          TkxAnalyzeLinkItem& page) {
  if (!page.AcceptAnyText && HasGuessedLinkCharacters(found)) return;
  if (!page.AcceptRelative && !IsAbsoluteAddress(found) && !BeginsWithSlash(found)) return;
  uint8_t charset;
  uint32_t state;
  {
    TkxReadLock hold(RecordLock(page.Record));
    charset = page.Record->CharsetCode;
    state = page.Record->CrawlState;
  }
  if (kind == TkxRelationKind::Link && settings_.RobotsMetaObeyNoFollow && (state & kCrawlStateMetaNoFollow)) return;
  std::string decoded;
  std::string_view text = found;
  if (decode_entities) text = decoded = TkxSgmlDocUtilities::DecodeEntities(found, charset);
  if (!page.BasePath.empty() && !IsAbsoluteAddress(text) && !BeginsWithSlash(text) && !UriHasOtherScheme(text)) {
    if (UriSchemeLength(page.BasePath) != 0) {
      // The base address stands in for the page's: the text is resolved against it.
      text = decoded = UriResolveReference(page.BasePath, text);
    } else {
      const char last = page.BasePath.back();
      std::string based = page.BasePath;
      if (last != '/' && last != '\\') based.push_back('/');
      text = decoded = based.append(text);
    }
  }
  page.Found.Add(text, kind, CleanedPartLength(text, settings_), page.Guessing);
}

template <class Count>
void TkxWebSiteLinksFetcher::CountOnPage(TkxUriInfo* page, Count count) {
  TkxUriScanDataController::Entry* entry = scan_data_->Acquire(page);
  TkxWriteLock hold(RecordLock(page));
  entry->Payload.InScan = true;
  count(entry->Payload);
}

void TkxWebSiteLinksFetcher::QueueFoundLinks(TkxAnalyzeLinkItem& page, TkxThread_Worker* worker) {
  const std::vector<TkxFoundLinks::Link> links = page.Found.Take();
  if (links.empty()) return;
  CountOnPage(page.Record, [&links](TkxUriScanData& data) {
    for (const TkxFoundLinks::Link& link : links) ++*data.CounterOf(link.Kind);
  });
  // References refused because the scan stops stay counted, as in QueuePageReference.
  QueueInitLinks(std::make_unique<TkxPackedReferences>(page.Record, links), worker);
}

bool TkxWebSiteLinksFetcher::QueuePageReference(TkxUriInfo* page, std::string address, TkxRelationKind kind,
                                                TkxThread_Worker* worker) {
  CountOnPage(page, [kind](TkxUriScanData& data) { ++*data.CounterOf(kind); });
  // A reference refused because the scan stops stays counted: the page is then never
  // completed, so a resumed scan analyses it again and finds the reference.
  return QueueInitLink(TakeInitLinkItem(std::move(address), false, kind, page), worker);
}

}  // namespace velmora
