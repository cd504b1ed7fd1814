/*
 * Computes subtree totals over the path tree in post-order: every child subtree is finished before
 * its parent adds it in. SummaryFoundAll counts a record plus the totals of its children's
 * records. With `extended`, each record's summary rows are rebuilt from its own row plus the
 * merged rows of its children. A child node without a record adds nothing to its parent, and
 * neither does anything below that child.
 */
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_tree.h"

namespace velmora {
namespace {

// Requires the record's Summary list, which ComputeSummary creates first. A non-directory record
// ending in ".html" whose response index reads as "200" lands in row "False.html200". Flags,
// extension and code are written only when the row is new, and the count rises by one.
void CountOwnRow(const TkxUriNode& node, TkxUriInfo& record) {
  TkxUriInfo_Summary_List& summary = *record.Extension->Summary;
  const std::string extension = UriGetExtension(record.GetFullAddress());
  bool created = false;
  TkxUriInfo_SummaryStatsFound_Item& item =
      summary.FindOrAdd(SummaryKey(node.IsDirectory(), extension, record.ResponseCode), &created);
  if (created) {
    item.Flags =
        (node.IsDirectory() ? TkxUriInfo_SummaryStatsFound_Item::kFlagDirectory : 0) |
        ((record.CrawlState & kCrawlStatePageLike) != 0 ? TkxUriInfo_SummaryStatsFound_Item::kFlagPageLike : 0);
    item.Extension = extension;
    item.ResponseCodeIndex = record.ResponseCode;
  }
  item.Count = SaturatingAdd32(item.Count, 1);
}

// Row keys are copied unchanged from the child, so a given combination has the same key at every
// level. The item fields are taken from the first child that brings the row, and counts add with
// saturation.
void MergeRows(TkxUriInfo_Summary_List& into, const TkxUriInfo_Summary_List& from) {
  for (int32_t i = 0; i < from.Count(); ++i) {
    const TkxUriInfo_SummaryStatsFound_Item& source = from.Item(i);
    bool created = false;
    TkxUriInfo_SummaryStatsFound_Item& item = into.FindOrAdd(from.Key(i), &created);
    if (created) {
      item.Flags = source.Flags;
      item.Extension = source.Extension;
      item.ResponseCodeIndex = source.ResponseCodeIndex;
    }
    item.Count = SaturatingAdd32(item.Count, source.Count);
  }
}

}  // namespace

void TkxUriTree::ComputeSummary(TkxUriNode* node, bool extended) {
  TkxUriInfo* record = node->Record;
  TkxUriInfo_Summary_List* summary = nullptr;
  if (record != nullptr) {
    // Starts at 1 for the record itself; the children's totals are added in the loop below.
    record->SummaryFoundAll = 1;
    // Rows are rebuilt only when asked for; without `extended` rows from an earlier
    // run stay as they were instead of being counted on top of.
    if (extended && record->Extension != nullptr) {
      record->EnsureRelationList(UriRelationKind::Summary);
      summary = record->Extension->Summary.get();
      // Cleared before counting, so a second run does not add on top of the rows of the first.
      summary->Clear();
      CountOwnRow(*node, *record);
    }
  }
  for (int32_t i = 0; i < node->ChildCount(); ++i) {
    TkxUriNode* child = node->Child(i);
    // Recursing first means the child's total and rows are final before they are merged here.
    ComputeSummary(child, extended);
    const TkxUriInfo* child_record = child->Record;
    // A record-less node or child breaks the chain. Its descendants were still computed on their
    // own, but they are not added in here.
    if (record == nullptr || child_record == nullptr) continue;
    record->SummaryFoundAll = SaturatingAdd32(record->SummaryFoundAll, child_record->SummaryFoundAll);
    if (summary != nullptr && child_record->Extension != nullptr && child_record->Extension->Summary) {
      MergeRows(*summary, *child_record->Extension->Summary);
    }
  }
}

}  // namespace velmora
