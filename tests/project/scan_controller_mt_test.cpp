// The scan controller over a local folder: the run thread and the end routine, the
// calling thread with MaxConnections 0, previous data for a resume, the time limit.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "crawler/validation/validation_gate.h"
#include "project/project_options.h"
#include "project/scan_controller.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_tree.h"
#include "tests/support/script_server.h"
#include "tests/support/temp_dir.h"
#include "text/language_controller.h"

namespace velmora {
namespace {

class NoQuestions : public TProjectQuestions {
 public:
  TProjectAnswer Ask(TProjectQuestionKind, TProjectQuestionButtons buttons, const std::string&) override {
    ++asked;
    return DefaultAnswer(buttons);
  }
  int asked = 0;
};

int RecordCount(const TkxUriTree* tree) {
  TkxUriList list;
  TreeToList(*tree, list);
  int count = 0;
  for (int32_t i = 0; i < list.Count(); ++i) count += list.Record(i)->ResponseCode != kResponseIndexVirtual;
  return count;
}

class ScanControllerTest : public ::testing::Test {
 protected:
  ScanControllerTest() {
    for (int i = 0; i < kPages; ++i) {
      site_.Write("site/p" + std::to_string(i) + ".html", "<a href=\"p" + std::to_string(i + 1) + ".html\">next</a>");
    }
    site_.Write("temp/.keep", "");
    TProjectDefaultsContext defaults;
    defaults.TempFolder = (site_.path() / "temp").string() + "/";
    options_.ApplyNewProjectDefaults(defaults);
    options_.RootPath = (site_.path() / "site").string();
    options_.MaxConnections = 3;
    options_.ConnectTryWait = 0;
  }

  TScanController MakeController() {
    return TScanController(
        options_, data_, questions_, language_, nullptr,
        TScanJobFolders{"", (site_.path() / "temp").string() + "/", (site_.path() / "logs").string() + "/"});
  }

  static void WaitForEnd(TScanController& controller) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (controller.ScanRunning() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      controller.Poll();
    }
    ASSERT_FALSE(controller.ScanRunning());
  }

  static constexpr int kPages = 40;
  // The pages, the folder listing of the root, and the missing page the last one names.
  static constexpr int kAddresses = kPages + 2;
  test::TempDir site_;
  TProjectOptions options_;
  WebsiteData data_;
  NoQuestions questions_;
  TkxlgLanguageController language_;
};

TEST_F(ScanControllerTest, ThreadedScanEndsInTheProjectData) {
  options_.CreateScanLogFile = true;
  TScanController controller = MakeController();
  ASSERT_TRUE(controller.Start());
  EXPECT_TRUE(controller.ScanRunning());
  WaitForEnd(controller);
  EXPECT_EQ(RecordCount(data_.Internal.get()), kAddresses);
  EXPECT_EQ(controller.Counters()[kProgressInternalListedFound], kAddresses);
  EXPECT_EQ(options_.RootPath, "file://" + (site_.path() / "site").string() + "/");
  EXPECT_EQ(options_.RootAliases.front(), options_.RootPath);
  EXPECT_FALSE(options_.SpellCheckEnable);
  // The scan log names the root and holds entries.
  ASSERT_FALSE(controller.ScanLogPath().empty());
  EXPECT_TRUE(controller.ScanLogPath().ends_with("site.log")) << controller.ScanLogPath();
  EXPECT_GT(std::filesystem::file_size(controller.ScanLogPath()), 0u);
  EXPECT_EQ(questions_.asked, 0);
}

TEST_F(ScanControllerTest, CallingThreadScanAndResumeFromPreviousData) {
  options_.MaxConnectionsLim = false;  // the range that allows 0
  options_.MaxConnections = 0;
  TScanController controller = MakeController();
  ASSERT_TRUE(controller.Start());
  // The whole scan ran inside Start.
  EXPECT_FALSE(controller.ScanRunning());
  ASSERT_EQ(RecordCount(data_.Internal.get()), kAddresses);

  // With the files gone, only the previous data can still hold their records.
  std::filesystem::remove_all(site_.path() / "site");
  std::filesystem::create_directories(site_.path() / "site");
  options_.ScanResume = true;
  options_.MaxConnections = 2;
  ASSERT_TRUE(controller.Start());
  WaitForEnd(controller);
  EXPECT_EQ(RecordCount(data_.Internal.get()), kAddresses);

  options_.ScanResume = false;
  ASSERT_TRUE(controller.Start());
  WaitForEnd(controller);
  EXPECT_LT(RecordCount(data_.Internal.get()), kAddresses);
}

TEST_F(ScanControllerTest, StopAndTimeLimit) {
  options_.CrawlDelayConnect = 50;  // about two seconds for the whole folder
  TScanController controller = MakeController();
  controller.TimeLimitSeconds = 1;
  ASSERT_TRUE(controller.Start());
  WaitForEnd(controller);
  EXPECT_EQ(controller.TimeLimitSeconds.load(), 0);
  const int partial = RecordCount(data_.Internal.get());
  EXPECT_GT(partial, 0);
  EXPECT_LT(partial, kAddresses);

  // Stop from another thread while the scan runs. The project asks for online
  // validation, but a scan switches the window's services off: none is asked, and the
  // stop leaves them ready for later use.
  test::ScriptServer service([](const test::ScriptRequest&) { return test::ScriptResponse{}; });
  TkxValidationGate html(service.base_url());
  TkxValidationGate css(service.base_url());
  controller.HtmlValidator = &html;
  controller.CssValidator = &css;
  options_.ServiceW3CValidateHTML = 2;
  options_.ServiceW3CValidateCSS = 1;
  ASSERT_TRUE(controller.Start());
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    controller.Stop();
  });
  WaitForEnd(controller);
  stopper.join();
  EXPECT_LT(RecordCount(data_.Internal.get()), kAddresses);
  EXPECT_EQ(service.request_count(), 0u);
  for (const TkxValidationGate* validator : {&html, &css}) {
    EXPECT_EQ(validator->Limit(), -1);
    EXPECT_FALSE(validator->Stopped());
  }
}

TEST_F(ScanControllerTest, EmptyRootStartsNothing) {
  for (const char* root : {"", "  "}) {
    options_.RootPath = root;
    TScanController controller = MakeController();
    EXPECT_FALSE(controller.Start());
    EXPECT_FALSE(controller.ScanRunning());
    EXPECT_FALSE(controller.CrawlStarted());
  }
}

}  // namespace
}  // namespace velmora
