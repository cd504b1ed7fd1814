#pragma once

// Trees of address records: the internal tree by relative path (the site structure)
// and the flat external tree. Views, the data files and the summary work on them;
// they are built and used by one thread only and take no locks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/list.h"
#include "sitedata/uri_container.h"

namespace velmora {

class TkxUriChildIndex;
class TkxUriInfo;
class TkxUriList;
class TkxUriTree;

// One node: a path segment (or, in a flat tree, a whole address) and the record shown
// there. A node owns its children and, when OwnedRecord is set, its record.
class TkxUriNode {
 public:
  static constexpr uint8_t kFlagDirectory = 0x01;
  static constexpr uint8_t kFlagMarkedForDeletion = 0x02;

  TkxUriNode(TkxUriNode* parent, std::string_view name, bool is_directory);
  virtual ~TkxUriNode();
  TkxUriNode(const TkxUriNode&) = delete;
  TkxUriNode& operator=(const TkxUriNode&) = delete;

  // The container the node belongs to: asked of the parent; the root answers.
  virtual TkxUriContainer* GetContainer() const;
  // The address relative paths start from: asked of the parent; the root answers.
  virtual std::string GetRootPath() const;

  std::string_view GetName() const;
  void SetName(std::string_view name);
  bool IsDirectory() const { return (Flags & kFlagDirectory) != 0; }
  void SetDirectory(bool on);
  bool IsMarkedForDeletion() const { return (Flags & kFlagMarkedForDeletion) != 0; }
  void SetMarkedForDeletion(bool on);

  TkxUriInfo* Record = nullptr;
  // Equal to Record when this node frees it, else nullptr.
  TkxUriInfo* OwnedRecord = nullptr;
  TkxUriNode* Parent = nullptr;
  uint8_t Flags = 0;

  // Shows `record` here, freeing a record this node owned before.
  void SetRecord(TkxUriInfo* record, bool owns);
  // Frees the owned record (if any) and forgets the record.
  void ReleaseRecord();

  int32_t ChildCount() const { return children_ ? children_->Count() : 0; }
  TkxUriNode* Child(int32_t index) const { return static_cast<TkxUriNode*>(children_->Item(index)); }
  void ReserveChildren(int32_t capacity);
  TkxUriNode* AddChild(std::string_view name, TkxUriInfo* record, bool owns, bool is_directory);
  // Like AddChild, at position `index` (0 ... ChildCount()) of the child list.
  TkxUriNode* InsertChild(int32_t index, std::string_view name, TkxUriInfo* record, bool owns, bool is_directory);
  // The first child named `name` exactly (bytewise), or nullptr.
  TkxUriNode* FindChild(std::string_view name) const;
  // Removes the child at `index` from the list and frees it with its subtree.
  void DeleteChild(int32_t index);
  // Frees every child with its subtree.
  void ClearChildren();

  // Names from below the root down to this node, concatenated.
  std::string GetRelativePath() const;
  // GetRootPath() + GetRelativePath().
  std::string GetFullAddress() const;
  // Number of ancestors.
  int32_t Depth() const;
  // Position in the parent's child list, -1 for a node without parent.
  int32_t Index() const;
  // Exchange with the previous / next sibling; nothing at either end.
  void MoveUp();
  void MoveDown();

  // Places `record` below this node by its relative path `text`, creating the missing
  // nodes on the way; with `owns` the new directory nodes get placeholder records
  // (response code rcVirtualItem) and the nodes own what they are given. A placeholder
  // met at the end is replaced by the record. Returns the node that shows the record,
  // or nullptr when the target node already shows a real record (nothing changes).
  // `children`, when given, finds the children of large folders by name.
  TkxUriNode* InsertByPath(std::string_view text, TkxUriInfo* record, bool owns, TkxUriChildIndex* children = nullptr);
  // Sets the address of this node's record and of every record below from the tree
  // (after a segment was renamed).
  void UpdateRecordPaths();
  // Frees the marked nodes below (and including) this one with their subtrees.
  void DeleteMarked();

 private:
  int32_t IndexOfChild(const TkxUriNode* child) const;
  void ExchangeChildren(int32_t a, int32_t b);
  void AppendRelativePath(std::string& out) const;

  char* Name = nullptr;
  std::unique_ptr<TkxList> children_;  // items are owned TkxUriNode*
};

// Finds the children of large folders by name while a tree is built from a whole list:
// a flat folder of n addresses would otherwise cost n * n / 2 name comparisons (twenty
// thousand pages of one folder took half a second, a hundred thousand twelve). Folders
// below a thousand children are searched as FindChild does, and cost nothing here.
// Valid while the tree only grows and no node is renamed.
class TkxUriChildIndex {
 public:
  // What parent.FindChild(name) gives.
  TkxUriNode* Find(const TkxUriNode& parent, std::string_view name);
  // To be told of every child added to a parent.
  void Added(const TkxUriNode& parent, TkxUriNode* child);

 private:
  static constexpr int32_t kIndexedFrom = 1024;
  std::unordered_map<const TkxUriNode*, std::unordered_map<std::string_view, TkxUriNode*>> folders_;
};

// The root node of a tree.
class TkxUriNodeRoot : public TkxUriNode {
 public:
  explicit TkxUriNodeRoot(TkxUriTree* tree) : TkxUriNode(nullptr, {}, false), Tree(tree) {}

  TkxUriContainer* GetContainer() const override;
  // The parent's root path, or the tree's RootPath when that is empty.
  std::string GetRootPath() const override;

  TkxUriTree* Tree;
};

class TkxUriTree : public TkxUriContainer {
 public:
  TkxUriTree();

  // Counts for `node` and every record below: SummaryFoundAll becomes the number of
  // records in each subtree (the record included); with `extended`, every record with
  // an extension gets summary rows by directory flag, extension and response code.
  void ComputeSummary(TkxUriNode* node, bool extended);
  // Makes every node own its record (own) or none. The root is touched only when
  // `own` is set or the root carries a record of the list (RootHasRecord).
  void ReleaseOwnership(bool own);
  // Pre-order position of a against b: 1 when a comes first, -1 when b does, 0 when
  // they are the same node or in different trees.
  static int CompareNodeOrder(const TkxUriNode* a, const TkxUriNode* b);

  bool ByPath = true;
  uint32_t RecordCount = 0;
  TkxUriNodeRoot Root;
  bool RootHasRecord = false;
};

// Progress of ListToTree: (100, percent) about every 1%, (0, 0) at the end.
using UriTreeProgress = std::function<void(int32_t total, int32_t done)>;

// Empties `list` and fills it with the tree's records: the root's first when it carries
// a list record, then every node's record in pre-order. Scan values are copied.
void TreeToList(const TkxUriTree& tree, TkxUriList& list);
// Builds `tree` (emptied first) from the records of `list`: by relative path or flat.
// With `owns` the tree owns every record it is given and the placeholders it makes.
void ListToTree(const TkxUriList& list, TkxUriTree& tree, bool by_path, const UriTreeProgress& progress, bool owns);

}  // namespace velmora
