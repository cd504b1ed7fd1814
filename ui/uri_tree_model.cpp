/*
 * Serves an address tree to Qt views by reading its nodes directly. In plain mode (tree mode, no
 * filter, no sort column) rows map straight onto node children. In any other mode, Arranged builds
 * a vector of node pointers per parent on first request, filtered by Matches and ordered by
 * SortRows, and caches it in arranged_. Every setter that changes the mode, a filter or the sort
 * resets the model and clears that cache, so rows are rebuilt lazily. Edits send fine-grained
 * insert, move and remove signals only in plain mode; otherwise they reset.
 */
#include "ui/uri_tree_model.h"

#include <QIcon>
#include <algorithm>
#include <array>
#include <charconv>
#include <random>
#include <unordered_set>

#include "crawler/options/crawl_state.h"
#include "sitedata/response_class.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_relation_record.h"
#include "sitedata/uri_tree.h"
#include "ui/uri_node_icons.h"

namespace velmora {
namespace {

// Each of the 12 characters is picked uniformly from the 62 letters and digits. The engine is a
// function-local static, so it is seeded once per process from random_device and shared by every
// call.
std::string RandomNodeName() {
  static constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
  std::string name(12, ' ');
  for (char& c : name) c = kChars[pick(engine)];
  return name;
}

// Positions of the response code descriptions in the user's locale, by table index.
const std::array<int, 256>& DescriptionRanks() {
  // Built once. All 256 descriptions are sorted with the locale's comparison, and each table index
  // gets the position of its text, so comparing ranks orders rows by description. Example: if
  // indices 3 and 7 share the first text, both get rank 0 and the next text gets rank 1.
  static const std::array<int, 256> ranks = [] {
    std::vector<std::pair<QString, int>> texts;
    for (int index = 0; index < 256; ++index) {
      texts.emplace_back(QString::fromUtf8(std::string(ResponseIndexDescription(static_cast<uint8_t>(index)))), index);
    }
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    std::array<int, 256> out{};
    int rank = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The rank grows only when the text differs exactly from the previous one, so equal texts
      // share a rank.
      if (i > 0 && texts[i].first != texts[i - 1].first) ++rank;
      out[static_cast<std::size_t>(texts[i].second)] = rank;
    }
    return out;
  }();
  return ranks;
}

}  // namespace

TUriTreeModel::TUriTreeModel(bool external, QObject* parent)
    : QAbstractItemModel(parent), NewNodeName(RandomNodeName), external_(external) {}

void TUriTreeModel::SetTree(TkxUriTree* tree) {
  beginResetModel();
  tree_ = tree;
  // An empty text when there is no tree, "/" for the external view, otherwise the root node's
  // path.
  root_text_ = tree == nullptr ? std::string() : external_ ? std::string("/") : tree->Root.GetRootPath();
  // The text filter and sort column are dropped, but the status and change filters stay for the
  // new tree.
  filter_.clear();
  sort_column_ = -1;
  arranged_.clear();
  endResetModel();
}

void TUriTreeModel::ResetArrangement() {
  beginResetModel();
  arranged_.clear();
  endResetModel();
}

void TUriTreeModel::Rearrange() {
  // A rename can change the root path, so the root text is refreshed before the rows are rebuilt.
  if (tree_ != nullptr) root_text_ = external_ ? std::string("/") : tree_->Root.GetRootPath();
  ResetArrangement();
}

void TUriTreeModel::SetListMode(bool list) {
  // An unchanged mode returns early, which avoids a needless reset.
  if (list == list_mode_) return;
  beginResetModel();
  list_mode_ = list;
  arranged_.clear();
  endResetModel();
}

void TUriTreeModel::SetFilter(const QString& text, std::vector<int> columns) {
  beginResetModel();
  // Stored as UTF-8 and matched byte-wise against the cell views, so matching is case-sensitive.
  filter_ = text.trimmed().toStdString();
  filter_columns_ = std::move(columns);
  arranged_.clear();
  endResetModel();
}

void TUriTreeModel::SetStatusFilter(TStatusFilter filter) {
  beginResetModel();
  status_ = filter;
  arranged_.clear();
  endResetModel();
}

void TUriTreeModel::SetChangeFilter(TChangeFilter filter, const TChangeLookup* changes) {
  beginResetModel();
  // Without a lookup, the filter is forced to All, so Matches never reaches a null changes_.
  change_ = changes == nullptr ? TChangeFilter::All : filter;
  changes_ = changes;
  arranged_.clear();
  endResetModel();
}

void TUriTreeModel::sort(int column, Qt::SortOrder order) {
  beginResetModel();
  // Out-of-range columns become -1, which means tree order.
  sort_column_ = column < 0 || column >= kColumnCount ? -1 : column;
  sort_order_ = order;
  arranged_.clear();
  endResetModel();
}

// ---- Rows.

std::string_view TUriTreeModel::AddressText(const TkxUriNode* node) const {
  // The root, which has no parent, shows root_text_. In list mode a node with a record shows its
  // relative path, falling back to the full address when that is empty. Any other node shows its
  // name.
  if (node->Parent == nullptr) return root_text_;
  if (list_mode_ && node->Record != nullptr) {
    const std::string_view relative = node->Record->GetPathRelative();
    return relative.empty() ? node->Record->GetFullAddress() : relative;
  }
  return node->GetName();
}

std::string_view TUriTreeModel::CellView(const TkxUriNode* node, int column, TCellBuffer& buffer) const {
  // The code texts, made once: a filter asks for them a million times.
  static const std::array<std::string, 256> kCodeTexts = [] {
    std::array<std::string, 256> texts;
    for (std::size_t index = 0; index < texts.size(); ++index)
      texts[index] = ResponseIndexToText(static_cast<uint8_t>(index));
    return texts;
  }();
  const TkxUriInfo* record = node->Record;
  switch (column) {
    case kColumnAddress:
      return AddressText(node);
    case kColumnFound: {
      // Without a record, Found and Code read "0" and the description is that of code 0.
      if (record == nullptr) return "0";
      // The digits go into the caller's buffer, so the returned view lives only as long as that
      // buffer.
      const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), record->SummaryFoundAll).ptr;
      return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
    }
    case kColumnCode:
      // The record's ResponseCode indexes the 256 texts built above.
      return record == nullptr ? std::string_view("0") : std::string_view(kCodeTexts[record->ResponseCode]);
    case kColumnDescription:
      // A node without a record looks up code 0 through the code table; a record looks up its
      // value through the index table.
      return record == nullptr ? ResponseCodeDescription(0) : ResponseIndexDescription(record->ResponseCode);
    default:
      // Any other column yields an empty view.
      return {};
  }
}

std::string TUriTreeModel::CellText(const TkxUriNode* node, int column) const {
  TCellBuffer buffer;
  // The view is copied into a string before the local buffer goes out of scope.
  return std::string(CellView(node, column, buffer));
}

bool StatusFilterAccepts(TStatusFilter filter, const TkxUriInfo* record) {
  // All accepts even nodes without a record; every other filter rejects them.
  if (filter == TStatusFilter::All) return true;
  if (record == nullptr) return false;
  // Robots blocking is read from the crawl state bit, not from the response class.
  if (filter == TStatusFilter::RobotsBlocked) return (record->CrawlState & kCrawlStateRobotsBlocked) != 0;
  const TResponseClass kind = ResponseClassOf(record->ResponseCode);
  switch (filter) {
    case TStatusFilter::Success:
      return kind == TResponseClass::Success;
    case TStatusFilter::Redirect:
      return kind == TResponseClass::Redirect;
    case TStatusFilter::ClientError:
      return kind == TResponseClass::ClientError;
    case TStatusFilter::ServerError:
      return kind == TResponseClass::ServerError;
    case TStatusFilter::Network:
      return kind == TResponseClass::Network;
    default:
      return false;
  }
}

bool TUriTreeModel::Matches(const TkxUriNode* node) const {
  // The status and change checks run before the text search. Text matches when any listed column
  // contains it, so a non-empty text with no columns rejects every node.
  if (!StatusFilterAccepts(status_, node->Record)) return false;
  if (change_ != TChangeFilter::All && !changes_->Accepts(change_, node->Record)) return false;
  if (filter_.empty()) return true;
  TCellBuffer buffer;
  for (int column : filter_columns_) {
    if (CellView(node, column, buffer).find(filter_) != std::string_view::npos) return true;
  }
  return false;
}

void TUriTreeModel::SortRows(std::vector<TkxUriNode*>& rows) const {
  // Without a sort column, rows keep the order Arranged collected them in.
  if (sort_column_ < 0) return;
  // Keys are taken once per row: comparing through the scattered records would miss the
  // cache on every comparison. Nodes without a record come first; ties keep the tree
  // order (stable sort).
  auto sorted = [this](auto& keyed) {
    // The descending case swaps the comparison rather than reversing the result, so ties still
    // keep tree order.
    if (sort_order_ == Qt::AscendingOrder) {
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    } else {
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    }
  };
  if (sort_column_ == kColumnAddress) {
    std::vector<std::pair<std::pair<bool, std::string_view>, TkxUriNode*>> keyed;
    keyed.reserve(rows.size());
    // The key is (has record, address text). False sorts before true, so nodes without a record
    // lead when ascending and trail when descending. Addresses compare byte-wise.
    for (TkxUriNode* node : rows) keyed.push_back({{node->Record != nullptr, AddressText(node)}, node});
    sorted(keyed);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = keyed[i].second;
    return;
  }
  const auto& ranks = DescriptionRanks();
  std::vector<std::pair<uint64_t, TkxUriNode*>> keyed;
  keyed.reserve(rows.size());
  for (TkxUriNode* node : rows) {
    const TkxUriInfo* record = node->Record;
    uint64_t key = 0;
    if (record != nullptr) {
      // The value is the Found count, the code index, or the description rank, depending on the
      // column.
      const uint64_t value = sort_column_ == kColumnFound  ? record->SummaryFoundAll
                             : sort_column_ == kColumnCode ? record->ResponseCode
                                                           : static_cast<uint64_t>(ranks[record->ResponseCode]);
      // Bit 40 lifts every record above key 0, which belongs to nodes without a record. Example:
      // code index 5 gives key 2^40 + 5.
      key = (uint64_t{1} << 40) | value;
    }
    keyed.emplace_back(key, node);
  }
  sorted(keyed);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = keyed[i].second;
}

const std::vector<TkxUriNode*>* TUriTreeModel::Arranged(const TkxUriNode* parent) const {
  // A cached vector stays at the same address until arranged_ is cleared, because unordered_map
  // keeps element references across inserts.
  auto found = arranged_.find(parent);
  if (found != arranged_.end()) return &found->second;
  std::vector<TkxUriNode*> rows;
  // In list mode only the top level gets rows; any other parent caches an empty vector.
  if (tree_ != nullptr && list_mode_ && parent == nullptr) {
    // Depth first without recursion: a site tree can be deep.
    std::vector<std::pair<TkxUriNode*, int32_t>> stack{{&tree_->Root, -1}};
    while (!stack.empty()) {
      // The bindings are taken afresh each pass, because the emplace_back below can reallocate the
      // stack.
      auto& [node, next] = stack.back();
      // A negative position marks a node not yet visited. Each node is considered once, before its
      // children, so rows come out in tree order; only nodes with a record are listed.
      if (next < 0) {
        if (node->Record != nullptr && (!Filtering() || Matches(node))) rows.push_back(node);
        next = 0;
      }
      if (next < node->ChildCount()) {
        TkxUriNode* child = node->Child(next++);
        stack.emplace_back(child, -1);
      } else {
        stack.pop_back();
      }
    }
  } else if (tree_ != nullptr && !list_mode_) {
    // A node that fails the filter drops out together with its subtree, since its children are
    // asked for only through its own row.
    auto take = [this, &rows](TkxUriNode* node) {
      if (!Filtering() || Matches(node)) rows.push_back(node);
    };
    if (parent == nullptr) {
      // The top level is the root alone, and the filters can hide it too.
      take(&tree_->Root);
    } else {
      rows.reserve(static_cast<std::size_t>(parent->ChildCount()));
      for (int32_t i = 0; i < parent->ChildCount(); ++i) take(parent->Child(i));
    }
  }
  SortRows(rows);
  // The spare capacity is released before the rows are stored, so each cached row costs one
  // pointer.
  rows.shrink_to_fit();
  return &arranged_.emplace(parent, std::move(rows)).first->second;
}

int TUriTreeModel::RowCountOf(const TkxUriNode* parent) const {
  if (tree_ == nullptr) return 0;
  // Plain mode counts rows straight from the tree: one top-level row for the root.
  if (Plain()) return parent == nullptr ? 1 : parent->ChildCount();
  // List rows never have children.
  if (list_mode_ && parent != nullptr) return 0;
  return static_cast<int>(Arranged(parent)->size());
}

TkxUriNode* TUriTreeModel::RowNode(const TkxUriNode* parent, int row) const {
  // Nothing here checks `row`; index() tests it against rowCount first.
  if (Plain()) return parent == nullptr ? &tree_->Root : parent->Child(row);
  return (*Arranged(parent))[static_cast<std::size_t>(row)];
}

TkxUriNode* TUriTreeModel::ShownParent(const TkxUriNode* node) const {
  return list_mode_ ? nullptr : node->Parent;
}

int TUriTreeModel::RowOf(const TkxUriNode* node) const {
  // Outside plain mode, the row is found by a linear search of the parent's arranged rows, and -1
  // means the node is filtered out.
  if (Plain()) return node->Parent == nullptr ? 0 : node->Index();
  const std::vector<TkxUriNode*>& rows = *Arranged(ShownParent(node));
  const auto found = std::find(rows.begin(), rows.end(), node);
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

TkxUriNode* TUriTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TkxUriNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TUriTreeModel::IndexOf(const TkxUriNode* node) const {
  if (node == nullptr || tree_ == nullptr) return {};
  // In tree mode a node is shown only when every ancestor is shown. This recurses up to the root,
  // one level per ancestor.
  if (!list_mode_ && node->Parent != nullptr && !IndexOf(node->Parent).isValid()) return {};
  const int row = RowOf(node);
  return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<TkxUriNode*>(node));
}

QModelIndex TUriTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= kColumnCount || row >= rowCount(parent)) return {};
  // Every column of a row carries the same node as its internal pointer.
  return createIndex(row, column, RowNode(NodeOf(parent), row));
}

QModelIndex TUriTreeModel::parent(const QModelIndex& child) const {
  const TkxUriNode* node = NodeOf(child);
  if (node == nullptr) return {};
  TkxUriNode* shown = ShownParent(node);
  if (shown == nullptr) return {};
  // A parent index always points at column 0.
  return createIndex(RowOf(shown), 0, shown);
}

int TUriTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column-0 items have children.
  if (parent.column() > 0) return 0;
  return RowCountOf(NodeOf(parent));
}

int TUriTreeModel::columnCount(const QModelIndex&) const {
  return kColumnCount;
}

bool TUriTreeModel::hasChildren(const QModelIndex& parent) const {
  const TkxUriNode* node = NodeOf(parent);
  // An invalid parent stands for the top level.
  if (node == nullptr) return tree_ != nullptr && RowCountOf(nullptr) > 0;
  // In list mode, and for nodes with no tree children, this answers without arranging anything.
  if (list_mode_ || parent.column() > 0 || node->ChildCount() == 0) return false;
  // Arranging the children once shows whether any pass the filters, so fully filtered nodes get no
  // expand arrow.
  return Plain() || !Arranged(node)->empty();
}

QVariant TUriTreeModel::data(const QModelIndex& index, int role) const {
  const TkxUriNode* node = NodeOf(index);
  if (node == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromUtf8(CellText(node, index.column()));
    case Qt::TextAlignmentRole:
      return index.column() == kColumnFound || index.column() == kColumnCode
                 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                 : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DecorationRole:
      // Only the address column has an icon; the root is the node without a parent.
      return index.column() == kColumnAddress ? QVariant(UriNodeIcon(node, node->Parent == nullptr)) : QVariant();
    default:
      return {};
  }
}

QVariant TUriTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const std::array<const char*, kColumnCount> kCaptions{"Address", "Found", "Code", "Description"};
  // Sections outside the four captions yield no header.
  return section >= 0 && section < kColumnCount ? QString(kCaptions[static_cast<std::size_t>(section)]) : QVariant();
}

// ---- Edits.

TkxUriNode* TUriTreeModel::AddNode(TkxUriNode* target, TPlace place) {
  // FirstChild inserts under `target`; After and Before insert beside it, so the root, which has
  // no parent, accepts only FirstChild.
  TkxUriNode* parent = place == TPlace::FirstChild ? target : target->Parent;
  if (parent == nullptr || tree_ == nullptr) return nullptr;
  // Example: a target at index 3 gives 4 for After and 3 for Before.
  const int32_t at = place == TPlace::FirstChild ? 0 : target->Index() + (place == TPlace::After ? 1 : 0);
  const bool plain = Plain();
  // In plain mode the insert signal can name the exact row. Otherwise the arranged rows cannot say
  // where the node lands, so the model resets afterwards.
  if (plain) beginInsertRows(IndexOf(parent), at, at);
  TkxUriInfo* record = tree_->CreateRecord(false);
  TkxUriNode* node = parent->InsertChild(at, NewNodeName() + ".ext", record, true, false);
  // The new record's paths come from the node's place in the tree, so they are set after
  // insertion.
  node->UpdateRecordPaths();
  tree_->RecordCount++;
  if (plain) {
    endInsertRows();
  } else {
    ResetArrangement();
  }
  return node;
}

void TUriTreeModel::MoveNode(TkxUriNode* node, bool up) {
  TkxUriNode* parent = node->Parent;
  if (parent == nullptr) return;
  const int32_t from = node->Index();
  const int32_t to = up ? from - 1 : from + 1;
  // A node that is already first (up) or last (down) stays where it is.
  if (to < 0 || to >= parent->ChildCount()) return;
  if (!Plain()) {
    // The change shows in tree order.
    sort_column_ = -1;
    up ? node->MoveUp() : node->MoveDown();
    ResetArrangement();
    return;
  }
  const QModelIndex shown = IndexOf(parent);
  // Qt's move destination is the row before which the node lands, counted before the move. From
  // row 2, moving down passes 4 and moving up passes 1.
  beginMoveRows(shown, from, from, shown, up ? to : to + 1);
  up ? node->MoveUp() : node->MoveDown();
  endMoveRows();
}

void TUriTreeModel::DeleteNodes(const std::vector<TkxUriNode*>& nodes) {
  if (tree_ == nullptr) return;
  // Chosen nodes that lie below another chosen node are skipped, since their subtree is handled
  // with its top. Example: choosing A and A/B keeps only A.
  const std::unordered_set<const TkxUriNode*> chosen(nodes.begin(), nodes.end());
  std::vector<TkxUriNode*> tops;
  for (TkxUriNode* node : nodes) {
    bool below_chosen = node->Parent == nullptr;  // the root stays
    for (const TkxUriNode* up = node->Parent; up != nullptr && !below_chosen; up = up->Parent) {
      below_chosen = chosen.count(up) != 0;
    }
    if (!below_chosen) tops.push_back(node);
  }
  for (TkxUriNode* top : tops) {
    // Children first: every record's relations leave the records it is related to before
    // it is freed, so no other record keeps a pointer to it.
    std::vector<std::pair<TkxUriNode*, int32_t>> stack{{top, 0}};
    while (!stack.empty()) {
      auto& [node, next] = stack.back();
      // Children are pushed and finished before their parent, so each record is cleared after all
      // records below it.
      if (next < node->ChildCount()) {
        TkxUriNode* child = node->Child(next++);
        stack.emplace_back(child, 0);
        continue;
      }
      if (node->Record != nullptr) {
        ClearReferences(node->Record, external_, nullptr);
        // The count drops only for records the node owns, and never below zero.
        if (node->OwnedRecord != nullptr && tree_->RecordCount > 0) tree_->RecordCount--;
        node->ReleaseRecord();
      }
      // DeleteMarked relies on this mark in the non-plain path.
      node->SetMarkedForDeletion(true);
      stack.pop_back();
    }
  }
  if (Plain()) {
    // Each top is removed with its own signal. Its row and parent index are read just before
    // removal, because earlier removals shift rows.
    for (TkxUriNode* top : tops) {
      TkxUriNode* parent = top->Parent;
      const int32_t row = top->Index();
      beginRemoveRows(IndexOf(parent), row, row);
      parent->DeleteChild(row);
      endRemoveRows();
    }
  } else {
    // Outside plain mode, a single reset wraps the removal of every marked node from the root
    // down.
    beginResetModel();
    tree_->Root.DeleteMarked();
    arranged_.clear();
    endResetModel();
  }
}

void TUriTreeModel::RefreshNodes(const std::vector<TkxUriNode*>& nodes) {
  for (const TkxUriNode* node : nodes) {
    const QModelIndex shown = IndexOf(node);
    // The whole row, from column 0 to the last column, is redrawn; nodes that are not shown are
    // skipped.
    if (shown.isValid()) emit dataChanged(shown, shown.siblingAtColumn(kColumnCount - 1));
  }
}

}  // namespace velmora
