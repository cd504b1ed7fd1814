/*
 * Counts a URI tree's records by response code. The tree is flattened into a list, records with
 * the virtual index are skipped, and each other record adds one to the address count and one to
 * its code's count. The text helpers print the codes in ascending order, since the tally keeps
 * them in a std::map.
 */
#include "project/response_code_tally.h"

#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_tree.h"

namespace velmora {

TResponseCodeTally TallyResponseCodes(const TkxUriTree* tree) {
  TResponseCodeTally tally;
  if (tree == nullptr) return tally;
  TkxUriList list;
  TreeToList(*tree, list);
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TkxUriInfo* record = list.Record(i);
    if (record->ResponseCode == kResponseIndexVirtual) continue;
    ++tally.Addresses;
    ++tally.Codes[ResponseIndexToCode(record->ResponseCode)];
  }
  return tally;
}

std::string ResponseCodeCountsText(const TResponseCodeTally& tally) {
  std::string text;
  for (const auto& [code, count] : tally.Codes) {
    if (!text.empty()) text += ", ";
    text += std::to_string(code) + " x" + std::to_string(count);
  }
  return text;
}

std::string ResponseCodeTally(const TkxUriTree* tree) {
  if (tree == nullptr) return "addresses: none";
  const TResponseCodeTally tally = TallyResponseCodes(tree);
  std::string text = "addresses: " + std::to_string(tally.Addresses);
  // A tree with no counted records gives just "addresses: 0".
  if (!tally.Codes.empty()) text += "; response codes " + ResponseCodeCountsText(tally);
  return text;
}

}  // namespace velmora
