// Scans driven through the main window's buttons, against servers on loopback.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "sitedata/response_class.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_tree.h"
#include "tests/support/nginx_server.h"
#include "tests/support/script_server.h"
#include "tests/ui/window_fixture.h"
#include "ui/broken_links_dialog.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// Tests poll this text until it reads "Done".
QString State(TFormFront& window) {
  return window.ProgressPage()->Value(TProgressField::ScanState);
}
int Field(TFormFront& window, TProgressField field) {
  return window.ProgressPage()->Value(field).toInt();
}

// Sets the root address and the copy folder through the bound edit controls, the way typing into
// them would.
void PointAt(TFormFront& window, const std::string& root, const std::string& copy_folder) {
  static_cast<QLineEdit*>(window.Bindings().Control("RootPath"))->setText(QString::fromStdString(root));
  static_cast<QLineEdit*>(window.Bindings().Control("SaveFilesPath"))->setText(QString::fromStdString(copy_folder));
}

QPushButton* Button(TFormFront& window, const char* name) {
  return window.findChild<QPushButton*>(name);
}

// The dashboard's error counts are those of the records, and each address it lists as
// fetched is a record that answered with the code shown. A deduced redirect may replace a
// 200 after the fetch, so only the class of an error must match exactly.
void ExpectDashboardMatchesRecords(const TScanDashboard& dashboard, std::initializer_list<const TkxUriTree*> trees) {
  // The map is keyed by full address. An address recorded in both trees keeps the code from the
  // tree given last.
  std::map<std::string, uint8_t> codes;
  // Every record is counted, including records that got no answer, which fall in class None.
  std::map<TResponseClass, int> classes;
  for (const TkxUriTree* tree : trees) {
    TkxUriList list;
    TreeToList(*tree, list);
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TkxUriInfo* record = list.Record(i);
      codes[std::string(record->GetFullAddress())] = record->ResponseCode;
      ++classes[ResponseClassOf(record->ResponseCode)];
    }
  }
  // The example site has missing pages, so zero client errors would mean the records lost them.
  EXPECT_GT(classes[TResponseClass::ClientError], 0);
  EXPECT_EQ(dashboard.Value(TDashboardField::ClientErrors).toInt(), classes[TResponseClass::ClientError]);
  EXPECT_EQ(dashboard.Value(TDashboardField::ServerErrors).toInt(), classes[TResponseClass::ServerError]);
  EXPECT_EQ(dashboard.Value(TDashboardField::NetworkErrors).toInt(), classes[TResponseClass::Network]);
  EXPECT_EQ(dashboard.Value(TDashboardField::WriteFailures), "0");
  EXPECT_NE(dashboard.Value(TDashboardField::BytesReceived), "0 bytes");
  // Counts the distinct addresses that got an answer. For example, 30 addresses with 2 unanswered
  // gives 28.
  const int answered = static_cast<int>(codes.size()) - classes[TResponseClass::None];
  const TFetchedAddressesModel& fetched = dashboard.Fetched();
  std::set<std::string> unlisted;
  for (const auto& [address, code] : codes) {
    // Each line reads "address code-text". Only the address part is matched below, and the code
    // text shows up in the failure message.
    if (ResponseClassOf(code) != TResponseClass::None) unlisted.insert(address + " " + ResponseIndexToText(code));
  }
  for (int row = 0; row < fetched.rowCount(); ++row) {
    const std::string& address = fetched.Entry(row).Address;
    // Matching on the address plus a space keeps ".../a" from removing the line for ".../about".
    std::erase_if(unlisted, [&](const std::string& line) { return line.starts_with(address + " "); });
  }
  std::string missing;
  for (const std::string& line : unlisted) missing += line + "; ";
  // Every answered address is listed (the site has fewer than 200); one address may be
  // listed twice when it was requested twice.
  ASSERT_LT(answered, 200);
  EXPECT_TRUE(unlisted.empty()) << "answered but not listed: " << missing;
  // The check is at least, not equal, because an address requested twice is listed twice.
  EXPECT_GE(fetched.rowCount(), answered);
  for (int row = 0; row < fetched.rowCount(); ++row) {
    const TkxFetchJournalEntry& entry = fetched.Entry(row);
    SCOPED_TRACE(entry.Address);
    // A "mailto:" link is looked at but kept as no record of either tree.
    if (entry.Address.starts_with("mailto:")) continue;
    ASSERT_TRUE(codes.contains(entry.Address));
    const TResponseClass recorded = ResponseClassOf(codes[entry.Address]);
    if (recorded != TResponseClass::Success && recorded != TResponseClass::Redirect) {
      EXPECT_EQ(entry.ResponseCode, codes[entry.Address]);
    }
  }
}

// Opens a copy of the example project and points it at a local server holding the example site. It
// answers the alias question, waits for "Done" and compares the progress counters with the two
// trees. It then checks the broken-links report and its CSV export.
TEST(FormFrontScan, ScanOfTheExampleSiteEndsDoneWithTheSessionsCounts) {
  NginxServer server(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/examples/site");
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  // A copy of the example project, so the scan's lock file stays out of the source tree.
  const std::filesystem::path project = fixture.Dir().path() / "harbour-lights.ini";
  std::filesystem::copy_file(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/examples/harbour-lights.ini",
                             project);
  ASSERT_TRUE(window.OpenProjectFile(project.string()));
  const std::string copy = (fixture.Dir().path() / "copy").string() + "/";
  std::filesystem::create_directories(copy);
  PointAt(window, server.base_url(), copy);

  // The example project's aliases name its usual root: the preparation offers to drop them.
  QString question;
  // The answer must be armed before the click, because the click blocks inside the box until the
  // timer presses "Yes".
  AnswerNextMessageBox("Yes", &question);
  Button(window, "btnScanStart")->click();
  EXPECT_TRUE(question.contains("root path aliases")) << question.toStdString();
  // Checked as soon as the click returns: Start stays disabled while the scan runs.
  EXPECT_FALSE(window.Action("ALI_Scan_Start")->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return State(window) == "Done"; }, 60s)) << State(window).toStdString();

  const TkxUriTree* internal = window.Data().Internal.get();
  const TkxUriTree* external = window.Data().External.get();
  ASSERT_TRUE(internal && external);
  EXPECT_GT(internal->RecordCount, 5u);
  EXPECT_EQ(Field(window, TProgressField::InternalListedFound), static_cast<int>(internal->RecordCount));
  EXPECT_EQ(Field(window, TProgressField::ExternalListedFound), static_cast<int>(external->RecordCount));
  ASSERT_NE(internal->Root.Record, nullptr);
  // The deduced count shown is the root record's summary over the whole internal tree.
  EXPECT_EQ(Field(window, TProgressField::InternalListedDeduced),
            static_cast<int>(internal->Root.Record->SummaryFoundAll));
  EXPECT_GT(Field(window, TProgressField::InternalAnalyzedContent), 0);
  EXPECT_TRUE(window.Action("ALI_Scan_Start")->isEnabled());
  EXPECT_FALSE(window.Action("ALI_Scan_Stop")->isEnabled());
  EXPECT_TRUE(std::filesystem::exists(copy + "index.html"));
  ExpectDashboardMatchesRecords(*window.ProgressPage()->Dashboard(), {internal, external});

  // The banner's "Broken links": the site's two missing pages, both linked from its home
  // page, and nothing else.
  window.OutcomeBanner()->BrokenLinksButton()->click();
  auto* report = window.findChild<TBrokenLinksDialog*>();
  ASSERT_NE(report, nullptr);
  const std::string base = server.base_url();
  std::map<std::string, std::vector<std::string>> listed;
  const QStandardItemModel& rows = report->Model();
  for (int row = 0; row < rows.rowCount(); ++row) {
    const QStandardItem* failing = rows.item(row, 0);
    // Every failing row reports the same code text in its second column.
    EXPECT_EQ(rows.item(row, 1)->text(), "Not Found 404");
    // Each child row of a failing address names a page that links to it.
    for (int child = 0; child < failing->rowCount(); ++child) {
      listed[failing->text().toStdString()].push_back(failing->child(child)->text().toStdString());
    }
  }
  // "/" and "/index.html" are two addresses of the same page, and both were scanned.
  const std::vector<std::string> home{base, base + "index.html"};
  const std::map<std::string, std::vector<std::string>> missing{{base + "old-catalogue.html", home},
                                                                {base + "discontinued.html", home}};
  // The vectors compare in order, so the root address must be listed before "index.html" as the
  // referring page.
  EXPECT_EQ(listed, missing);
  const std::filesystem::path exported = fixture.Dir().path() / "broken.csv";
  ASSERT_TRUE(report->ExportTo(QString::fromStdString(exported.string()), nullptr));
  std::ifstream file(exported, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const auto& [address, pages] : missing) {
    // Each full CSV line is searched for, with its commas and CRLF ending. Only the first
    // referring page of each address is checked.
    EXPECT_NE(text.find(address + ",404," + pages.front() + "\r\n"), std::string::npos) << text;
  }
}

// The node of `path` below the root of `tree`, or nullptr.
TkxUriNode* NodeAt(TkxUriTree& tree, const std::string& path) {
  // An empty path returns the root itself.
  TkxUriNode* at = &tree.Root;
  for (std::size_t start = 0; at != nullptr && start < path.size();) {
    const std::size_t slash = path.find('/', start);
    // Each segment keeps its trailing slash. For example, "about/contact.html" is looked up as
    // "about/" and then "contact.html".
    const std::size_t end = slash == std::string::npos ? path.size() : slash + 1;
    // A missing segment makes `at` null, which ends the loop.
    at = at->FindChild(path.substr(start, end - start));
    start = end;
  }
  return at;
}

// Scans the site, edits the records through the data views, saves the project, opens it again and
// checks that the edits survived.
TEST(FormFrontScan, DataViewEditsOfAScanAreSavedAndShownAgainAfterOpening) {
  NginxServer server(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/examples/site");
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  const std::string copy = (fixture.Dir().path() / "copy").string() + "/";
  std::filesystem::create_directories(copy);
  const std::filesystem::path project =
      fixture.Dir().Write("site.ini", "[Scanner]\nRootPath=" + server.base_url() + "\nSaveFilesPath=" + copy +
                                          "\nMaxConnections=2\nStoreContentTitles=1\nCollectWebsiteDataExAllRefs=1\n");
  ASSERT_TRUE(window.OpenProjectFile(project.string()));
  ASSERT_TRUE(window.Action("ALI_Options_Auto_Open_Data")->isChecked());
  Button(window, "btnScanStart")->click();
  ASSERT_TRUE(WaitUntil([&] { return State(window) == "Done"; }, 60s)) << State(window).toStdString();

  // "Open data after website scan" ends on the data; the saved copy is a tab away.
  EXPECT_EQ(window.MainTabs()->currentWidget(), window.DataViews());
  TWebsiteViewPage* site = window.WebsiteView();
  window.MainTabs()->setCurrentWidget(site);
  // Switching to the tab is what loads the saved copy, so the test waits for that load.
  ASSERT_TRUE(WaitUntil([&] { return !site->View()->Loading(); }, 30s));
  EXPECT_TRUE(site->AddressBox()->currentText().endsWith("copy/index.html"))
      << site->AddressBox()->currentText().toStdString();
  EXPECT_EQ(site->View()->Title(), "Harbour Lights Lamp Shop");

  TDataViewsPage* views = window.DataViews();
  window.MainTabs()->setCurrentWidget(views);
  TkxUriTree& tree = *window.Data().Internal;
  ASSERT_EQ(views->Model(false)->Tree(), &tree);
  TkxUriNode* index = NodeAt(tree, "index.html");
  TkxUriNode* contact = NodeAt(tree, "about/contact.html");
  TkxUriNode* products = NodeAt(tree, "products/");
  ASSERT_TRUE(index && contact && products && NodeAt(tree, "js/menu.js"));
  ASSERT_NE(NodeAt(tree, "products/lantern.html"), nullptr);
  const int32_t lantern_at = NodeAt(tree, "products/lantern.html")->Index();
  // The lantern page must not be first among its siblings, or it could not move up.
  ASSERT_GT(lantern_at, 0);

  auto* view = qobject_cast<QTreeView*>(views->View(false));
  ASSERT_NE(view, nullptr);
  // Selects whole rows and makes the first node current without changing the selection.
  // `RefreshActions` then lets the page's actions follow the new selection. The list must not be
  // empty.
  auto select = [&](std::initializer_list<TkxUriNode*> nodes) {
    view->selectionModel()->clear();
    for (TkxUriNode* node : nodes) {
      view->selectionModel()->select(views->Model(false)->IndexOf(node),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    view->selectionModel()->setCurrentIndex(views->Model(false)->IndexOf(*nodes.begin()),
                                            QItemSelectionModel::NoUpdate);
    views->RefreshActions();
  };
  // "Test" asks the server again and stores what it answered.
  select({index});
  // Wrong values are planted first, so the 200 code and the date checked below can only come from
  // the "Test" buttons.
  index->Record->ResponseCode = ResponseCodeToIndex(404);
  index->Record->LastModified = 0;
  views->Details()->findChild<QPushButton*>("btnDataResponseCodeTest")->click();
  views->Details()->findChild<QPushButton*>("btnDataLastModifiedTest")->click();
  EXPECT_EQ(ResponseIndexToCode(index->Record->ResponseCode), 200);
  EXPECT_GT(index->Record->LastModified, 40000.0);  // a date after 2009
  EXPECT_EQ(views->Model(false)->CellText(index, kColumnCode), "200");

  view->expand(views->Model(false)->IndexOf(products));
  view->expand(views->Model(false)->IndexOf(contact->Parent));
  select({index, contact});
  // One title save applies to both selected records.
  views->Details()->findChild<QLineEdit*>("edtDataTitle")->setText("Edited by hand");
  views->Details()->findChild<QPushButton*>("btnDataTitleSave")->click();
  select({NodeAt(tree, "js/")});
  views->PageAction("ALI_Table_DeleteRow")->trigger();
  select({NodeAt(tree, "products/lantern.html")});
  views->PageAction("ALI_Table_MoveRowUp")->trigger();
  EXPECT_EQ(NodeAt(tree, "products/lantern.html")->Index(), lantern_at - 1);

  ASSERT_TRUE(window.SaveProjectTo(project.string()));
  // The file holds the records in the edited tree order.
  const std::string written = fixture.Dir().Read("site/hotarea-normal.xml");
  EXPECT_EQ(written.find("js/menu.js"), std::string::npos);
  // After the move, the node at the lantern page's old index is the sibling it passed. That
  // sibling must now follow the lantern page in the file.
  const std::string passed(NodeAt(tree, "products/")->Child(lantern_at)->Record->GetPathRelative());
  ASSERT_NE(written.find(passed), std::string::npos) << passed;
  EXPECT_LT(written.find("products/lantern.html"), written.find(passed));

  // Opening the project replaces the tree, and the model must follow the new tree.
  ASSERT_TRUE(window.OpenProjectFile(project.string()));
  TkxUriTree& reopened = *window.Data().Internal;
  EXPECT_EQ(views->Model(false)->Tree(), &reopened);
  ASSERT_NE(NodeAt(reopened, "index.html"), nullptr);
  EXPECT_EQ(NodeAt(reopened, "index.html")->Record->GetTitle(), "Edited by hand");
  EXPECT_EQ(NodeAt(reopened, "about/contact.html")->Record->GetTitle(), "Edited by hand");
  EXPECT_EQ(NodeAt(reopened, "js/"), nullptr);
  EXPECT_EQ(views->Model(false)->CellText(NodeAt(reopened, "index.html"), kColumnAddress), "index.html");
  EXPECT_TRUE(views->Model(false)->IndexOf(NodeAt(reopened, "index.html")).isValid());
}

TEST(FormFrontScan, StopEndsAScanOfASlowSiteWhileTheWindowKeepsResponding) {
  // Each page answers after 300 ms with 10 deeper links, so the scan never ends on its own.
  ScriptServer server([](const ScriptRequest& request) { return EndlessSlowPage(request, 300, 10); });
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  PointAt(window, server.base_url(), (fixture.Dir().path() / "copy").string() + "/");

  Button(window, "btnScanStart")->click();
  // Three requests show the workers are really fetching before Stop is pressed.
  ASSERT_TRUE(WaitUntil([&] { return server.request_count() >= 3; }, 30s));
  ASSERT_TRUE(window.Action("ALI_Scan_Stop")->isEnabled());

  // Closing asks first; "Cancel" keeps the scan and the window.
  QString question;
  AnswerNextMessageBox("Cancel", &question);
  // `close` returns false when the close is refused.
  EXPECT_FALSE(window.close());
  EXPECT_EQ(question, "A scan is running. Stop the scan and quit?");
  EXPECT_TRUE(window.Scan().ScanRunning());

  Button(window, "btnScanStop")->click();
  EXPECT_FALSE(window.Action("ALI_Scan_Stop")->isEnabled());
  // `longest` tracks the biggest gap between two polls. One poll round takes at most about 25 ms,
  // so a gap near 250 ms means the event loop was blocked.
  auto last = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration longest{};
  bool stop_stayed_disabled = true;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - last);
        last = now;
        // Stop must stay disabled at every poll, not only at the end.
        stop_stayed_disabled = stop_stayed_disabled && !window.Action("ALI_Scan_Stop")->isEnabled();
        return State(window) == "Done";
      },
      30s));
  EXPECT_TRUE(stop_stayed_disabled);
  // The window's event loop never waited on the workers.
  EXPECT_LT(longest, 250ms);
  EXPECT_TRUE(window.Action("ALI_Scan_Start")->isEnabled());
}

TEST(FormFrontScan, CommandLineSwitchesRunInTheWindowAndEndIt) {
  NginxServer server(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/examples/site");
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  window.show();
  const std::string copy = (fixture.Dir().path() / "copy").string() + "/";
  std::filesystem::create_directories(copy);
  const std::filesystem::path project = fixture.Dir().Write(
      "site.ini", "[Scanner]\nRootPath=" + server.base_url() + "\nSaveFilesPath=" + copy + "\nMaxConnections=2\n");

  std::optional<int> status;
  // The callback receives the exit status once the switches have run. The leading ":" entry names
  // the project file.
  window.RunCommandLine({"-SCAN", "-save", "-exit", ":" + project.string()}, [&status](int s) { status = s; });
  ASSERT_TRUE(WaitUntil([&] { return status.has_value(); }, 60s));
  EXPECT_EQ(*status, 0);
  EXPECT_FALSE(window.isVisible());  // "-exit" closed the window
  EXPECT_EQ(State(window), "Done");
  // "-save" wrote the project and its website data beside it.
  EXPECT_NE(fixture.Dir().Read("site.ini").find("[Misc]"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(fixture.Dir().path() / "site" / "hotarea-normal.xml"));
  EXPECT_GT(Field(window, TProgressField::InternalListedFound), 5);
}

}  // namespace
}  // namespace velmora::test
