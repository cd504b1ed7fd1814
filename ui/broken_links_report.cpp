/*
 * Collects the failing addresses by flattening each URI tree into a list and keeping the records
 * whose response class is a client, server or network error. For each one it gathers the full
 * addresses of the records in its LinkedFrom and SourcedFrom relation lists. The internal tree is
 * walked first.
 */
#include "ui/broken_links_report.h"

#include <algorithm>

#include "sitedata/response_class.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_relation_lists.h"
#include "sitedata/uri_tree.h"

namespace velmora {
namespace {

// Only these three classes count; a record of any other class is not reported.
bool IsBroken(const TkxUriInfo& record) {
  const TResponseClass kind = ResponseClassOf(record.ResponseCode);
  return kind == TResponseClass::ClientError || kind == TResponseClass::ServerError || kind == TResponseClass::Network;
}

// A record without an extension, or with an empty slot, adds nothing. An address already collected
// is skipped, so a page that both links to and uses a record appears once, at its first position.
void AddReferrers(const TkxUriInfo& record, UriRelationKind kind, std::vector<std::string>& into) {
  if (record.Extension == nullptr) return;
  const auto* slot = record.Extension->CountedSlot(kind);
  if (slot == nullptr || *slot == nullptr) return;
  for (int32_t i = 0; i < (*slot)->Count(); ++i) {
    const std::string address((*slot)->RecordAt(i)->GetFullAddress());
    if (std::find(into.begin(), into.end(), address) == into.end()) into.push_back(address);
  }
}

}  // namespace

std::vector<TBrokenLink> FindBrokenLinks(const TkxUriTree* internal, const TkxUriTree* external) {
  std::vector<TBrokenLink> links;
  for (const TkxUriTree* tree : {internal, external}) {
    if (tree == nullptr) continue;
    TkxUriList list;
    TreeToList(*tree, list);
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TkxUriInfo& record = *list.Record(i);
      if (!IsBroken(record)) continue;
      TBrokenLink link{std::string(record.GetFullAddress()), record.ResponseCode, {}};
      // LinkedFrom runs first, so linking pages come before pages that only use the address.
      AddReferrers(record, UriRelationKind::LinkedFrom, link.LinkedFrom);
      AddReferrers(record, UriRelationKind::SourcedFrom, link.LinkedFrom);
      links.push_back(std::move(link));
    }
  }
  return links;
}

}  // namespace velmora
