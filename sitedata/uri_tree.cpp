/*
 * Builds a tree of path segments. Each node holds one name segment, trailing separator included,
 * and optionally a record that it may own. A node's relative path is the concatenation of the
 * names below the topmost node. Container and root path are passed up through Parent, and
 * TkxUriNodeRoot supplies them from its tree. InsertByPath walks the segments of a path, creating
 * nodes and, for owned inserts, placeholder records for intermediate directories. TkxUriChildIndex
 * speeds that walk up for wide directories.
 */
#include "sitedata/uri_tree.h"

#include <vector>

#include "foundation/ascii_text.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_info_text.h"

namespace velmora {
namespace {

// Splits a relative path after its first separator. Without a separator before the
// end, "@", "?" or "#", the whole text is one segment and `rest` is empty.
struct PathStep {
  std::string_view head;
  std::string_view rest;
  bool separator = false;
};

// Example: "img/a.png" gives head "img/", rest "a.png". "a?x/y" stops at "?", so the whole text is
// one segment. The separator stays in head, so joining the names rebuilds the path.
PathStep SplitFirstSegment(std::string_view text) {
  const std::size_t stop = FindFirstOfSet(text, "/\\@?#");
  if (stop == std::string_view::npos || (text[stop] != '/' && text[stop] != '\\')) {
    return {text, {}, false};
  }
  return {text.substr(0, stop + 1), text.substr(stop + 1), true};
}

// Placeholders are the records InsertByPath creates for intermediate directories, marked by this
// response index.
bool IsPlaceholder(const TkxUriInfo* record) {
  return record != nullptr && record->ResponseCode == kResponseIndexVirtual;
}

}  // namespace

TkxUriNode::TkxUriNode(TkxUriNode* parent, std::string_view name, bool is_directory)
    : Parent(parent), Name(UriTextNew(name)) {
  SetDirectory(is_directory);
}

// Children go first. The record is deleted only through OwnedRecord, so a borrowed Record survives
// its node.
TkxUriNode::~TkxUriNode() {
  ClearChildren();
  delete OwnedRecord;
  UriTextFree(Name);
}

// Walks up to the top; a node with no parent and no override yields nullptr here and an empty root
// path below.
TkxUriContainer* TkxUriNode::GetContainer() const {
  return Parent != nullptr ? Parent->GetContainer() : nullptr;
}

std::string TkxUriNode::GetRootPath() const {
  return Parent != nullptr ? Parent->GetRootPath() : std::string();
}

std::string_view TkxUriNode::GetName() const {
  return UriTextView(Name);
}

void TkxUriNode::SetName(std::string_view name) {
  Name = UriTextReplace(Name, name);
}

void TkxUriNode::SetDirectory(bool on) {
  Flags = on ? (Flags | kFlagDirectory) : (Flags & ~kFlagDirectory);
}

void TkxUriNode::SetMarkedForDeletion(bool on) {
  Flags = on ? (Flags | kFlagMarkedForDeletion) : (Flags & ~kFlagMarkedForDeletion);
}

// The old owned record is freed only when it differs from the new one. SetRecord(X, false) on a
// node that owns X therefore keeps X alive and stops owning it.
void TkxUriNode::SetRecord(TkxUriInfo* record, bool owns) {
  if (OwnedRecord != record) delete OwnedRecord;
  Record = record;
  OwnedRecord = owns ? record : nullptr;
}

void TkxUriNode::ReleaseRecord() {
  SetRecord(nullptr, false);
}

// Only grows the capacity; a smaller request leaves it as it is.
void TkxUriNode::ReserveChildren(int32_t capacity) {
  if (!children_) children_ = std::make_unique<TkxList>();
  if (capacity > children_->Capacity()) children_->SetCapacity(capacity);
}

TkxUriNode* TkxUriNode::AddChild(std::string_view name, TkxUriInfo* record, bool owns, bool is_directory) {
  return InsertChild(ChildCount(), name, record, owns, is_directory);
}

// The unique_ptr frees the child if the insert fails. After that, the list holds the raw pointer,
// and DeleteChild or ClearChildren delete it.
TkxUriNode* TkxUriNode::InsertChild(int32_t index, std::string_view name, TkxUriInfo* record, bool owns,
                                    bool is_directory) {
  if (!children_) children_ = std::make_unique<TkxList>();
  auto child = std::make_unique<TkxUriNode>(this, name, is_directory);
  child->SetRecord(record, owns);
  children_->Insert(index, child.get());
  return child.release();
}

// Taken out of the list before it is deleted, so the list never holds a freed node.
void TkxUriNode::DeleteChild(int32_t index) {
  TkxUriNode* child = Child(index);
  children_->Delete(index);
  delete child;
}

void TkxUriNode::ClearChildren() {
  if (!children_) return;
  for (int32_t i = 0; i < children_->Count(); ++i) delete Child(i);
  children_.reset();
}

// Ancestors are appended first, and the topmost node adds no name. Root, "img/", "a.png" gives
// "img/a.png".
void TkxUriNode::AppendRelativePath(std::string& out) const {
  if (Parent == nullptr) return;
  Parent->AppendRelativePath(out);
  out.append(GetName());
}

std::string TkxUriNode::GetRelativePath() const {
  std::string path;
  AppendRelativePath(path);
  return path;
}

std::string TkxUriNode::GetFullAddress() const {
  return GetRootPath() + GetRelativePath();
}

// Counts the ancestors, so the topmost node has depth 0.
int32_t TkxUriNode::Depth() const {
  int32_t depth = 0;
  for (const TkxUriNode* p = Parent; p != nullptr; p = p->Parent) ++depth;
  return depth;
}

int32_t TkxUriNode::IndexOfChild(const TkxUriNode* child) const {
  for (int32_t i = 0; i < ChildCount(); ++i) {
    if (Child(i) == child) return i;
  }
  return -1;
}

TkxUriNode* TkxUriNode::FindChild(std::string_view name) const {
  const int32_t count = ChildCount();
  // Records usually arrive in path order, so the segment wanted is mostly the last one.
  if (count > 0 && Child(count - 1)->GetName() == name) return Child(count - 1);
  for (int32_t i = 0; i + 1 < count; ++i) {
    if (Child(i)->GetName() == name) return Child(i);
  }
  return nullptr;
}

// Linear scan over the parent's children; -1 for a node without a parent.
int32_t TkxUriNode::Index() const {
  return Parent == nullptr ? -1 : Parent->IndexOfChild(this);
}

// Swaps the two pointers in place; no node is created or freed.
void TkxUriNode::ExchangeChildren(int32_t a, int32_t b) {
  void* item = children_->Item(a);
  children_->SetItem(a, children_->Item(b));
  children_->SetItem(b, item);
}

// No effect on the first child or on a node without a parent.
void TkxUriNode::MoveUp() {
  const int32_t index = Index();
  if (index > 0) Parent->ExchangeChildren(index, index - 1);
}

// No effect on the last child or on a node without a parent.
void TkxUriNode::MoveDown() {
  const int32_t index = Index();
  if (index >= 0 && index + 1 < Parent->ChildCount()) Parent->ExchangeChildren(index, index + 1);
}

// Below kIndexedFrom children, this is a plain FindChild. Above it, a name map per parent is built
// on the first lookup that misses the last child, and Added keeps that map current afterwards.
TkxUriNode* TkxUriChildIndex::Find(const TkxUriNode& parent, std::string_view name) {
  const int32_t count = parent.ChildCount();
  if (count < kIndexedFrom) return parent.FindChild(name);
  TkxUriNode* last = parent.Child(count - 1);
  if (last->GetName() == name) return last;
  // operator[] creates an empty map for a parent not yet seen, and the empty map triggers the
  // build below.
  auto& children = folders_[&parent];
  if (children.empty()) {
    // The first child of a name is the one found, as by FindChild.
    for (int32_t i = 0; i < count; ++i) children.emplace(parent.Child(i)->GetName(), parent.Child(i));
  }
  const auto found = children.find(name);
  return found == children.end() ? nullptr : found->second;
}

// Parents without a map are skipped; their map is built in full on their first indexed lookup.
void TkxUriChildIndex::Added(const TkxUriNode& parent, TkxUriNode* child) {
  const auto folder = folders_.find(&parent);
  if (folder != folders_.end()) folder->second.emplace(child->GetName(), child);
}

// Returns nullptr when the path's node already holds a real record; a placeholder there is
// replaced instead. Inserting "a/b/c.html" as owned into an empty tree creates "a/" and "b/" with
// placeholder records, then "c.html" with the record. Without ownership, the intermediate nodes
// stay record-less.
TkxUriNode* TkxUriNode::InsertByPath(std::string_view text, TkxUriInfo* record, bool owns, TkxUriChildIndex* children) {
  TkxUriNode* node = this;
  for (;;) {
    if (text.empty()) {
      if (node->Record != nullptr && !IsPlaceholder(node->Record)) return nullptr;
      // The previous owned record differs from the new one, so a placeholder the node owned is
      // freed here.
      node->SetRecord(record, owns);  // frees a placeholder the node owned
      return node;
    }
    const PathStep step = SplitFirstSegment(text);
    TkxUriNode* next = children != nullptr ? children->Find(*node, step.head) : node->FindChild(step.head);
    if (next == nullptr) {
      next = node->AddChild(step.head, nullptr, false, step.separator);
      if (children != nullptr) children->Added(*node, next);
      // A node that was just created cannot hold a record, so there is no duplicate check on this
      // path.
      if (step.rest.empty()) {
        next->SetRecord(record, owns);
        return next;
      }
      if (owns) {
        TkxUriContainer* container = next->GetContainer();
        // A node that reaches a tree asks that tree's container for the record; otherwise a plain
        // record is made.
        TkxUriInfo* placeholder = container != nullptr ? container->CreateRecord(true) : new TkxUriInfo();
        placeholder->ResponseCode = kResponseIndexVirtual;
        // The placeholder's address is taken from the node's position, so it matches the directory
        // it stands for.
        placeholder->SetPath(next->GetRootPath(), next->GetRelativePath());
        next->SetRecord(placeholder, true);
      }
    }
    node = next;
    text = step.rest;
  }
}

// Rewrites the stored path of every record in the subtree from the nodes' current names and
// positions, for example after a rename or a move.
void TkxUriNode::UpdateRecordPaths() {
  if (Record != nullptr) Record->SetPath(GetRootPath(), GetRelativePath());
  for (int32_t i = 0; i < ChildCount(); ++i) Child(i)->UpdateRecordPaths();
}

// A marked node goes with its whole subtree. Children are visited backwards, so a deletion does
// not shift those still to visit. A marked node without a parent is kept, but its children are
// still examined.
void TkxUriNode::DeleteMarked() {
  if (IsMarkedForDeletion() && Parent != nullptr) {
    Parent->DeleteChild(Parent->IndexOfChild(this));
    return;
  }
  for (int32_t i = ChildCount() - 1; i >= 0; --i) Child(i)->DeleteMarked();
}

TkxUriContainer* TkxUriNodeRoot::GetContainer() const {
  return Tree;
}

// A root path from a parent wins; only when it is empty is the tree's RootPath used.
std::string TkxUriNodeRoot::GetRootPath() const {
  std::string path = TkxUriNode::GetRootPath();
  if (path.empty() && Tree != nullptr) path = Tree->RootPath;
  return path;
}

TkxUriTree::TkxUriTree() : TkxUriContainer("TkxUriTree"), Root(this) {}

// own=true makes every visited node own its Record; false drops ownership without freeing
// anything. OwnedRecord is written directly, bypassing SetRecord's delete. The Root node is
// visited only when own is set or RootHasRecord is true.
void TkxUriTree::ReleaseOwnership(bool own) {
  // Explicit stack: a site tree can be deep and wide.
  std::vector<TkxUriNode*> pending;
  if (own || RootHasRecord) {
    pending.push_back(&Root);
  } else {
    for (int32_t i = 0; i < Root.ChildCount(); ++i) pending.push_back(Root.Child(i));
  }
  while (!pending.empty()) {
    TkxUriNode* node = pending.back();
    pending.pop_back();
    node->OwnedRecord = own ? node->Record : nullptr;
    for (int32_t i = 0; i < node->ChildCount(); ++i) pending.push_back(node->Child(i));
  }
}

// Pre-order comparison that returns 1 when a comes first and -1 when b does. It lifts the deeper
// node to equal depth, then lifts both until they are siblings, and orders them by position. With
// a = "img/" and b = "img/a.png", lifting b once reaches a, so a, the ancestor, gives 1. Nodes
// without a common parent compare as 0.
int TkxUriTree::CompareNodeOrder(const TkxUriNode* a, const TkxUriNode* b) {
  if (a == b) return 0;
  int32_t da = a->Depth();
  int32_t db = b->Depth();
  const TkxUriNode* x = a;
  const TkxUriNode* y = b;
  for (; da > db; --da) x = x->Parent;
  for (; db > da; --db) y = y->Parent;
  // One node lies on the other's path: the ancestor comes first.
  if (x == y) return a->Depth() < b->Depth() ? 1 : -1;
  while (x->Parent != y->Parent) {
    x = x->Parent;
    y = y->Parent;
  }
  const TkxUriNode* parent = x->Parent;
  if (parent == nullptr) return 0;
  for (int32_t i = 0; i < parent->ChildCount(); ++i) {
    if (parent->Child(i) == x) return 1;
    if (parent->Child(i) == y) return -1;
  }
  return 0;
}

}  // namespace velmora
