// The start page of a new copy: what it accepts and refuses, and the path from a typed
// address to a saved copy and its outcome.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "sitedata/uri_tree.h"
#include "tests/support/nginx_server.h"
#include "tests/ui/window_fixture.h"
#include "ui/start_copy_plan.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// One row of the plan table. Root and StartPath are only compared when Problem is None. An empty
// StartPath means the plan has no start paths at all.
struct PlanCase {
  const char* Address;
  bool WholeSite;
  TStartCopyProblem Problem;
  const char* Root;       // when accepted
  const char* StartPath;  // "" when the address is the root
};

TEST(StartCopyPlan, AcceptsSiteAddressesAndRefusesTheRest) {
  const TempDir home;
  const PlanCase cases[] = {
      {"", true, TStartCopyProblem::EmptyAddress, "", ""},
      {"   ", true, TStartCopyProblem::EmptyAddress, "", ""},
      {"http://", true, TStartCopyProblem::InvalidAddress, "", ""},
      {"ftp://example.com/", true, TStartCopyProblem::InvalidAddress, "", ""},
      {"exa mple.com", true, TStartCopyProblem::InvalidAddress, "", ""},
      {"http://example..com/", true, TStartCopyProblem::InvalidAddress, "", ""},
      {"http://example.com:123456/", true, TStartCopyProblem::InvalidAddress, "", ""},
      {"/no/such/folder/here", true, TStartCopyProblem::InvalidAddress, "", ""},
      {"example.com", true, TStartCopyProblem::None, "http://example.com/", ""},
      {"https://[::1]:8443", true, TStartCopyProblem::None, "https://[::1]:8443/", ""},
      {"https://example.com/docs/page.html?x=1", true, TStartCopyProblem::None, "https://example.com/",
       "https://example.com/docs/page.html?x=1"},
      {"https://example.com/docs/page.html", false, TStartCopyProblem::None, "https://example.com/docs/",
       "https://example.com/docs/page.html"},
      {"https://example.com/docs", false, TStartCopyProblem::None, "https://example.com/docs/",
       "https://example.com/docs"},
      {"https://example.com/docs/", false, TStartCopyProblem::None, "https://example.com/docs/", ""},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.Address);
    TStartCopyChoice choice;
    choice.Address = c.Address;
    // Every case shares one destination below the temporary home, so any refusal here comes from
    // the address alone.
    choice.Destination = (home.path() / "copies/site").string();
    choice.WholeSite = c.WholeSite;
    const TStartCopyCheck check = CheckStartCopy(choice, home.path().string());
    EXPECT_EQ(check.Problem, c.Problem);
    // A refused check carries no plan worth comparing, so the loop moves on after its problem.
    if (c.Problem != TStartCopyProblem::None) continue;
    EXPECT_EQ(check.Plan.Root, c.Root);
    // An empty StartPath in the table stands for an empty list, not a list holding "".
    EXPECT_EQ(check.Plan.StartPaths,
              std::string(c.StartPath).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.StartPath});
  }
}

TEST(StartCopyPlan, MakesTheMirrorLayoutInsideTheHomeAndNeverAnotherFolder) {
  const TempDir home;
  const std::string base = home.path().string();
  EXPECT_EQ(DefaultCopyDestination("https://WWW.Example.com:8080/a/b.html", base), base + "/Websites/www.example.com/");
  EXPECT_EQ(DefaultCopyDestination("not a site", base), "");

  TStartCopyChoice choice;
  choice.Address = "example.com";
  // The "~" is expanded to the home passed as the second argument, and a slash is appended. The
  // copy folder and project.ini are placed inside that destination.
  choice.Destination = "~/Websites/example.com";
  TStartCopyCheck check = CheckStartCopy(choice, base);
  ASSERT_EQ(check.Problem, TStartCopyProblem::None);
  EXPECT_EQ(check.Plan.Destination, base + "/Websites/example.com/");
  EXPECT_EQ(check.Plan.CopyFolder, base + "/Websites/example.com/copy/");
  EXPECT_EQ(check.Plan.ProjectFile, base + "/Websites/example.com/project.ini");
  // Checking a choice also creates its copy folder on disk.
  EXPECT_TRUE(std::filesystem::is_directory(check.Plan.CopyFolder));

  // A folder below a file cannot be made, whoever runs the test.
  home.Write("plain-file", "x");
  // The plain file written just above blocks this folder, so the check fails with a reason in
  // Detail instead of a bare problem code.
  choice.Destination = base + "/plain-file/copy";
  check = CheckStartCopy(choice, base);
  EXPECT_EQ(check.Problem, TStartCopyProblem::DestinationNotMade);
  EXPECT_FALSE(check.Detail.empty());
  // A destination of only blanks counts as empty, as a blank address did in the table.
  choice.Destination = " ";
  EXPECT_EQ(CheckStartCopy(choice, base).Problem, TStartCopyProblem::EmptyDestination);
}

// Types key by key, so the field gets the user edit signals that setText does not emit.
void TypeInto(QLineEdit* field, const QString& text) {
  field->clear();
  QTest::keyClicks(field, text);
}

// The destination proposed from the address follows each address edit only until the destination
// itself has been edited by hand.
TEST(StartPage, IsWhereTheWindowOpensAndFollowsTheAddressWithItsFolder) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  EXPECT_EQ(window.CentralPages()->currentWidget(), window.StartPage());
  TStartPage* page = window.StartPage();
  TypeInto(page->AddressField(), "https://Docs.Example.org/guide/");
  EXPECT_EQ(page->DestinationField()->text(), QDir::homePath() + "/Websites/docs.example.org/");
  // A folder typed by hand stays when the address changes again.
  TypeInto(page->DestinationField(), "/tmp/mine");
  TypeInto(page->AddressField(), "other.example.org");
  EXPECT_EQ(page->DestinationField()->text(), "/tmp/mine");

  // All settings leaves the start page for the main tabs, but not on the progress page. A new
  // project brings back the start page with the address cleared.
  window.findChild<QPushButton*>("btnStartAllSettings")->click();
  EXPECT_EQ(window.CentralPages()->currentWidget(), window.MainTabs());
  EXPECT_NE(window.OptionTabs()->currentWidget(), window.ProgressPage());
  ASSERT_TRUE(window.NewProject());
  EXPECT_EQ(window.CentralPages()->currentWidget(), window.StartPage());
  EXPECT_TRUE(page->AddressField()->text().isEmpty());
}

TEST(StartPage, RefusesAnEmptyAddressAndAnUnmakeableFolderInlineWithoutAScan) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  TStartPage* page = window.StartPage();
  // With no address typed, Enter shows the problem beside the field. The window stays on the start
  // page and no scan starts.
  QTest::keyClick(page->AddressField(), Qt::Key_Return);
  EXPECT_TRUE(page->ProblemLabel()->isVisibleTo(page));
  EXPECT_TRUE(page->ProblemLabel()->text().startsWith("Type the address of the site to copy"))
      << page->ProblemLabel()->text().toStdString();
  EXPECT_FALSE(window.Scan().ScanRunning());
  EXPECT_EQ(window.CentralPages()->currentWidget(), page);

  fixture.Dir().Write("a-file", "x");
  const QString blocked = QString::fromStdString((fixture.Dir().path() / "a-file/copies").string());
  // This address is valid, so the refusal that follows comes from the destination below a plain
  // file.
  TypeInto(page->AddressField(), "http://127.0.0.1:9/");
  TypeInto(page->DestinationField(), blocked);
  // Enter on the destination field submits the page just as Enter on the address does.
  QTest::keyClick(page->DestinationField(), Qt::Key_Return);
  EXPECT_TRUE(page->ProblemLabel()->text().contains("cannot be made or written"))
      << page->ProblemLabel()->text().toStdString();
  EXPECT_TRUE(page->ProblemLabel()->text().contains(blocked));
  // Nothing typed is replaced, and no scan ran.
  EXPECT_EQ(page->DestinationField()->text(), blocked);
  EXPECT_EQ(page->AddressField()->text(), "http://127.0.0.1:9/");
  EXPECT_FALSE(window.Scan().ScanRunning());
  // An elapsed time of 0 shows that no scan ever began, not merely that one has ended.
  EXPECT_EQ(window.Scan().ElapsedMs(), 0);
  EXPECT_FALSE(window.OutcomeBanner()->isVisibleTo(&window));
}

TEST(StartPage, EnterOnAnAddressCopiesTheSiteIntoTheChosenFolderAndShowsTheOutcome) {
  NginxServer server(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/examples/site");
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  TStartPage* page = window.StartPage();
  const std::filesystem::path destination = fixture.Dir().path() / "Websites/harbour";
  TypeInto(page->AddressField(), QString::fromStdString(server.base_url()));
  TypeInto(page->DestinationField(), QString::fromStdString(destination.string()));
  QTest::keyClick(page->AddressField(), Qt::Key_Return);
  // Both conditions are needed because ScanRunning is already false before the scan starts. The
  // banner only shows once the scan has ended.
  ASSERT_TRUE(WaitUntil(
      [&] { return window.Scan().ScanRunning() == false && window.OutcomeBanner()->isVisibleTo(&window); }, 60s));

  EXPECT_TRUE(std::filesystem::exists(destination / "copy/index.html"));
  EXPECT_EQ(window.Project().RootPath, server.base_url());
  // The project file is proposed inside the destination but not written, so the title keeps the
  // unsaved mark.
  EXPECT_EQ(window.ProposedProjectFile(), (destination / "project.ini").string());
  // The scan's results are not saved yet.
  EXPECT_TRUE(window.Modified());
  EXPECT_TRUE(window.windowTitle().startsWith("*new project")) << window.windowTitle().toStdString();
  TScanOutcomeBanner* banner = window.OutcomeBanner();
  EXPECT_EQ(banner->Headline()->text(), "Scan done");
  const std::string details = banner->Details()->text().toStdString();
  const int addresses = static_cast<int>(window.Data().Internal->RecordCount);
  EXPECT_NE(details.find("Internal: "), std::string::npos) << details;
  // The details count the addresses by response code, such as " (200 x", and name the copy folder.
  EXPECT_NE(details.find(" (200 x"), std::string::npos) << details;
  EXPECT_NE(details.find((destination / "copy").string()), std::string::npos) << details;
  EXPECT_GT(addresses, 5);

  std::string opened;
  // Replacing Open makes each banner button record its target instead of opening anything.
  banner->Open = [&opened](const std::string& target) {
    opened = target;
    return true;
  };
  ASSERT_TRUE(banner->OpenCopyButton()->isVisibleTo(banner));
  banner->OpenCopyButton()->click();
  // Open copy gives a file URL of the copy's index page. Show folder gives the copy folder with a
  // trailing slash.
  EXPECT_EQ(opened, "file://" + (destination / "copy/index.html").string());
  banner->ShowFolderButton()->click();
  EXPECT_EQ(opened, (destination / "copy").string() + "/");
}

// With no root path, starting returns false and the banner names the Root path setting. The
// progress state is left as it was, and the start action stays enabled for another try.
TEST(StartPage, StartScanWithoutAnAddressSaysSoAndStartsNothing) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  window.ShowAllSettings();
  const QString before = window.ProgressPage()->Value(TProgressField::ScanState);
  EXPECT_FALSE(window.btnScanStartClick());
  EXPECT_FALSE(window.Scan().ScanRunning());
  EXPECT_TRUE(window.OutcomeBanner()->isVisibleTo(&window));
  EXPECT_EQ(window.OutcomeBanner()->Headline()->text(), "The scan did not start");
  EXPECT_TRUE(window.OutcomeBanner()->Details()->text().contains("Root path"));
  EXPECT_EQ(window.ProgressPage()->Value(TProgressField::ScanState), before);
  EXPECT_TRUE(window.Action("ALI_Scan_Start")->isEnabled());
}

}  // namespace
}  // namespace velmora::test
