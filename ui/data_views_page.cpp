/*
 * Builds the page of site data views: a sitemap and an external tab, each with a tree model and a
 * list model over the same tree in a stacked widget, and detail tabs with the core data and one
 * relation list per relation kind. Actions are children of the page named by object name, so
 * BuildActions must run before anything that looks them up through PageAction. Only the model of
 * the active tab and mode holds a tree: FillViews gives it the tree, and switching the mode or the
 * data releases the others. shown_ and data_ gate all filling, and focused_ keeps the last data or
 * relation view that had focus, as the target of Print, Export and the table actions. The filter
 * bar's text, response and change filters reach every model that holds a tree through ApplyFilter.
 */
#include "ui/data_views_page.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/ini_file.h"
#include "sitedata/data_file_set.h"
#include "sitedata/uri_container_box.h"
#include "sitedata/uri_tree.h"
#include "text/builtin_messages.h"
#include "ui/csv_text.h"
#include "ui/external_browsers.h"

namespace velmora {
namespace {

// Name is the object name of the tab page, and, with "ts" replaced by "lv", of its list view;
// First is the message for the caption that counts the entries in the list.
struct RelationTab {
  const char* Name;
  const char* Caption;
  UriRelationKind Kind;
  const TkxlgMessage* First;
};
constexpr std::array<RelationTab, 7> kRelationTabs{{
    {"tsDataLinksInternal", "Links [internal]", UriRelationKind::LinksTo, &kLgMsgDataLinksTo},
    {"tsDataLinksExternal", "Links [external]", UriRelationKind::LinksToExtern, &kLgMsgDataLinksTo},
    {"tsDataLinkedBy", "Linked by", UriRelationKind::LinkedFrom, &kLgMsgDataLinkedFrom},
    {"tsDataUsesInternal", "Uses [internal]", UriRelationKind::SourcesTo, &kLgMsgDataLinksTo},
    {"tsDataUsesExternal", "Uses [external]", UriRelationKind::SourcesToExtern, &kLgMsgDataLinksTo},
    {"tsDataUsedBy", "Used by", UriRelationKind::SourcedFrom, &kLgMsgDataSourcedFrom},
    {"tsDataRedirectedFrom", "Redirected from", UriRelationKind::RedirectedFrom, &kLgMsgRedirectedFrom},
}};

// The default covers every kind not listed, so RedirectedFrom reads RedirectedTotal.
uint32_t RelationTotal(const TkxUriInfo& record, UriRelationKind kind) {
  switch (kind) {
    case UriRelationKind::LinksTo:
      return record.LinksTotal;
    case UriRelationKind::LinksToExtern:
      return record.LinksTotalExtern;
    case UriRelationKind::LinkedFrom:
      return record.LinkedTotal;
    case UriRelationKind::SourcesTo:
      return record.SourcesTotal;
    case UriRelationKind::SourcesToExtern:
      return record.SourcesTotalExtern;
    case UriRelationKind::SourcedFrom:
      return record.SourcedTotal;
    default:
      return record.RedirectedTotal;
  }
}

// The three column actions; the first is never shown in the external view.
struct ColumnAction {
  const char* Name;
  int Column;
  const char* Caption;
};
constexpr std::array<ColumnAction, 3> kColumnActions{{
    {"ALI_View_Details_Node_Summary", kColumnFound, "Found items"},
    {"ALI_View_Details_Response_Code", kColumnCode, "Response code"},
    {"ALI_View_Details_Response_CodeDesc", kColumnDescription, "Response code description"},
}};

// The checks that LoadDetails and StoreDetails keep in the ini file as "<name>.Checked"; the check
// for headers with the address is not among them.
constexpr std::array<const char*, 4> kKeptChecks{"ALI_View_Details_Node_Summary", "ALI_View_Details_Response_Code",
                                                 "ALI_View_Details_Response_CodeDesc",
                                                 "ALI_Options_ProgramDataPort_ExportCSV_Headers"};

}  // namespace

TDataViewsPage::TDataViewsPage(TkxlgLanguageController& language, QWidget* parent)
    : QWidget(parent), language_(language) {
  setObjectName("tsAnalyzeWebsite");
  // Must come first: BuildFilterBar and the later steps get the actions from PageAction, which
  // finds only actions that already exist.
  BuildActions();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(BuildFilterBar());

  auto* splitter = new QSplitter(Qt::Horizontal);
  BuildSideTabs();

  detail_tabs_ = new QTabWidget;
  detail_tabs_->setObjectName("pcDataDetails");
  details_ = new TRecordDetailsPage;
  // The details page reads the selection and reports edits back through these callbacks, and a
  // change to the tree makes the active model rearrange and show the selection again.
  details_->SelectedRecords = [this] { return SelectedRecords(); };
  details_->RecordsChanged = [this](const std::vector<TkxUriInfo*>& records) { RefreshRecords(records); };
  details_->TreeChanged = [this] {
    ActiveModel()->Rearrange();
    ShowSelection();
  };
  detail_tabs_->addTab(details_, "Core data");
  BuildRelationTabs();
  connect(detail_tabs_, &QTabWidget::currentChanged, this, [this] { ShowSelection(); });
  splitter->addWidget(side_tabs_);
  splitter->addWidget(detail_tabs_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);
  ApplyColumns();
  // Starts without a report: the change filter is disabled and set to its first entry.
  ShowChanges(nullptr);
  RefreshActions();
  // Only data views and relation lists become focused_; focus moving to any other widget keeps the
  // last one, so Print and Export still act on it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    auto* view = qobject_cast<QAbstractItemView*>(now);
    if (IsDataView(view) || std::find(relation_views_.begin(), relation_views_.end(), view) != relation_views_.end()) {
      focused_ = view;
      RefreshActions();
    }
  });
}

// The view mode, the address filter and the response filter above the views.
QHBoxLayout* TDataViewsPage::BuildFilterBar() {
  auto* bar = new QHBoxLayout;
  auto* mode = new QToolButton;
  // Uses the mode action made in BuildActions, so the button shows and toggles its check.
  mode->setDefaultAction(PageAction("ALI_View_SideItemsMode"));
  mode->setToolButtonStyle(Qt::ToolButtonTextOnly);
  filter_ = new QLineEdit;
  filter_->setObjectName("edtSideItemsFilter");
  filter_->setToolTip("Tip: It is often better to view filtered data using a \"flat\" view instead of  \"tree\" view");
  auto* filter_button = new QToolButton;
  filter_button->setDefaultAction(PageAction("ALI_View_SideItemsFilter"));
  filter_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  status_filter_ = new QComboBox;
  status_filter_->setObjectName("cbStatusFilter");
  status_filter_->setAccessibleName("Show addresses by response");
  status_filter_->setToolTip("Shows only the addresses of one kind of response, as a flat list");
  // ApplyFilter casts the combo index straight to TStatusFilter, so the order of these captions
  // sets the filter values.
  for (const char* caption : {"All responses", "2xx success", "3xx redirects", "4xx client errors", "5xx server errors",
                              "Network errors", "Blocked by robots.txt"}) {
    status_filter_->addItem(caption);
  }
  auto* status_caption = new QLabel("&Show:");
  status_caption->setBuddy(status_filter_);
  change_filter_ = new QComboBox;
  change_filter_->setObjectName("cbChangeFilter");
  change_filter_->setAccessibleName("Show addresses by change since the scan before");
  // Follows the order of TChangeFilter (All, AnyChange, New, Changed, Gone), since ApplyFilter
  // casts the index to it.
  for (const char* caption : {"Any change or none", "New, changed or gone", "New", "Changed", "Gone"}) {
    change_filter_->addItem(caption);
  }
  auto* change_caption = new QLabel("C&hanges:");
  change_caption->setBuddy(change_filter_);
  bar->addWidget(mode);
  bar->addWidget(filter_, 1);
  bar->addWidget(filter_button);
  bar->addWidget(status_caption);
  bar->addWidget(status_filter_);
  bar->addWidget(change_caption);
  bar->addWidget(change_filter_);
  const auto quick_filter_chosen = [this](int index) {
    // A directory seldom shares the outcome of its files, so the tree would hide them.
    if (index > 0) PageAction("ALI_View_SideItemsMode")->setChecked(false);
    ApplyFilter();
    FocusFirstRow();
  };
  connect(status_filter_, &QComboBox::currentIndexChanged, this, quick_filter_chosen);
  connect(change_filter_, &QComboBox::currentIndexChanged, this, quick_filter_chosen);
  // Return triggers the filter action, which flips its check and runs ToggleFilter.
  connect(filter_, &QLineEdit::returnPressed, PageAction("ALI_View_SideItemsFilter"), &QAction::trigger);
  // Editing the text while the filter is on turns the filter off and applies no text, so the rows
  // never stay filtered by a text other than the one shown as applied.
  connect(filter_, &QLineEdit::textEdited, this, [this] {
    if (PageAction("ALI_View_SideItemsFilter")->isChecked()) {
      PageAction("ALI_View_SideItemsFilter")->setChecked(false);
      ApplyFilter();
    }
  });
  return bar;
}

// The sitemap and external tabs, each with its tree and its flat list.
void TDataViewsPage::BuildSideTabs() {
  side_tabs_ = new QTabWidget;
  side_tabs_->setObjectName("pcSideItems");
  // tabs_, stacks_, models_ and views_ are indexed by external first and list second.
  for (bool external : {false, true}) {
    tabs_[external] = new QWidget;
    tabs_[external]->setObjectName(external ? "tsSideItemsExternal" : "tsSideItemsSitemap");
    auto* tab_layout = new QVBoxLayout(tabs_[external]);
    tab_layout->setContentsMargins(0, 0, 0, 0);
    stacks_[external] = new QStackedWidget;
    for (bool list : {false, true}) {
      // Each mode has its own model of the tab's tree.
      models_[external][list] = new TUriTreeModel(external, this);
      models_[external][list]->SetListMode(list);
      const QString name = QString(external ? "tvVirtual_External" : "tvVirtual_Sitemap") + (list ? "_List" : "");
      views_[external][list] = NewDataView(name, models_[external][list], list);
      stacks_[external]->addWidget(views_[external][list]);
    }
    tab_layout->addWidget(stacks_[external]);
    side_tabs_->addTab(tabs_[external], external ? "External" : "Sitemap");
  }
  connect(side_tabs_, &QTabWidget::currentChanged, this, [this] {
    FillViews();
    ShowSelection();
    RefreshActions();
  });
}

// Parented to the page, so PageAction finds the action by its object name.
QAction* TDataViewsPage::NewAction(const char* name, const QString& caption, const QString& hint, bool checkable) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  if (!hint.isEmpty()) action->setToolTip(hint);
  action->setCheckable(checkable);
  return action;
}

QAction* TDataViewsPage::PageAction(const char* name) const {
  // Searches all children; returns null when no action has that name.
  return findChild<QAction*>(name);
}

void TDataViewsPage::BuildActions() {
  QAction* mode = NewAction("ALI_View_SideItemsMode", "Data view",
                            "Switch between if found website items are shown in \"tree\" or \"list\" format", true);
  // Checked means tree mode; ListMode returns the negation.
  mode->setChecked(true);
  connect(mode, &QAction::toggled, this, [this](bool tree) {
    for (std::size_t i = 0; i < 2; ++i) {
      // The other mode's model lets go of the tree, and its view of its rows.
      models_[i][tree ? 1 : 0]->SetTree(nullptr);
      HeaderOf(views_[i][tree ? 1 : 0])->setSortIndicator(-1, Qt::DescendingOrder);
      stacks_[i]->setCurrentWidget(views_[i][tree ? 0 : 1]);
    }
    FillViews();
    FocusFirstRow();
  });
  QAction* filter = NewAction("ALI_View_SideItemsFilter", "Data filter", {}, true);
  // Connected to triggered, not toggled, so the setChecked calls made on text edits do not run
  // ToggleFilter.
  connect(filter, &QAction::triggered, this, [this] { ToggleFilter(); });

  for (const ColumnAction& entry : kColumnActions) {
    QAction* action = NewAction(entry.Name, entry.Caption, {}, true);
    action->setChecked(true);
    // Only clicks call ApplyColumns here; setChecked from LoadDetails or the enable-all actions
    // does not, so those call it themselves.
    connect(action, &QAction::triggered, this, [this] { ApplyColumns(); });
  }
  for (bool on : {true, false}) {
    QAction* all =
        NewAction(on ? "ALI_View_Details_EnableAll" : "ALI_View_Details_DisableAll", on ? "Enable all" : "Disable all");
    // Sets every column check first, then applies the columns once.
    connect(all, &QAction::triggered, this, [this, on] {
      for (const ColumnAction& entry : kColumnActions) PageAction(entry.Name)->setChecked(on);
      ApplyColumns();
    });
  }
  QAction* headers =
      NewAction("ALI_Options_ProgramDataPort_ExportCSV_Headers", "Export CSV data with headers", {}, true);
  headers->setChecked(true);
  // Unchecked by default; CsvText reads it only for relation lists.
  NewAction("ALI_Options_ProgramDataPort_ExportCSV_HeadersURL", "Export CSV headers with URL", {}, true);
  connect(NewAction("ALI_File_Print", "&Print..."), &QAction::triggered, this, [this] { Print(); });
  connect(NewAction("ALI_File_Export", "&Export..."), &QAction::triggered, this, [this] { Export(); });
  for (const TExternalBrowser& browser : ExternalBrowsers()) {
    QAction* open = NewAction(browser.Action, browser.Caption);
    // A browser without a program keeps its action but hides it; the action opens the full address
    // of the current node's record, and nothing happens for a node without a record.
    open->setVisible(!browser.Program.isEmpty());
    connect(open, &QAction::triggered, this, [this, program = browser.Program] {
      const TkxUriNode* node = ActiveModel()->NodeOf(ActiveView()->currentIndex());
      if (node != nullptr && node->Record != nullptr)
        OpenInBrowser(program, QString::fromUtf8(node->Record->GetFullAddress()));
    });
  }
  BuildTableActions();
}

void TDataViewsPage::BuildTableActions() {
  struct TableAction {
    const char* Name;
    const char* Caption;
    const char* Hint;
    const char* Shortcut;
    std::function<void(TUriTreeModel*, TkxUriNode*)> Run;
  };
  // Builds a runner that adds a node at place relative to the target. For a first child in a tree
  // view the target is expanded so the new row is visible, and the new node becomes current when
  // AddNode returns one.
  auto add = [this](TUriTreeModel::TPlace place) {
    return [this, place](TUriTreeModel* model, TkxUriNode* target) {
      TkxUriNode* node = model->AddNode(target, place);
      if (auto* tree = qobject_cast<QTreeView*>(ActiveView());
          tree != nullptr && place == TUriTreeModel::TPlace::FirstChild) {
        tree->expand(model->IndexOf(target));
      }
      if (node != nullptr) ActiveView()->setCurrentIndex(model->IndexOf(node));
    };
  };
  const std::array<TableAction, 8> table{{
      {"ALI_Table_AddRow", "Add item", "Add item after selected", "Ctrl+Alt+R", add(TUriTreeModel::TPlace::After)},
      {"ALI_Table_InsertRow", "Insert row", "Insert row before selected", "Ctrl+Alt+I",
       add(TUriTreeModel::TPlace::Before)},
      {"ALI_Table_AddChild", "Add child", "Add child in selected", "Ctrl+Alt+C",
       add(TUriTreeModel::TPlace::FirstChild)},
      {"ALI_Table_DeleteRow", "Delete item", "Delete selected item", "Ctrl+Alt+E",
       [this](TUriTreeModel* model, TkxUriNode*) {
         // The nodes are taken before the selection is cleared, since SelectedNodes reads the
         // selection; the details page lets go of its node before any node is deleted.
         const std::vector<TkxUriNode*> nodes = SelectedNodes();
         ActiveView()->selectionModel()->clear();
         details_->ShowNode(nullptr);
         model->DeleteNodes(nodes);
         ShowSelection();
       }},
      {"ALI_Table_MoveRowUp", "Move item up", "Move selected item up", "Ctrl+Alt+U",
       [this](TUriTreeModel* model, TkxUriNode* node) {
         model->MoveNode(node, true);
         // Moves are enabled only in tree order (see RefreshActions); the header is set to match,
         // showing no sort column.
         HeaderOf(ActiveView())->setSortIndicator(-1, Qt::DescendingOrder);
         ActiveView()->setCurrentIndex(model->IndexOf(node));
       }},
      {"ALI_Table_MoveRowDown", "Move item down", "Move selected item down", "Ctrl+Alt+D",
       [this](TUriTreeModel* model, TkxUriNode* node) {
         model->MoveNode(node, false);
         HeaderOf(ActiveView())->setSortIndicator(-1, Qt::DescendingOrder);
         ActiveView()->setCurrentIndex(model->IndexOf(node));
       }},
      {"ALI_Table_ExpandAll", "Expand all", "", "",
       [this](TUriTreeModel* model, TkxUriNode* node) { ExpandBelow(model->IndexOf(node), true); }},
      {"ALI_Table_CollapseAll", "Collapse all", "", "",
       [this](TUriTreeModel* model, TkxUriNode* node) { ExpandBelow(model->IndexOf(node), false); }},
  }};
  for (const TableAction& entry : table) {
    QAction* action = NewAction(entry.Name, entry.Caption, entry.Hint);
    // An empty shortcut string means no shortcut.
    if (*entry.Shortcut != '\0') action->setShortcut(QKeySequence(entry.Shortcut));
    // Every table action works on TargetNode and does nothing without one; RefreshActions runs
    // afterwards because the node's place among its siblings may have changed.
    connect(action, &QAction::triggered, this, [this, run = entry.Run] {
      TkxUriNode* target = TargetNode();
      if (target == nullptr) return;
      run(ActiveModel(), target);
      RefreshActions();
    });
    table_actions_.push_back(action);
  }
}

void TDataViewsPage::BuildRelationTabs() {
  auto* extended = new QWidget;
  extended->setObjectName("tsDataExtended");
  auto* layout = new QVBoxLayout(extended);
  extended_tabs_ = new QTabWidget;
  extended_tabs_->setObjectName("pcDataExtended");
  layout->addWidget(extended_tabs_);
  for (std::size_t i = 0; i < kRelationTabs.size(); ++i) {
    // One model per relation kind, in the order of kRelationTabs, so index i of relation_models_,
    // relation_views_ and the tabs belong together.
    relation_models_[i] = new TRelationListModel(kRelationTabs[i].Kind, this);
    auto* view = new QTreeView;
    view->setObjectName(QString(kRelationTabs[i].Name).replace("ts", "lv"));
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSortingEnabled(true);
    view->setModel(relation_models_[i]);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Column -1 leaves the list in the model's own order until a header is clicked.
    view->sortByColumn(-1, Qt::AscendingOrder);
    // A new current row in a relation list makes that list the target of Print and Export.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, view] { focused_ = view; });
    relation_views_[i] = view;
    auto* page = new QWidget;
    page->setObjectName(kRelationTabs[i].Name);
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    page_layout->addWidget(view);
    extended_tabs_->addTab(page, kRelationTabs[i].Caption);
  }
  connect(extended_tabs_, &QTabWidget::currentChanged, this, [this] { ShowSelection(); });
  detail_tabs_->addTab(extended, "Extended data");
}

QHeaderView* TDataViewsPage::HeaderOf(QAbstractItemView* view) {
  // Returns null for a view that is neither a tree nor a table.
  if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->header();
  auto* table = qobject_cast<QTableView*>(view);
  return table == nullptr ? nullptr : table->horizontalHeader();
}

QAbstractItemView* TDataViewsPage::NewDataView(const QString& name, TUriTreeModel* model, bool list) {
  QAbstractItemView* view = nullptr;
  if (list) {
    auto* table = new QTableView;
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows get a fixed height of the font height plus 4 pixels.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    view = table;
  } else {
    auto* tree = new QTreeView;
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    view = tree;
  }
  view->setObjectName(name);
  view->setModel(model);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setIconSize(QSize(34, 16));
  view->setTextElideMode(Qt::ElideRight);
  QHeaderView* header = HeaderOf(view);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(-1, Qt::DescendingOrder);
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(20);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setHighlightSections(false);
  // One width for each of the kColumnCount columns.
  const std::array<int, kColumnCount> widths{220, 55, 55, 110};
  // The given widths, or more where a caption needs it.
  for (int column = 0; column < kColumnCount; ++column) {
    // For example, a given width of 55 with a caption hint of 70 gives 70.
    header->resizeSection(column, std::max(widths[static_cast<std::size_t>(column)], header->sectionSizeHint(column)));
  }
  // Clicks go to HeaderClicked, which runs the three-step sort cycle on the model.
  connect(header, &QHeaderView::sectionClicked, this, [this, view](int column) { HeaderClicked(view, column); });
  // A new current row makes the view focused_ and updates the details and the actions.
  connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, view] {
    focused_ = view;
    ShowSelection();
    RefreshActions();
  });
  connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { RefreshActions(); });
  return view;
}

void TDataViewsPage::AddToMenus(QMenu* file, QMenu* view, QMenu* table, QMenu* options) {
  // Print, Export and a separator go before the last entry of the file menu; on an empty menu exit
  // is null and they are appended.
  QAction* exit = file->actions().isEmpty() ? nullptr : file->actions().back();
  file->insertAction(exit, PageAction("ALI_File_Print"));
  file->insertAction(exit, PageAction("ALI_File_Export"));
  file->insertSeparator(exit);
  view->addSeparator();
  view->addAction(PageAction("ALI_View_SideItemsMode"));
  view->addAction(PageAction("ALI_View_SideItemsFilter"));
  QMenu* details = view->addMenu("Core data");
  details->setObjectName("MI_View_Details");
  for (const ColumnAction& entry : kColumnActions) details->addAction(PageAction(entry.Name));
  details->addSeparator();
  details->addAction(PageAction("ALI_View_Details_EnableAll"));
  details->addAction(PageAction("ALI_View_Details_DisableAll"));
  view->addSeparator();
  for (const TExternalBrowser& browser : ExternalBrowsers()) view->addAction(PageAction(browser.Action));
  // The table actions go in their own order before the first entry the table menu already has.
  QAction* first = table->actions().isEmpty() ? nullptr : table->actions().front();
  for (QAction* action : table_actions_) table->insertAction(first, action);
  table->insertSeparator(first);
  options->addSeparator();
  options->addAction(PageAction("ALI_Options_ProgramDataPort_ExportCSV_Headers"));
  options->addAction(PageAction("ALI_Options_ProgramDataPort_ExportCSV_HeadersURL"));
}

// ---- Data and filling.

void TDataViewsPage::SetData(WebsiteData* data) {
  const std::array<const TkxUriTree*, 2> trees{data == nullptr ? nullptr : data->Internal.get(),
                                               data == nullptr ? nullptr : data->External.get()};
  // The same containers again (the project was saved): the views keep their state.
  if (data != nullptr && data == data_ && trees == trees_) {
    RefreshActions();
    return;
  }
  data_ = data;
  trees_ = trees;
  // The old focus pointed into the views that are about to be emptied.
  focused_ = nullptr;
  // i / 2 picks the tab and i % 2 the mode, so i from 0 to 3 visits [0][0], [0][1], [1][0] and
  // [1][1].
  for (std::size_t i = 0; i < 4; ++i) {
    models_[i / 2][i % 2]->SetTree(nullptr);
    HeaderOf(views_[i / 2][i % 2])->setSortIndicator(-1, Qt::DescendingOrder);
  }
  // Runs while every model is empty, so its ApplyFilter skips them all; FillViews below applies
  // the filters to the model that gets the tree.
  ShowChanges(data == nullptr ? nullptr : data->Changes.get());
  details_->Box = data == nullptr ? nullptr : data->Box.get();
  details_->ShowNode(nullptr);
  for (TRelationListModel* model : relation_models_) model->SetRecord(nullptr);
  // The external tab shows only when the external tree has top-level entries; otherwise the
  // sitemap tab is made current.
  const bool has_external = data != nullptr && data->External && data->External->Root.ChildCount() > 0;
  side_tabs_->setTabVisible(1, has_external);
  if (!has_external) side_tabs_->setCurrentIndex(0);
  FillViews();
  RefreshActions();
}

void TDataViewsPage::ShowChanges(const TkxChangeReport* report) {
  // The models read the lookup while it is refilled: they see no change filter meanwhile.
  for (std::size_t i = 0; i < 4; ++i) models_[i / 2][i % 2]->SetChangeFilter(TChangeFilter::All, nullptr);
  change_lookup_.SetReport(report);
  change_filter_->setEnabled(report != nullptr);
  change_filter_->setToolTip(report != nullptr
                                 ? "Shows only the addresses the last scan found new, changed or gone, as a flat list"
                                 : "The last scan had no scan before it to compare with");
  // Without a report the combo goes back to its first entry; a change of index runs
  // quick_filter_chosen as well.
  if (report == nullptr) change_filter_->setCurrentIndex(0);
  ApplyFilter();
}

void TDataViewsPage::SetShown(bool shown) {
  // The columns, the views, the details and the actions all depend on shown_, so each is updated.
  shown_ = shown;
  ApplyColumns();
  FillViews();
  ShowSelection();
  RefreshActions();
}

void TDataViewsPage::FillViews() {
  // Nothing fills while the page is hidden or has no data; SetShown(true) fills later.
  if (!shown_ || data_ == nullptr) return;
  const bool external = ActiveExternal();
  TUriTreeModel* model = ActiveModel();
  TkxUriTree* tree = external ? data_->External.get() : data_->Internal.get();
  // A model that already holds this tree and has rows is kept as it is, with its expansion and
  // selection; one with no rows is given the tree again.
  if (model->Tree() == tree && model->rowCount() > 0) return;
  model->SetTree(tree);
  ApplyFilter();
  ExpandTops(ActiveView());
  // The first row becomes current, which fills the details through currentChanged.
  if (model->rowCount() > 0) ActiveView()->setCurrentIndex(model->index(0, 0));
}

void TDataViewsPage::ExpandTops(QAbstractItemView* view) {
  auto* tree = qobject_cast<QTreeView*>(view);
  if (tree == nullptr) return;
  // Expands only the top-level rows.
  for (int row = 0; row < tree->model()->rowCount(); ++row) tree->expand(tree->model()->index(row, 0));
}

bool TDataViewsPage::ListMode() const {
  return !PageAction("ALI_View_SideItemsMode")->isChecked();
}

bool TDataViewsPage::ActiveExternal() const {
  return side_tabs_->currentIndex() == 1;
}

bool TDataViewsPage::IsDataView(const QAbstractItemView* view) const {
  for (const auto& pair : views_) {
    if (view == pair[0] || view == pair[1]) return true;
  }
  return false;
}

void TDataViewsPage::ApplyColumns() {
  // While the page is hidden, all columns but the found items are hidden; the found items column
  // is always hidden in the external tab.
  const bool on_page = shown_;
  for (std::size_t i = 0; i < 2; ++i) {
    const bool external = i == 1;
    for (const ColumnAction& entry : kColumnActions) {
      const int column = entry.Column;
      bool visible = PageAction(entry.Name)->isChecked();
      if (column == kColumnFound) {
        visible = visible && !external;
      } else {
        visible = visible && on_page;
      }
      // Applies to both the tree and the list of the tab.
      for (QAbstractItemView* view : views_[i]) HeaderOf(view)->setSectionHidden(column, !visible);
    }
  }
}

void TDataViewsPage::HeaderClicked(QAbstractItemView* view, int column) {
  // Only data views connect their headers here, and their models are TUriTreeModel.
  auto* model = static_cast<TUriTreeModel*>(view->model());
  // Descending, then ascending, then the tree order again.
  if (model->SortColumn() != column) {
    model->sort(column, Qt::DescendingOrder);
  } else if (model->SortOrder() == Qt::DescendingOrder) {
    model->sort(column, Qt::AscendingOrder);
  } else {
    model->sort(-1, Qt::DescendingOrder);
  }
  // The indicator is taken from the model, so it shows the sort the model actually holds.
  HeaderOf(view)->setSortIndicator(model->SortColumn(), model->SortOrder());
  ExpandTops(view);
  RefreshActions();
}

void TDataViewsPage::ToggleFilter() {
  QAction* filter = PageAction("ALI_View_SideItemsFilter");
  // The action's own check toggled with the click; the filter's new state is that check.
  if (filter->isChecked()) PageAction("ALI_View_SideItemsMode")->setChecked(false);
  ApplyFilter();
  FocusFirstRow();
}

void TDataViewsPage::FocusFirstRow() {
  QAbstractItemView* view = ActiveView();
  // A valid current row is kept; otherwise the first row becomes current when there is one.
  if (!view->currentIndex().isValid() && view->model()->rowCount() > 0)
    view->setCurrentIndex(view->model()->index(0, 0));
  ShowSelection();
}

void TDataViewsPage::ApplyFilter() {
  // The text applies only while the filter action is checked; each model gets the columns its view
  // shows along with the text.
  const bool on = PageAction("ALI_View_SideItemsFilter")->isChecked();
  for (std::size_t i = 0; i < 4; ++i) {
    std::vector<int> columns;
    for (int column = 0; column < kColumnCount; ++column) {
      if (!HeaderOf(views_[i / 2][i % 2])->isSectionHidden(column)) columns.push_back(column);
    }
    TUriTreeModel* model = models_[i / 2][i % 2];
    // Models without a tree are skipped; FillViews calls this again after giving a model its tree.
    if (model->Tree() == nullptr) continue;
    model->SetFilter(on ? filter_->text() : QString(), std::move(columns));
    // currentIndex is -1 for a combo without a current entry, so it is clamped to 0, the first
    // filter value.
    model->SetStatusFilter(static_cast<TStatusFilter>(std::max(0, status_filter_->currentIndex())));
    model->SetChangeFilter(static_cast<TChangeFilter>(std::max(0, change_filter_->currentIndex())), &change_lookup_);
  }
}

// ---- Selection and details.

std::vector<TkxUriNode*> TDataViewsPage::SelectedNodes() const {
  std::vector<TkxUriNode*> nodes;
  // selectedRows gives one index in column 0 for each selected row.
  for (const QModelIndex& row : ActiveView()->selectionModel()->selectedRows())
    nodes.push_back(ActiveModel()->NodeOf(row));
  return nodes;
}

TkxUriNode* TDataViewsPage::TargetNode() const {
  // The first selected row in view order: the least path of row numbers from the top,
  // taken over the tops of the selection's ranges (a few, even for a million rows).
  auto path_of = [](QModelIndex index) {
    std::vector<int> rows;
    for (; index.isValid(); index = index.parent()) rows.insert(rows.begin(), index.row());
    return rows;
  };
  QModelIndex first;
  std::vector<int> first_path;
  for (const QItemSelectionRange& range : ActiveView()->selectionModel()->selection()) {
    const QModelIndex top = QModelIndex(range.topLeft()).siblingAtColumn(0);
    std::vector<int> path = path_of(top);
    // Paths compare element by element: [0, 3] comes before [1], so a child of the first top row
    // precedes the second top row, and [2] comes before [2, 0], so a parent precedes its child.
    if (!first.isValid() || path < first_path) {
      first = top;
      first_path = std::move(path);
    }
  }
  // Without a selection the current row is the target.
  return ActiveModel()->NodeOf(first.isValid() ? first : ActiveView()->currentIndex());
}

std::vector<TkxUriInfo*> TDataViewsPage::SelectedRecords() const {
  std::vector<TkxUriInfo*> records;
  for (TkxUriNode* node : SelectedNodes()) {
    // Nodes without a record are left out.
    if (node->Record != nullptr) records.push_back(node->Record);
  }
  return records;
}

void TDataViewsPage::RefreshRecords(const std::vector<TkxUriInfo*>& records) {
  std::vector<TkxUriNode*> nodes;
  for (TkxUriNode* node : SelectedNodes()) {
    // Keeps the selected nodes whose record is among the changed ones, and adds the node the
    // details page shows, whether or not it is selected.
    if (std::find(records.begin(), records.end(), node->Record) != records.end()) nodes.push_back(node);
  }
  if (TkxUriNode* focused = details_->Node()) nodes.push_back(focused);
  ActiveModel()->RefreshNodes(nodes);
}

void TDataViewsPage::ShowSelection() {
  // A hidden page shows no node.
  TkxUriNode* node = shown_ ? ActiveModel()->NodeOf(ActiveView()->currentIndex()) : nullptr;
  // Only the shown page is filled; choosing the other tab calls this again.
  if (detail_tabs_->currentIndex() == 0) {
    details_->ShowNode(node);
    // The lists let go of the previous record: it may be freed before they are shown.
    for (TRelationListModel* model : relation_models_) model->SetRecord(nullptr);
  } else {
    ShowRelations();
  }
}

void TDataViewsPage::ShowRelations() {
  TkxUriNode* node = ActiveModel()->NodeOf(ActiveView()->currentIndex());
  // A hidden page or a row without a record gives the lists no record.
  const TkxUriInfo* record = node == nullptr || !shown_ ? nullptr : node->Record;
  const auto tab = static_cast<std::size_t>(extended_tabs_->currentIndex());
  for (std::size_t i = 0; i < kRelationTabs.size(); ++i) {
    TRelationListModel* model = relation_models_[i];
    // Only the visible tab is filled; the others empty until shown.
    model->SetRecord(i == tab ? record : nullptr);
    if (i != tab) continue;
    // The first caption counts the entries in the list, the second the total the record holds; for
    // example, 12 entries of a record with LinksTotal 40 show 12 in the first and 40 in the
    // second. Redirected from has only the first.
    language_.SetVariable("dynCount", std::to_string(model->EntryCount()), true);
    const QString first = QString::fromStdString(language_.GetMessage(*kRelationTabs[i].First));
    QString second;
    if (kRelationTabs[i].Kind != UriRelationKind::RedirectedFrom) {
      language_.SetVariable(
          "dynCount", std::to_string(record == nullptr ? 0 : RelationTotal(*record, kRelationTabs[i].Kind)), true);
      second = QString::fromStdString(language_.GetMessage(kLgMsgDataDoneFromCount));
    }
    model->SetCaptions(first, second);
  }
}

void TDataViewsPage::RefreshActions() {
  // The browser actions need a current node with a record.
  const TkxUriNode* current = shown_ ? ActiveModel()->NodeOf(ActiveView()->currentIndex()) : nullptr;
  for (const TExternalBrowser& browser : ExternalBrowsers()) {
    PageAction(browser.Action)->setEnabled(current != nullptr && current->Record != nullptr);
  }
  // Every table action starts disabled, and the code below enables them only when a data view of
  // the active tab and mode has focus and gives a target node.
  for (QAction* action : table_actions_) action->setEnabled(false);
  const bool view_focused = IsDataView(focused_);
  TkxUriNode* node = shown_ && view_focused && focused_ == ActiveView() ? TargetNode() : nullptr;
  if (node == nullptr || ActiveModel()->Tree() == nullptr) return;
  const bool tree_order = ActiveModel()->TreeOrder();
  const bool has_parent = node->Parent != nullptr;
  // The root stands for the site's top directory.
  const bool directory = node->IsDirectory() || !has_parent;
  // The node's place among its siblings, or -1 for the root.
  const int32_t index = has_parent ? node->Index() : -1;
  auto enable = [this](const char* name, bool on) { PageAction(name)->setEnabled(on); };
  // Adding, inserting and moving need tree order and a parent; deleting needs only a parent, so
  // the root is never deleted.
  enable("ALI_Table_AddRow", tree_order && has_parent);
  enable("ALI_Table_InsertRow", tree_order && has_parent);
  enable("ALI_Table_AddChild", tree_order && directory);
  enable("ALI_Table_DeleteRow", has_parent);
  enable("ALI_Table_MoveRowUp", tree_order && has_parent && index > 0);
  // Down needs a later sibling: with 3 children, index 2 gives 3 < 3, which is false.
  enable("ALI_Table_MoveRowDown", tree_order && has_parent && index + 1 < node->Parent->ChildCount());
  enable("ALI_Table_ExpandAll", true);
  enable("ALI_Table_CollapseAll", true);
}

void TDataViewsPage::ExpandBelow(const QModelIndex& index, bool expand) {
  auto* view = qobject_cast<QTreeView*>(ActiveView());
  if (view == nullptr) return;
  // Walks the subtree with its own stack, starting at index itself.
  std::vector<QModelIndex> pending{index};
  while (!pending.empty()) {
    const QModelIndex current = pending.back();
    pending.pop_back();
    // Collapsing only visits what is open; expanding opens everything below.
    if (!expand && !view->isExpanded(current)) continue;
    for (int row = 0; row < view->model()->rowCount(current); ++row)
      pending.push_back(view->model()->index(row, 0, current));
    if (expand) {
      view->expand(current);
    } else {
      view->collapse(current);
    }
  }
}

// ---- Print and export.

QString TDataViewsPage::CsvText(QAbstractItemView* view, bool all_columns) const {
  // A null view, a header that is neither a tree's nor a table's, or a view that is neither a data
  // view nor a relation list gives empty text, and Print and Export then do nothing.
  if (view == nullptr) return {};
  TCsvOptions options;
  options.Headers = PageAction("ALI_Options_ProgramDataPort_ExportCSV_Headers")->isChecked();
  QHeaderView* header = HeaderOf(view);
  if (header == nullptr) return {};
  // Columns are taken in header order, so sections the user moved export as shown.
  for (int visual = 0; visual < header->count(); ++visual) {
    const int column = header->logicalIndex(visual);
    if (all_columns || !header->isSectionHidden(column)) options.Columns.push_back(column);
  }
  if (!IsDataView(view)) {
    if (std::find(relation_views_.begin(), relation_views_.end(), view) == relation_views_.end()) return {};
    // Relation lists get line breaks flattened, and with the address option checked the caption
    // line starts with the full address of the current record followed by ": ".
    options.FlattenLineBreaks = true;
    const TkxUriNode* node = ActiveModel()->NodeOf(ActiveView()->currentIndex());
    if (PageAction("ALI_Options_ProgramDataPort_ExportCSV_HeadersURL")->isChecked() && node != nullptr &&
        node->Record != nullptr) {
      options.HeaderPrefix = QString::fromUtf8(node->Record->GetFullAddress()) + ": ";
    }
  }
  return ModelCsvText(*view->model(), options);
}

void TDataViewsPage::Print() {
  // Printing uses only the columns the view shows.
  const QString text = CsvText(focused_);
  if (text.isEmpty()) return;
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  QTextDocument document;
  // The page prints in the focused view's font.
  document.setDefaultFont(focused_->font());
  document.setPlainText(text);
  document.print(&printer);
}

void TDataViewsPage::Export() {
  // A file is for further work: every column, whichever the view shows.
  const QString text = CsvText(focused_, true);
  if (text.isEmpty()) return;
  const QString path = QFileDialog::getSaveFileName(this, {}, {}, "CSV (*.csv)");
  if (path.isEmpty()) return;
  // Written whole or not at all: the previous file stays until the new one is complete.
  QSaveFile file(path);
  // A failed open, write or commit shows the file's error text.
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    QMessageBox::critical(this, {}, file.errorString());
  }
}

void TDataViewsPage::LoadDetails(const IniFile& ini, std::string_view section) {
  for (const char* name : kKeptChecks) {
    // An entry missing from the file keeps the current check.
    PageAction(name)->setChecked(ini.ReadBool(section, std::string(name) + ".Checked", PageAction(name)->isChecked()));
  }
  // setChecked does not emit triggered, so the columns are applied here.
  ApplyColumns();
}

void TDataViewsPage::StoreDetails(IniFile& ini, std::string_view section) const {
  // Writes each kept check under "<name>.Checked", the key LoadDetails reads.
  for (const char* name : kKeptChecks)
    ini.WriteBool(section, std::string(name) + ".Checked", PageAction(name)->isChecked());
}

}  // namespace velmora
