#pragma once

// The item model of a website data view ("Sitemap" or "External"): it reads the nodes of
// an address tree directly, so a view of a million addresses holds no item object per
// address. A model index carries its TkxUriNode.
//
// Tree mode shows the tree's root node as the only top-level row and every node below
// it; list mode shows, as top-level rows, every node that has a record, in tree order.
// A filter and a sort column rearrange rows; rearranged rows are kept as node pointers
// (eight bytes per shown row), computed per parent when a view first asks for them.
//
// The model never owns the tree. Whoever replaces or frees it calls SetTree first.

#include <QAbstractItemModel>
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/change_filter.h"

namespace velmora {

class TkxUriInfo;
class TkxUriNode;
class TkxUriTree;

enum TUriColumn : int { kColumnAddress = 0, kColumnFound, kColumnCode, kColumnDescription, kColumnCount };

// The quick filters by outcome, in the order the page offers them.
enum class TStatusFilter : uint8_t { All, Success, Redirect, ClientError, ServerError, Network, RobotsBlocked };
inline constexpr int kStatusFilterCount = 7;
// Whether `record` passes `filter`; a node without a record passes only All.
bool StatusFilterAccepts(TStatusFilter filter, const TkxUriInfo* record);

class TUriTreeModel : public QAbstractItemModel {
 public:
  // `external`: the root node shows the path delimiter instead of the root address.
  explicit TUriTreeModel(bool external, QObject* parent = nullptr);

  // Shows `tree` (nullptr: nothing) in tree order without a filter.
  void SetTree(TkxUriTree* tree);
  TkxUriTree* Tree() const { return tree_; }
  bool External() const { return external_; }

  void SetListMode(bool list);
  bool ListMode() const { return list_mode_; }
  // With a non-empty trimmed text, a row is shown when its parent row is shown and the
  // text of one of `columns` contains it (case-sensitive). Empty text: every row.
  void SetFilter(const QString& text, std::vector<int> columns);
  // Shows only the rows whose record passes `filter`, together with the text filter. The
  // choice stays when the tree is replaced.
  void SetStatusFilter(TStatusFilter filter);
  TStatusFilter StatusFilter() const { return status_; }
  // Shows only the rows whose record passes `filter` in `changes` (which outlives the
  // model's use of it), together with the other filters.
  void SetChangeFilter(TChangeFilter filter, const TChangeLookup* changes);
  // Column -1 restores the tree order.
  void sort(int column, Qt::SortOrder order) override;
  int SortColumn() const { return sort_column_; }
  Qt::SortOrder SortOrder() const { return sort_order_; }
  // No sort column: rows stand in tree order, so structural edits show in place.
  bool TreeOrder() const { return sort_column_ < 0; }

  TkxUriNode* NodeOf(const QModelIndex& index) const;
  // The index of a shown node in column 0; invalid when the node is not shown.
  QModelIndex IndexOf(const TkxUriNode* node) const;
  // The cell text the view shows, as UTF-8.
  std::string CellText(const TkxUriNode* node, int column) const;

  // Edits of the address tree; each keeps the shown rows in step. A new node is named by
  // 12 random letters and digits and ".ext", carries a new empty record and its address.
  enum class TPlace : uint8_t { After, Before, FirstChild };
  TkxUriNode* AddNode(TkxUriNode* target, TPlace place);
  // Exchanges `node` with its previous (up) or next sibling and restores the tree order.
  void MoveNode(TkxUriNode* node, bool up);
  // Deletes the nodes with everything below them: every record loses its relations and
  // is freed, then the nodes leave the tree.
  void DeleteNodes(const std::vector<TkxUriNode*>& nodes);
  // The rows of `nodes` are drawn again (a record changed by hand).
  void RefreshNodes(const std::vector<TkxUriNode*>& nodes);
  // Every row is rearranged again (a node was renamed).
  void Rearrange();

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;

  // The random part of new node names (tests make it predictable).
  std::function<std::string()> NewNodeName;

 private:
  // The rows below `parent` (nullptr: the top level).
  const std::vector<TkxUriNode*>* Arranged(const TkxUriNode* parent) const;
  bool Plain() const { return !list_mode_ && !Filtering() && sort_column_ < 0; }
  bool Filtering() const { return !filter_.empty() || status_ != TStatusFilter::All || change_ != TChangeFilter::All; }
  int RowCountOf(const TkxUriNode* parent) const;
  TkxUriNode* RowNode(const TkxUriNode* parent, int row) const;
  int RowOf(const TkxUriNode* node) const;
  // The parent row of a shown node: nullptr for a top-level row.
  TkxUriNode* ShownParent(const TkxUriNode* node) const;
  bool Matches(const TkxUriNode* node) const;
  using TCellBuffer = std::array<char, 16>;
  // The cell text without allocating; a number is written into `buffer`.
  std::string_view CellView(const TkxUriNode* node, int column, TCellBuffer& buffer) const;
  std::string_view AddressText(const TkxUriNode* node) const;
  void SortRows(std::vector<TkxUriNode*>& rows) const;
  void ResetArrangement();

  bool external_;
  TkxUriTree* tree_ = nullptr;
  std::string root_text_;
  bool list_mode_ = false;
  std::string filter_;
  std::vector<int> filter_columns_;
  TStatusFilter status_ = TStatusFilter::All;
  TChangeFilter change_ = TChangeFilter::All;
  const TChangeLookup* changes_ = nullptr;
  int sort_column_ = -1;
  Qt::SortOrder sort_order_ = Qt::DescendingOrder;
  mutable std::unordered_map<const TkxUriNode*, std::vector<TkxUriNode*>> arranged_;
};

}  // namespace velmora
