#include <vector>

#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_tree.h"

namespace velmora {

void TreeToList(const TkxUriTree& tree, TkxUriList& list) {
  list.PathIndex.Clear();
  list.PathIndex.SetSorted(false);
  list.CopyScanValuesFrom(tree);
  if (tree.RecordCount > 0) list.PathIndex.SetCapacity(static_cast<int32_t>(tree.RecordCount));
  if (tree.RootHasRecord && tree.Root.Record != nullptr) list.PathIndex.Add(tree.Root.Record);

  // Pre-order walk with its own stack, so deep trees cannot exhaust the call stack.
  struct Frame {
    const TkxUriNode* node;
    int32_t next;
    int32_t count;
  };
  std::vector<Frame> stack;
  stack.push_back({&tree.Root, 0, tree.Root.ChildCount()});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.count) {
      stack.pop_back();
      continue;
    }
    const TkxUriNode* child = top.node->Child(top.next++);
    if (child->Record != nullptr) list.PathIndex.Add(child->Record);
    if (child->ChildCount() > 0) stack.push_back({child, 0, child->ChildCount()});
  }
}

void ListToTree(const TkxUriList& list, TkxUriTree& tree, bool by_path, const UriTreeProgress& progress, bool owns) {
  TkxUriNodeRoot& root = tree.Root;
  root.ClearChildren();
  root.ReleaseRecord();
  tree.CopyScanValuesFrom(list);
  const int32_t count = list.Count();
  tree.RecordCount = static_cast<uint32_t>(count);
  tree.ByPath = by_path;

  // A record given to the tree; a missing entry becomes a new record when owning.
  auto take = [&](int32_t index) -> TkxUriInfo* {
    TkxUriInfo* record = list.Record(index);
    if (record == nullptr && owns) record = tree.CreateRecord(true);
    return record;
  };

  int32_t first = 0;
  const TkxUriInfo* head = count > 0 ? list.Record(0) : nullptr;
  if (count > 0 && (head == nullptr || head->GetFullAddress().empty() || head->GetFullAddress() == list.RootPath)) {
    tree.RootHasRecord = true;
    TkxUriInfo* record = take(0);
    root.SetName(record != nullptr ? record->GetFullAddress() : std::string_view());
    root.SetDirectory(true);
    root.SetRecord(record, owns);
    first = 1;
  } else {
    tree.RootHasRecord = count > 0;
    root.SetDirectory(by_path);
    if (by_path && owns) root.SetRecord(tree.CreateRecord(true), true);
  }
  if (!by_path) root.ReserveChildren(count);

  TkxUriChildIndex children;
  const int32_t step = count >= 100 ? count / 100 : 1;
  for (int32_t i = first; i < count; ++i) {
    TkxUriInfo* record = take(i);
    if (record != nullptr) {
      if (!by_path) {
        root.AddChild(record->GetFullAddress(), record, owns, false);
      } else if (root.InsertByPath(record->GetPathRelative(), record, owns, &children) == nullptr && owns) {
        // The path is already shown by another record (a duplicate in the list). The
        // tree owns every record it is given, so keep this one under its full relative
        // path instead of dropping (and leaking) it.
        children.Added(root, root.AddChild(record->GetPathRelative(), record, owns, false));
      }
    }
    if (progress && (i + 1) % step == 0) {
      progress(100, static_cast<int32_t>(static_cast<int64_t>(i + 1) * 100 / count));
    }
  }
  if (progress) progress(0, 0);
}

}  // namespace velmora
