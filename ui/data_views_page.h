#pragma once

// The "Analyze website" page: the "Sitemap" and "External" views over the internal and
// external address trees, the "Core data" and "Extended data" pages of the selected
// address, and the View, Table, File and Options menu actions that act on them (view
// mode, filter, column choice, tree edits, print and export).
//
// The views are filled lazily: only while the page is shown, and only a view whose
// tab is active. While a scan runs the data belong to the scan and the views are empty.

#include <QAction>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/change_filter.h"
#include "ui/record_details_page.h"
#include "ui/relation_list_model.h"
#include "ui/uri_tree_model.h"

class QAbstractItemView;
class QComboBox;
class QHBoxLayout;
class QHeaderView;
class QStackedWidget;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTreeView;

namespace velmora {

class IniFile;
class TkxUriTree;
class TkxlgLanguageController;
struct WebsiteData;

class TDataViewsPage : public QWidget {
 public:
  explicit TDataViewsPage(TkxlgLanguageController& language, QWidget* parent = nullptr);

  // Puts the page's actions into the window's menus.
  void AddToMenus(QMenu* file, QMenu* view, QMenu* table, QMenu* options);
  // New data arrived (nullptr: none, e.g. while a scan runs): the views empty and fill
  // again when shown. Whoever frees or replaces the containers calls SetData(nullptr)
  // first; the same containers again leave the views as they are.
  void SetData(WebsiteData* data);
  // The main page changed; `shown` tells whether it is this page.
  void SetShown(bool shown);
  // Fills the view of the active tab when it is empty and the page is shown.
  void FillViews();
  // Fills "Core data" and the visible "Extended data" tab from the focused node.
  void ShowSelection();
  // Enables the Table actions for the focused view's target node.
  void RefreshActions();
  // Sets which columns the views show from the column actions.
  void ApplyColumns();

  // The comma-separated text "Print" and "Export..." give for `view` (a data view or an
  // "Extended data" list): every row the filter leaves, and the shown columns or, with
  // `all_columns` (the export), all of them. Empty for other widgets.
  QString CsvText(QAbstractItemView* view, bool all_columns = false) const;
  // The view or list that last had the focus or a new current row.
  QAbstractItemView* FocusedView() const { return focused_; }

  // The column choice and the CSV options, kept with the window details.
  void LoadDetails(const IniFile& ini, std::string_view section);
  void StoreDetails(IniFile& ini, std::string_view section) const;

  // The view and model of a tab in the current mode: a tree, or a table for the flat
  // list (a tree view would keep an item of its own for every top-level row).
  QAbstractItemView* View(bool external) const { return views_[external ? 1 : 0][ListMode() ? 1 : 0]; }
  TUriTreeModel* Model(bool external) const { return models_[external ? 1 : 0][ListMode() ? 1 : 0]; }
  QHeaderView* Header(bool external) const { return HeaderOf(View(external)); }
  // The column header of a data view or list; nullptr for other views.
  static QHeaderView* HeaderOf(QAbstractItemView* view);
  bool ListMode() const;
  QTabWidget* SideTabs() const { return side_tabs_; }
  QTabWidget* DetailTabs() const { return detail_tabs_; }
  QTabWidget* ExtendedTabs() const { return extended_tabs_; }
  QTreeView* RelationView(int tab) const { return relation_views_[static_cast<std::size_t>(tab)]; }
  QLineEdit* FilterField() const { return filter_; }
  // The quick filter by response (TStatusFilter order).
  QComboBox* StatusFilterBox() const { return status_filter_; }
  // The quick filter by change since the scan before (TChangeFilter order); disabled
  // when the data have no change report.
  QComboBox* ChangeFilterBox() const { return change_filter_; }
  TRecordDetailsPage* Details() const { return details_; }
  QAction* PageAction(const char* name) const;
  // The selected nodes of the active view.
  std::vector<TkxUriNode*> SelectedNodes() const;
  // The node the Table actions act on: the first selected node, else the focused node.
  TkxUriNode* TargetNode() const;

 private:
  QAction* NewAction(const char* name, const QString& caption, const QString& hint = {}, bool checkable = false);
  QAbstractItemView* NewDataView(const QString& name, TUriTreeModel* model, bool list);
  void BuildActions();
  QHBoxLayout* BuildFilterBar();
  void BuildSideTabs();
  void BuildTableActions();
  void BuildRelationTabs();
  // The view of the active tab.
  QAbstractItemView* ActiveView() const { return View(ActiveExternal()); }
  TUriTreeModel* ActiveModel() const { return Model(ActiveExternal()); }
  bool ActiveExternal() const;
  bool IsDataView(const QAbstractItemView* view) const;
  void ExpandTops(QAbstractItemView* view);
  void HeaderClicked(QAbstractItemView* view, int column);
  void ToggleFilter();
  void ApplyFilter();
  // Takes the change report of new data (null: none) for the change filter.
  void ShowChanges(const TkxChangeReport* report);
  // After the rows were rearranged: the first row is focused when none is.
  void FocusFirstRow();
  void ShowRelations();
  void ExpandBelow(const QModelIndex& index, bool expand);
  void Print();
  void Export();
  std::vector<TkxUriInfo*> SelectedRecords() const;
  void RefreshRecords(const std::vector<TkxUriInfo*>& records);

  TkxlgLanguageController& language_;
  WebsiteData* data_ = nullptr;
  std::array<const TkxUriTree*, 2> trees_{};
  bool shown_ = false;
  // [external][list]
  std::array<std::array<TUriTreeModel*, 2>, 2> models_{};
  std::array<std::array<QAbstractItemView*, 2>, 2> views_{};
  std::array<QStackedWidget*, 2> stacks_{};
  std::array<QWidget*, 2> tabs_{};
  QTabWidget* side_tabs_ = nullptr;
  QTabWidget* detail_tabs_ = nullptr;
  QTabWidget* extended_tabs_ = nullptr;
  std::array<QTreeView*, 7> relation_views_{};
  std::array<TRelationListModel*, 7> relation_models_{};
  QLineEdit* filter_ = nullptr;
  QComboBox* status_filter_ = nullptr;
  QComboBox* change_filter_ = nullptr;
  TChangeLookup change_lookup_;
  TRecordDetailsPage* details_ = nullptr;
  QAbstractItemView* focused_ = nullptr;
  std::vector<QAction*> table_actions_;
};

}  // namespace velmora
