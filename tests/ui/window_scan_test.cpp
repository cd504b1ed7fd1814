// Scans driven through the main window's buttons, against servers on loopback.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "sitedata/uri_info.h"
#include "sitedata/uri_tree.h"
#include "tests/support/nginx_server.h"
#include "tests/support/script_server.h"
#include "tests/ui/window_fixture.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

QString State(TFormFront& window) { return window.ProgressPage()->Value(TProgressField::ScanState); }
int Field(TFormFront& window, TProgressField field) { return window.ProgressPage()->Value(field).toInt(); }

void PointAt(TFormFront& window, const std::string& root, const std::string& copy_folder) {
  static_cast<QLineEdit*>(window.Bindings().Control("RootPath"))->setText(QString::fromStdString(root));
  static_cast<QLineEdit*>(window.Bindings().Control("SaveFilesPath"))->setText(QString::fromStdString(copy_folder));
}

QPushButton* Button(TFormFront& window, const char* name) { return window.findChild<QPushButton*>(name); }

TEST(FormFrontScan, ScanOfTheExampleSiteEndsDoneWithTheSessionsCounts) {
  NginxServer server(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/examples/site");
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  // A copy of the example project, so the scan's lock file stays out of the source tree.
  const std::filesystem::path project = fixture.Dir().path() / "harbour-lights.ini";
  std::filesystem::copy_file(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/examples/harbour-lights.ini", project);
  ASSERT_TRUE(window.OpenProjectFile(project.string()));
  const std::string copy = (fixture.Dir().path() / "copy").string() + "/";
  std::filesystem::create_directories(copy);
  PointAt(window, server.base_url(), copy);

  // The example project's aliases name its usual root: the preparation offers to drop them.
  QString question;
  AnswerNextMessageBox("Yes", &question);
  Button(window, "btnScanStart")->click();
  EXPECT_TRUE(question.contains("root path aliases")) << question.toStdString();
  EXPECT_FALSE(window.Action("ALI_Scan_Start")->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return State(window) == "Done"; }, 60s)) << State(window).toStdString();

  const TkxUriTree* internal = window.Data().Internal.get();
  const TkxUriTree* external = window.Data().External.get();
  ASSERT_TRUE(internal && external);
  EXPECT_GT(internal->RecordCount, 5u);
  EXPECT_EQ(Field(window, TProgressField::InternalListedFound), static_cast<int>(internal->RecordCount));
  EXPECT_EQ(Field(window, TProgressField::ExternalListedFound), static_cast<int>(external->RecordCount));
  ASSERT_NE(internal->Root.Record, nullptr);
  EXPECT_EQ(Field(window, TProgressField::InternalListedDeduced),
            static_cast<int>(internal->Root.Record->SummaryFoundAll));
  EXPECT_GT(Field(window, TProgressField::InternalAnalyzedContent), 0);
  EXPECT_TRUE(window.Action("ALI_Scan_Start")->isEnabled());
  EXPECT_FALSE(window.Action("ALI_Scan_Stop")->isEnabled());
  EXPECT_TRUE(std::filesystem::exists(copy + "index.html"));
}

// An endless site whose every page takes 300 ms and links ten further pages.
ScriptResponse SlowPage(const ScriptRequest& request) {
  ScriptResponse response;
  response.delay_before_ms = 300;
  response.headers = {{"Content-Type", "text/html"}};
  std::string body = "<html><body>";
  for (int i = 0; i < 10; ++i) body += "<a href=\"" + request.target.substr(0, request.target.find('?')) + "p" + std::to_string(i) + "/\">p</a>";
  response.body = body + "</body></html>";
  return response;
}

TEST(FormFrontScan, StopEndsAScanOfASlowSiteWhileTheWindowKeepsResponding) {
  ScriptServer server(SlowPage);
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  PointAt(window, server.base_url(), (fixture.Dir().path() / "copy").string() + "/");

  Button(window, "btnScanStart")->click();
  ASSERT_TRUE(WaitUntil([&] { return server.request_count() >= 3; }, 30s));
  ASSERT_TRUE(window.Action("ALI_Scan_Stop")->isEnabled());

  // Closing is refused while the scan runs.
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.Scan().ScanRunning());

  Button(window, "btnScanStop")->click();
  EXPECT_FALSE(window.Action("ALI_Scan_Stop")->isEnabled());
  auto last = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration longest{};
  bool stop_stayed_disabled = true;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - last);
        last = now;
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
