// The website data views over address trees built in memory: what the rows show, the
// filter in tree and list mode, sorting, column choice, corrections by hand, the tree
// edits of the Table menu and the comma-separated text of a view.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeView>
#include <fstream>
#include <sstream>

#include "crawler/options/crawl_state.h"
#include "sitedata/change_report.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_container_box.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_relation_record.h"
#include "sitedata/uri_tree.h"
#include "tests/ui/window_fixture.h"
#include "ui/csv_text.h"
#include "ui/uri_node_icons.h"

namespace velmora::test {
namespace {

// Root address of the sample internal tree; the relative paths used by the tests are taken below
// it.
constexpr const char* kRoot = "http://page.test/";

// Builds one record under the tree's root address and hangs it into the node tree by its relative
// path, which may pass through a directory node made earlier (docs/, img/). Codes are stored as a
// table index through ResponseCodeToIndex, and -1 is a record never requested. A SummaryFoundAll
// of 1 is what the Found column shows for such a record.
TkxUriInfo* Add(TkxUriTree& tree, const std::string& relative, int code, const std::string& title = {}) {
  TkxUriInfo* record = tree.CreateRecord();
  record->SetPath(tree.RootPath, relative);
  record->ResponseCode = ResponseCodeToIndex(code);
  record->SetTitle(title);
  record->SummaryFoundAll = 1;
  tree.Root.InsertByPath(relative, record, true);
  tree.RecordCount++;
  return record;
}

// page.test: the root page, two pages at the top, a directory "docs/" that was never
// requested (no record) with a page and a missing page in it, and an image folder.
WebsiteData SampleData(bool with_external) {
  WebsiteData data;
  TkxUriTree& tree = *data.Internal;
  tree.RootPath = kRoot;
  // The root record is attached with SetRecord rather than through Add, and RootHasRecord marks
  // that the root row has one.
  TkxUriInfo* root = tree.CreateRecord();
  root->SetPath(kRoot, "");
  root->ResponseCode = ResponseCodeToIndex(200);
  tree.Root.SetRecord(root, true);
  tree.RootHasRecord = true;
  TkxUriInfo* page1 = Add(tree, "page1.html", 200, "First, \"quoted\"");
  Add(tree, "contact.html", 301);
  // A node with no record: the views show it with zero counts and as never checked.
  tree.Root.AddChild("docs/", nullptr, false, true);
  TkxUriInfo* page2 = Add(tree, "docs/page2.html", 200, "Second\nline");
  Add(tree, "docs/missing.html", 404);
  Add(tree, "img/", 200);
  TkxUriInfo* logo = Add(tree, "img/logo.png", -1);
  // Relations for the relation views: page2 is linked once from the root and twice from page1, so
  // it is linked from 2 pages with a count of 3, while page1 links to 1 page with a count of 2.
  // The logo is a source of page1.
  RecordUriRelation(root, page1, UriReferenceKind::Link, UriTargetClass::Internal, true, nullptr);
  RecordUriRelation(root, page2, UriReferenceKind::Link, UriTargetClass::Internal, true, nullptr);
  RecordUriRelation(page1, page2, UriReferenceKind::Link, UriTargetClass::Internal, true, nullptr);
  RecordUriRelation(page1, page2, UriReferenceKind::Link, UriTargetClass::Internal, true, nullptr);
  RecordUriRelation(page1, logo, UriReferenceKind::Source, UriTargetClass::Internal, true, nullptr);
  // Set by hand after the helper's 1 so that the root row's Found cell reads 7.
  root->SummaryFoundAll = 7;
  if (with_external) {
    // One external record, linked from page1, so that the external tab has a row and page1's
    // external relations list it.
    TkxUriInfo* record = data.External->CreateRecord();
    record->SetAddress("http://other.test/x.html", 0);
    record->ResponseCode = ResponseCodeToIndex(200);
    data.External->Root.AddChild("http://other.test/x.html", record, true, false);
    RecordUriRelation(page1, record, UriReferenceKind::Link, UriTargetClass::External, true, nullptr);
  }
  return data;
}

// The window with the sample data on the "Analyze website" page, the sitemap focused.
class DataViews : public ::testing::Test {
 protected:
  // Loads fresh sample data into the window and shows the data page, then attaches a model tester
  // in each of the two side modes. The mode action is triggered twice, so the view ends in the
  // mode it started in, the tree. The testers stay in testers_ for the fixture's life, and Fatal
  // makes any inconsistency end the test.
  void Open(bool with_external = false) {
    window().Data() = SampleData(with_external);
    page()->SetData(&window().Data());
    window().MainTabs()->setCurrentWidget(page());
    // Both modes' models are checked for consistency through every step of a test.
    for (int mode = 0; mode < 2; ++mode) {
      testers_.push_back(
          std::make_unique<QAbstractItemModelTester>(model(), QAbstractItemModelTester::FailureReportingMode::Fatal));
      page()->PageAction("ALI_View_SideItemsMode")->trigger();
    }
    view()->setFocus();
    // Starts with an empty selection and with actions refreshed for it.
    select({});
  }
  TFormFront& window() { return fixture_.Window(); }
  TDataViewsPage* page() { return window().DataViews(); }
  TUriTreeModel* model(bool external = false) { return page()->Model(external); }
  QAbstractItemView* view(bool external = false) { return page()->View(external); }
  bool hidden(bool external, int column) { return page()->Header(external)->isSectionHidden(column); }
  TkxUriTree& tree() { return *window().Data().Internal; }
  // Walks the path one segment at a time, each segment keeping its trailing slash:
  // "docs/page2.html" looks up "docs/" and then "page2.html". An empty path is the root, and a
  // missing segment gives nullptr, which tests use to see that a node is gone.
  TkxUriNode* node(const std::string& path) {
    TkxUriNode* at = &tree().Root;
    std::size_t start = 0;
    while (start < path.size()) {
      std::size_t end = path.find('/', start);
      end = end == std::string::npos ? path.size() : end + 1;
      at = at->FindChild(path.substr(start, end - start));
      if (at == nullptr) return nullptr;
      start = end;
    }
    return at;
  }
  // Selects the nodes of `paths` ("" is the root) and focuses the first.
  void select(const std::vector<std::string>& paths) {
    // Cleared first so that the selection is exactly the given nodes.
    view()->selectionModel()->clear();
    for (const std::string& path : paths) {
      const QModelIndex index = model()->IndexOf(node(path));
      ASSERT_TRUE(index.isValid()) << path;
      view()->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (!paths.empty()) {
      // NoUpdate moves the current index without touching the selection just made.
      view()->selectionModel()->setCurrentIndex(model()->IndexOf(node(paths.front())), QItemSelectionModel::NoUpdate);
    }
    // Refreshed here so that the enabled state of the page's actions follows the new selection.
    page()->RefreshActions();
  }
  // The address column of every shown row, depth first.
  std::vector<std::string> rows(bool external = false) {
    // Depth first with an explicit stack: children are pushed last row first so they pop in row
    // order, and the invisible root index is walked but not printed. For the sample tree this
    // gives the root, page1.html, contact.html, docs/ with its two pages, then img/ and logo.png.
    std::vector<std::string> out;
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
      const QModelIndex parent = pending.back();
      pending.pop_back();
      const TUriTreeModel* m = model(external);
      for (int row = m->rowCount(parent) - 1; row >= 0; --row) pending.push_back(m->index(row, 0, parent));
      if (parent.isValid()) out.push_back(parent.data().toString().toStdString());
    }
    return out;
  }
  // Picks entry `index` of a quick filter box: the rows then form a flat list of `expected`
  // (in any order).
  void ExpectQuickFilterRows(QComboBox* box, int index, std::vector<std::string> expected) {
    // A quick filter leaves the view in list mode, checked here, so the rows come out flat and are
    // compared after sorting.
    box->setCurrentIndex(index);
    EXPECT_FALSE(page()->PageAction("ALI_View_SideItemsMode")->isChecked());
    std::vector<std::string> shown = rows();
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
  }
  void click(const char* button) {
    auto* found = page()->findChild<QPushButton*>(button);
    ASSERT_NE(found, nullptr) << button;
    found->click();
  }

  WindowFixture fixture_;
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers_;
};

TEST_F(DataViews, RowsShowTheirRecordsAndNodesWithoutOneShowZero) {
  Open();
  // In the tree each row is named by its own segment, so docs/ shows its pages as page2.html and
  // missing.html.
  EXPECT_EQ(rows(), (std::vector<std::string>{kRoot, "page1.html", "contact.html", "docs/", "page2.html",
                                              "missing.html", "img/", "logo.png"}));
  struct Case {
    const char* Path;
    const char* Found;
    const char* Code;
    const char* Description;
    TUriStateMark Mark;
  };
  // A node without a record reads as zeros. A record never requested shows -1 and counts as not
  // checked, a 404 is marked as an error and a 301 is not.
  for (const Case& c : {Case{"docs/", "0", "0", "rcVirtualItem", TUriStateMark::NotChecked},
                        Case{"docs/missing.html", "1", "404", "Not Found", TUriStateMark::Error},
                        Case{"contact.html", "1", "301", "Moved Permanently", TUriStateMark::None},
                        Case{"img/logo.png", "1", "-1", "rcNoRequest", TUriStateMark::NotChecked},
                        Case{"", "7", "200", "OK", TUriStateMark::None}}) {
    SCOPED_TRACE(c.Path);
    const TkxUriNode* shown = node(c.Path);
    EXPECT_EQ(model()->CellText(shown, kColumnFound), c.Found);
    EXPECT_EQ(model()->CellText(shown, kColumnCode), c.Code);
    EXPECT_EQ(model()->CellText(shown, kColumnDescription), c.Description);
    EXPECT_EQ(StateMarkOf(shown->Record), c.Mark);
  }
  EXPECT_EQ(KindPictureOf(node(""), true), TUriKindPicture::Root);
  EXPECT_EQ(KindPictureOf(node("docs/"), false), TUriKindPicture::Folder);
  EXPECT_EQ(KindPictureOf(node("img/logo.png"), false), TUriKindPicture::Image);
  // A page whose content kind is HTML shows the page picture whatever its name.
  node("contact.html")->Record->MimeCode = 5;
  EXPECT_EQ(KindPictureOf(node("contact.html"), false), TUriKindPicture::Page);

  // List mode: one row per record, named by the relative address.
  page()->PageAction("ALI_View_SideItemsMode")->trigger();
  // docs/ is gone because it has no record, and the other rows carry their path from the root.
  EXPECT_EQ(rows(), (std::vector<std::string>{kRoot, "page1.html", "contact.html", "docs/page2.html",
                                              "docs/missing.html", "img/", "img/logo.png"}));
}

TEST_F(DataViews, FilterHidesTreeBranchesByTheirDirectoryButTheListShowsEveryMatch) {
  Open();
  page()->FilterField()->setText("page");
  // The filter switches to the list, which shows every match.
  page()->PageAction("ALI_View_SideItemsFilter")->trigger();
  EXPECT_FALSE(page()->PageAction("ALI_View_SideItemsMode")->isChecked());
  EXPECT_EQ(rows(), (std::vector<std::string>{kRoot, "page1.html", "docs/page2.html"}));
  // Back in the tree: "docs/" does not match, so its pages are hidden with it.
  page()->PageAction("ALI_View_SideItemsMode")->trigger();
  EXPECT_EQ(rows(), (std::vector<std::string>{kRoot, "page1.html"}));
  page()->PageAction("ALI_View_SideItemsMode")->trigger();
  // A shown column counts: "404" matches the missing page by its code.
  page()->FilterField()->setText("404");
  // Turned off and on so that the new text is the one applied.
  page()->PageAction("ALI_View_SideItemsFilter")->trigger();  // off
  page()->PageAction("ALI_View_SideItemsFilter")->trigger();  // on again
  // No address holds "404", so only the code column lets the missing page through, and the root
  // drops out.
  EXPECT_EQ(rows(), (std::vector<std::string>{"docs/missing.html"}));
  // Editing the text turns the filter off.
  page()->FilterField()->setText("40");
  // setText does not emit textEdited, which Qt sends only for user edits, so the signal is raised
  // by hand.
  emit page()->FilterField()->textEdited("40");
  EXPECT_FALSE(page()->PageAction("ALI_View_SideItemsFilter")->isChecked());
  // Seven rows are every record of the list, which the view stayed in.
  EXPECT_EQ(rows().size(), 7u);
}

TEST_F(DataViews, StatusFiltersShowTheRecordsOfOneOutcomeAsAFlatList) {
  Open();
  // A 503 page and a page stored with code -6 give the server and network filters a row each, and
  // the logo is then marked robots-blocked.
  Add(tree(), "busy.html", 503);
  Add(tree(), "slow.html", -6);
  node("img/logo.png")->Record->CrawlState = kCrawlStateRobotsBlocked;
  // The tree was changed outside the model, and Rearrange lets the rows take in the changes before
  // the filters run.
  model()->Rearrange();
  struct Case {
    TStatusFilter Filter;
    std::vector<std::string> Rows;
  };
  // img/ has its own record with 200, so it counts as a success, and the logo now falls under
  // robots-blocked.
  const Case cases[] = {
      {TStatusFilter::Success, {kRoot, "page1.html", "docs/page2.html", "img/"}},
      {TStatusFilter::Redirect, {"contact.html"}},
      {TStatusFilter::ClientError, {"docs/missing.html"}},
      {TStatusFilter::ServerError, {"busy.html"}},
      {TStatusFilter::Network, {"slow.html"}},
      {TStatusFilter::RobotsBlocked, {"img/logo.png"}},
      // Every record, folders made for the tree left out as in any flat list.
      {TStatusFilter::All,
       {kRoot, "page1.html", "contact.html", "docs/page2.html", "docs/missing.html", "img/", "img/logo.png",
        "busy.html", "slow.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Filter));
    // The filter's enum value is its entry index in the box.
    ExpectQuickFilterRows(page()->StatusFilterBox(), static_cast<int>(c.Filter), c.Rows);
  }
  // Together with the text filter: both must hold.
  page()->StatusFilterBox()->setCurrentIndex(static_cast<int>(TStatusFilter::Success));
  page()->FilterField()->setText("docs");
  page()->PageAction("ALI_View_SideItemsFilter")->trigger();
  // Of the pages under docs only page2 succeeded; missing.html answered 404.
  EXPECT_EQ(rows(), (std::vector<std::string>{"docs/page2.html"}));
}

TEST_F(DataViews, ChangeFilterShowsWhatTheLastScanFoundNewChangedOrGone) {
  Open();
  EXPECT_FALSE(page()->ChangeFilterBox()->isEnabled());  // a first scan: nothing to compare with
  auto report = std::make_unique<TkxChangeReport>();
  for (const auto& [relative, change] : {std::pair{"page1.html", TkxAddressChange::Changed},
                                         {"docs/page2.html", TkxAddressChange::New},
                                         {"docs/missing.html", TkxAddressChange::Gone},
                                         {"contact.html", TkxAddressChange::Unchanged},
                                         {"img/logo.png", TkxAddressChange::Failed}}) {
    // Entries are keyed by full address. The unchanged and failed entries let the AnyChange case
    // show that they are left out.
    report->Entries.push_back({std::string(kRoot) + relative, change, {}, {}});
  }
  window().Data().Changes = std::move(report);
  // Set to nullptr and back so that the page reads the report attached after the first SetData.
  page()->SetData(nullptr);
  page()->SetData(&window().Data());
  ASSERT_TRUE(page()->ChangeFilterBox()->isEnabled());

  struct Case {
    TChangeFilter Filter;
    std::vector<std::string> Rows;
  };
  // AnyChange takes the new, changed and gone entries; a gone page here still has its node in the
  // tree.
  const Case cases[] = {
      {TChangeFilter::AnyChange, {"docs/missing.html", "docs/page2.html", "page1.html"}},
      {TChangeFilter::New, {"docs/page2.html"}},
      {TChangeFilter::Changed, {"page1.html"}},
      {TChangeFilter::Gone, {"docs/missing.html"}},
      {TChangeFilter::All,
       {kRoot, "page1.html", "contact.html", "docs/page2.html", "docs/missing.html", "img/", "img/logo.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Filter));
    ExpectQuickFilterRows(page()->ChangeFilterBox(), static_cast<int>(c.Filter), c.Rows);
  }
  // Together with the response filter: both must hold.
  page()->ChangeFilterBox()->setCurrentIndex(static_cast<int>(TChangeFilter::AnyChange));
  // Only page1 and page2 are both changed and successful; missing.html is gone but answered 404.
  ExpectQuickFilterRows(page()->StatusFilterBox(), static_cast<int>(TStatusFilter::Success),
                        {"docs/page2.html", "page1.html"});

  // Data without a report (a project opened afresh) take the filter away.
  page()->SetData(nullptr);
  window().Data().Changes.reset();
  page()->SetData(&window().Data());
  EXPECT_FALSE(page()->ChangeFilterBox()->isEnabled());
  // The box is also reset to its first entry.
  EXPECT_EQ(page()->ChangeFilterBox()->currentIndex(), 0);
}

TEST_F(DataViews, HeaderClicksSortDescendingThenAscendingThenRestoreTheTreeOrder) {
  Open();
  page()->PageAction("ALI_View_SideItemsMode")->trigger();  // list
  const std::vector<std::string> tree_order = rows();
  QHeaderView* header = page()->Header(false);
  // The first click sorts by code in descending order.
  emit header->sectionClicked(kColumnCode);
  // Table positions: 404 after 301 after 200 after -1; ties keep the tree order.
  EXPECT_EQ(rows(), (std::vector<std::string>{"docs/missing.html", "contact.html", kRoot, "page1.html",
                                              "docs/page2.html", "img/", "img/logo.png"}));
  // The second click sorts ascending; ties still keep the tree order, so the four 200 rows stay as
  // they were.
  emit header->sectionClicked(kColumnCode);
  EXPECT_EQ(rows(), (std::vector<std::string>{"img/logo.png", kRoot, "page1.html", "docs/page2.html", "img/",
                                              "contact.html", "docs/missing.html"}));
  select({"page1.html"});
  EXPECT_FALSE(page()->PageAction("ALI_Table_AddRow")->isEnabled());  // not in tree order
  emit header->sectionClicked(kColumnCode);
  // A third click drops the sort and gives back the tree order, with no sort column.
  EXPECT_EQ(rows(), tree_order);
  EXPECT_EQ(model()->SortColumn(), -1);
}

TEST_F(DataViews, ColumnChoiceShowsFoundItemsOnlyInTheSitemapAndCodesOnlyOnThePage) {
  Open(true);
  // The Found column shows in the sitemap but not on the external side, and the code shows on
  // both.
  EXPECT_FALSE(hidden(false, kColumnFound));
  EXPECT_TRUE(hidden(true, kColumnFound));
  EXPECT_FALSE(hidden(true, kColumnCode));
  // The code column choice applies to both views at once.
  page()->PageAction("ALI_View_Details_Response_Code")->trigger();
  EXPECT_TRUE(hidden(false, kColumnCode));
  EXPECT_TRUE(hidden(true, kColumnCode));
  page()->PageAction("ALI_View_Details_EnableAll")->trigger();
  EXPECT_FALSE(hidden(false, kColumnCode));
  // Tab 0 is another page with its own column set: no code or description, but Found.
  window().MainTabs()->setCurrentIndex(0);
  EXPECT_TRUE(hidden(false, kColumnCode));
  EXPECT_TRUE(hidden(false, kColumnDescription));
  EXPECT_FALSE(hidden(false, kColumnFound));
}

TEST_F(DataViews, TheExternalTabShowsOnlyWithExternalAddresses) {
  Open(false);
  // Tab 1 is the external tab, hidden while the data have no external addresses.
  EXPECT_FALSE(page()->SideTabs()->isTabVisible(1));
  page()->SideTabs()->setCurrentIndex(0);
  window().Data() = SampleData(true);
  page()->SetData(&window().Data());
  EXPECT_TRUE(page()->SideTabs()->isTabVisible(1));
  page()->SideTabs()->setCurrentIndex(1);
  // The external tree's root row reads "/", above the one external address.
  EXPECT_EQ(rows(true), (std::vector<std::string>{"/", "http://other.test/x.html"}));
  window().Data() = SampleData(false);
  page()->SetData(&window().Data());
  EXPECT_FALSE(page()->SideTabs()->isTabVisible(1));
  // Hiding the tab that was current sends the view back to tab 0.
  EXPECT_EQ(page()->SideTabs()->currentIndex(), 0);
}

TEST_F(DataViews, DetailsReadInPlainWordsUntilEditShowsTheCorrections) {
  Open();
  TRecordDetailsPage* details = page()->Details();
  auto field = [details](const char* name) { return details->findChild<QLineEdit*>(name); };
  auto* save = details->findChild<QPushButton*>("btnDataTitleSave");
  auto* date = details->findChild<QDateEdit*>("dtpDataLastModifiedDate");
  struct Case {
    const char* Path;
    const char* Code;
  };
  // Read mode spells the code out: a node without a record, an answer with its reason phrase, and
  // a record never requested.
  const Case cases[] = {
      {"docs/", "Folder \u2013 not requested"},  // a folder made for the tree
      {"docs/missing.html", "404 Not Found"},
      {"img/logo.png", "Not requested"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    select({c.Path});
    page()->ShowSelection();
    EXPECT_EQ(field("edtDataResponseCode")->text(), QString::fromUtf8(c.Code));
    // No record keeps a date here: "unknown", never the zero day 1899-12-30.
    EXPECT_EQ(field("edtDataLastModifiedText")->text(), "unknown");
    EXPECT_TRUE(field("edtDataTitle")->isReadOnly());
    EXPECT_TRUE(save->isHidden());
    EXPECT_TRUE(date->isHidden());
  }
  // Edit mode swaps the date text for the date picker, opens the title and shows the raw code. The
  // last row selected was the logo, so the code reads "-1".
  details->EditButton()->click();
  EXPECT_FALSE(save->isHidden());
  EXPECT_FALSE(date->isHidden());
  EXPECT_TRUE(field("edtDataLastModifiedText")->isHidden());
  EXPECT_FALSE(field("edtDataTitle")->isReadOnly());
  EXPECT_EQ(field("edtDataResponseCode")->text(), "-1");
  // A second click returns to read mode.
  details->EditButton()->click();
  EXPECT_TRUE(save->isHidden());
}

TEST_F(DataViews, CorrectionsByHandApplyToEverySelectedRecord) {
  Open();
  TRecordDetailsPage* details = page()->Details();
  std::vector<QString> answers;
  // Stands in for the input dialog, handing out the queued answers in order.
  details->AskText = [&answers](const QString&, const QString&) -> std::optional<QString> {
    const QString next = answers.front();
    answers.erase(answers.begin());
    return next;
  };
  select({"page1.html", "docs/page2.html", "contact.html"});
  // With several rows selected the fields show the first, page1.html.
  EXPECT_EQ(details->findChild<QLineEdit*>("edtDataTitle")->text().toStdString(), "First, \"quoted\"");
  struct Case {
    const char* Answer;
    int Stored;
  };
  // Any answer that is not a usable code, whether text, negative or empty, stores -1 in every
  // selected record instead of leaving the last value: the 410 is replaced by -1 on the next
  // answer.
  for (const Case& c : {Case{"abc", -1}, Case{"410", 410}, Case{"-7", -1}, Case{"", -1}}) {
    answers = {c.Answer};
    click("btnDataResponseCodeSet");
    for (const char* path : {"page1.html", "docs/page2.html", "contact.html"}) {
      EXPECT_EQ(ResponseIndexToCode(node(path)->Record->ResponseCode), c.Stored) << c.Answer << " " << path;
    }
  }
  // Row 0 under the root is page1.html, whose code cell now reads -1.
  EXPECT_EQ(model()->index(0, kColumnCode, model()->index(0, 0)).data().toString(), "-1");

  details->findChild<QLineEdit*>("edtDataTitle")->setText("Same title");
  click("btnDataTitleSave");
  for (const char* path : {"page1.html", "docs/page2.html", "contact.html"}) {
    EXPECT_EQ(node(path)->Record->GetTitle(), "Same title") << path;
  }
  // Not selected, so its empty title is untouched.
  EXPECT_EQ(node("docs/missing.html")->Record->GetTitle(), "");

  answers = {"-3.5"};
  click("btnDataImportanceSet");
  answers = {"4.25"};
  click("btnDataChangeFreqSet");
  // -3.5 is stored as -1.0, while 4.25 is kept as given.
  EXPECT_EQ(node("contact.html")->Record->ImportanceScoreScaled, -1.0f);
  EXPECT_EQ(node("docs/page2.html")->Record->ChangeFreqScoreScaled, 4.25f);

  details->findChild<QCheckBox*>("cbStateRobotsBlocked")->setChecked(true);
  details->findChild<QCheckBox*>("cbStateSizeConfirmed")->setChecked(false);
  // Bits set after the boxes were ticked: the save writes the robots and size-confirmed bits from
  // the boxes and keeps the Internal bit the record already had.
  node("contact.html")->Record->CrawlState = kCrawlStateSizeConfirmed | kCrawlStateInternal;
  click("btnDataStateSave");
  EXPECT_EQ(node("contact.html")->Record->CrawlState, kCrawlStateRobotsBlocked | kCrawlStateInternal);

  const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 10));
  details->findChild<QDateEdit*>("dtpDataLastModifiedDate")->setDate(when.date());
  details->findChild<QTimeEdit*>("dtpDataLastModifiedTime")->setTime(when.time());
  click("btnDataLastModifiedSave");
  // DateTimeOfDays turns the stored day count back into a date and time, and the save keeps the
  // seconds.
  EXPECT_EQ(TRecordDetailsPage::DateTimeOfDays(node("docs/page2.html")->Record->LastModified), when);

  // "Save" of the root's address readdresses every record below it.
  select({""});
  details->findChild<QLineEdit*>("edtDataFullAddress")->setText(" page.test/moved/ ");
  click("btnDataFullAddressSave");
  EXPECT_EQ(tree().RootPath, "http://page.test/moved/");
  EXPECT_EQ(node("docs/page2.html")->Record->GetFullAddress(), "http://page.test/moved/docs/page2.html");
  // The root row shows the new address at once.
  EXPECT_EQ(model()->CellText(node(""), kColumnAddress), "http://page.test/moved/");

  // The sub address renames the node and readdresses the records below it.
  select({"docs/"});
  // Renames docs/ to manual/, after which node() finds page2 under the new name.
  details->findChild<QLineEdit*>("edtDataSubAddress")->setText("manual/");
  click("btnDataSubAddressSave");
  ASSERT_NE(node("manual/page2.html"), nullptr);
  EXPECT_EQ(node("manual/page2.html")->Record->GetFullAddress(), "http://page.test/moved/manual/page2.html");
}

TEST_F(DataViews, ExtendedDataListsTheRelationsWithCountsInTheCaptions) {
  Open(true);
  select({"page1.html"});
  page()->DetailTabs()->setCurrentIndex(1);
  QTreeView* links = page()->RelationView(0);
  // The captions count distinct targets and total links: page1 links page2 twice, which makes one
  // page with a count of 2.
  EXPECT_EQ(links->model()->headerData(0, Qt::Horizontal).toString(), "Links to 1 pages");
  EXPECT_EQ(links->model()->headerData(1, Qt::Horizontal).toString(), "Count 2");
  ASSERT_EQ(links->model()->rowCount(), 1);
  EXPECT_EQ(links->model()->index(0, 0).data().toString(), "http://page.test/docs/page2.html");
  EXPECT_EQ(links->model()->index(0, 1).data().toString(), "2");
  // Extended tab 1 lists page1's external relations.
  page()->ExtendedTabs()->setCurrentIndex(1);
  EXPECT_EQ(page()->RelationView(1)->model()->index(0, 0).data().toString(), "http://other.test/x.html");
  select({"docs/page2.html"});
  page()->ExtendedTabs()->setCurrentIndex(2);
  QAbstractItemModel* linked = page()->RelationView(2)->model();
  // page2 is linked once from the root and twice from page1, which makes two pages with a count of
  // 3.
  EXPECT_EQ(linked->headerData(0, Qt::Horizontal).toString(), "Linked from 2 pages");
  EXPECT_EQ(linked->headerData(1, Qt::Horizontal).toString(), "Count 3");
  // Sorted by count, page1 with 2 comes before the root with 1.
  linked->sort(1, Qt::DescendingOrder);
  EXPECT_EQ(linked->index(0, 0).data().toString(), "http://page.test/page1.html");
  EXPECT_EQ(linked->index(1, 1).data().toString(), "1");
}

TEST_F(DataViews, TableActionsFollowTheTargetNodeAndEditTheTree) {
  Open();
  auto enabled = [this](const char* name) { return page()->PageAction(name)->isEnabled(); };
  select({""});
  // The root can take a child but no sibling, and it cannot be deleted.
  EXPECT_FALSE(enabled("ALI_Table_AddRow"));
  EXPECT_FALSE(enabled("ALI_Table_DeleteRow"));
  EXPECT_TRUE(enabled("ALI_Table_AddChild"));
  EXPECT_TRUE(enabled("ALI_Table_ExpandAll"));
  select({"page1.html"});
  // A page takes no child, and the first row cannot move up.
  EXPECT_FALSE(enabled("ALI_Table_AddChild"));
  EXPECT_FALSE(enabled("ALI_Table_MoveRowUp"));
  EXPECT_TRUE(enabled("ALI_Table_MoveRowDown"));

  page()->PageAction("ALI_Table_AddRow")->trigger();
  // AddRow put a new node after page1 and made it current; InsertRow puts another before that one,
  // so the new names sit at positions 1 and 2.
  page()->PageAction("ALI_Table_InsertRow")->trigger();  // before the new one, now current
  // New nodes are named with twelve letters or digits followed by .ext.
  const QRegularExpression named("^[A-Za-z0-9]{12}\\.ext$");
  std::vector<std::string> names;
  for (int32_t i = 0; i < tree().Root.ChildCount(); ++i) names.emplace_back(tree().Root.Child(i)->GetName());
  // page1, the two new nodes, contact, docs/ and img/.
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[0], "page1.html");
  EXPECT_TRUE(named.match(QString::fromStdString(names[1])).hasMatch()) << names[1];
  EXPECT_TRUE(named.match(QString::fromStdString(names[2])).hasMatch()) << names[2];
  EXPECT_EQ(names[3], "contact.html");
  const TkxUriInfo* added = tree().Root.Child(1)->Record;
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetFullAddress(), kRoot + names[1]);
  // The added record has no Extension yet.
  EXPECT_EQ(added->Extension, nullptr);

  select({"docs/"});
  page()->PageAction("ALI_Table_AddChild")->trigger();
  EXPECT_TRUE(named.match(QString::fromStdString(std::string(node("docs/")->Child(0)->GetName()))).hasMatch());
  // Adding a child expands docs/, so the new node is in view.
  EXPECT_TRUE(qobject_cast<QTreeView*>(view())->isExpanded(model()->IndexOf(node("docs/"))));

  select({"contact.html"});
  page()->PageAction("ALI_Table_MoveRowUp")->trigger();
  // contact.html was at 3 after the two inserts and moves to 2, in the tree and the model alike.
  EXPECT_EQ(tree().Root.Child(2)->GetName(), "contact.html");
  EXPECT_EQ(model()->IndexOf(node("contact.html")).row(), 2);

  // Deleting takes the relations away from the records that stay.
  TkxUriInfo* root = tree().Root.Record;
  // The root links page1 and page2, and page2 goes away with docs/.
  ASSERT_EQ(root->LinksTotal, 2);
  select({"page1.html", "docs/"});
  page()->PageAction("ALI_Table_DeleteRow")->trigger();
  EXPECT_EQ(node("page1.html"), nullptr);
  EXPECT_EQ(node("docs/"), nullptr);
  // Both links from the root are gone, and page1's source link to the logo goes with page1.
  EXPECT_EQ(root->LinksTotal, 0);
  EXPECT_EQ(root->Extension->LinksTo->Count(), 0);
  EXPECT_EQ(node("img/logo.png")->Record->SourcedTotal, 0u);
  // Left: the root, the two new nodes, contact.html, img/ and logo.png.
  EXPECT_EQ(rows().size(), 6u);
}

// Cells are trimmed and quoted when they hold a comma or a line break, and double quotes become
// two single quotes; an empty cell stays empty.
TEST(DataViewCsv, CellsAreTrimmedQuotedAndJoined) {
  struct Case {
    const char* Text;
    const char* Cell;
  };
  for (const Case& c : {Case{"  plain ", "plain"}, Case{"a,b", "\"a,b\""}, Case{"say \"hi\"", "say ''hi''"},
                        Case{"two\nlines", "\"two\nlines\""}, Case{"", ""}}) {
    EXPECT_EQ(CsvCell(c.Text).toStdString(), c.Cell) << c.Text;
  }
}

TEST_F(DataViews, TheCsvOfAFilteredViewHoldsTheShownColumnsOfTheShownRows) {
  Open();
  page()->PageAction("ALI_View_Details_Node_Summary")->trigger();  // hide "Found items"
  page()->FilterField()->setText("html");
  page()->PageAction("ALI_View_SideItemsFilter")->trigger();
  // Names with a comma, quotes and a line break.
  TkxUriNode* page1 = node("page1.html");
  page1->SetName("a,\"b\".html");
  // UpdateRecordPaths carries the new name into the record's address, and Rearrange then refreshes
  // the rows for it.
  page1->UpdateRecordPaths();
  TkxUriNode* page2 = node("docs/page2.html");
  page2->SetName("multi\nline.html");
  page2->UpdateRecordPaths();
  model()->Rearrange();
  const QString csv = page()->CsvText(view());
  // The export keeps every column, the hidden "Found items" too, of the same rows.
  const QStringList printed = csv.split("\r\n");
  // The second argument asks for the export with every column.
  const QStringList exported = page()->CsvText(view(), true).split("\r\n");
  ASSERT_EQ(exported.size(), printed.size());
  // The first line has a comma between each pair of columns: kColumnCount - 1 with every column,
  // and one fewer with Found hidden.
  EXPECT_EQ(exported.front().count(','), kColumnCount - 1);
  EXPECT_EQ(printed.front().count(','), kColumnCount - 2);
  // Read in binary so that the CRLF line ends and the embedded line break are compared byte for
  // byte.
  std::ifstream expected_file(std::string(VELMORA_SOURCE_DIR) + "/tests/fixtures/ui/filtered_view.csv",
                              std::ios::binary);
  std::stringstream expected;
  expected << expected_file.rdbuf();
  EXPECT_EQ(csv.toStdString(), expected.str());
}

}  // namespace
}  // namespace velmora::test
