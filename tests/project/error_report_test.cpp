/*
 * Checks the error report's exception handler. On the main thread it logs the message, asks
 * through the UI whether to open a support page, and opens it only on yes. On a worker thread it
 * only logs. The question's text comes from the language controller.
 */
#include "project/error_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "text/language_startup.h"

namespace velmora {
namespace {

// Records each question and address instead of showing them. AskErrorYesNo returns whatever answer
// holds at that moment, so a test sets it before calling the handler.
class RecordingUi : public TkxErrorReportUi {
 public:
  bool AskErrorYesNo(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  void OpenWebBrowser(const std::string& url) override { urls.push_back(url); }

  bool answer = false;
  std::vector<std::string> questions;
  std::vector<std::string> urls;
};

// An exception with an empty message: the question then leaves out the quoted message part.
struct SilentError : std::exception {
  const char* what() const noexcept override { return ""; }
};

class ErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLanguageController(lg_, {"", "en-us", "", ""});
    log_.SetLogFile((dir_.path() / "program.log").string());
  }
  test::TempDir dir_;
  TkxlgLanguageController lg_;
  TkxLogging log_;
  RecordingUi ui_;
};

TEST_F(ErrorReportTest, MainThreadExceptionIsLoggedAndShown) {
  TkxErrorReport report(log_, lg_, ui_);
  ui_.answer = true;
  report.OwnExceptionHandler(nullptr, std::runtime_error("Bad  value?\r\nTry a&b"));
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_EQ(ui_.questions[0], "Error occurred: \"Bad  value?\r\nTry a&b\"\n\nOpen browser to view more information?");
  ASSERT_EQ(ui_.urls.size(), 1u);
  // In the address, CRLF and the doubled space each become a single %20, '?' becomes [Question]
  // and '&' becomes [And]; the question keeps them verbatim.
  EXPECT_EQ(ui_.urls[0],
            "https://www.harnwick.example/home/support.php?pn=Velmora&pv=2.3.9&ec=std::runtime_error"
            "&em=Bad%20value[Question]%20Try%20a[And]b");
  EXPECT_NE(dir_.Read("program.log").find("Exception Message: Bad  value?"), std::string::npos);

  ui_.answer = false;
  report.OwnExceptionHandler(nullptr, SilentError());
  EXPECT_EQ(ui_.questions[1], "Error occurred\n\nOpen browser to view more information?");
  EXPECT_EQ(ui_.urls.size(), 1u);  // No opens nothing
}

TEST_F(ErrorReportTest, WorkerThreadExceptionIsOnlyLogged) {
  TkxErrorReport report(log_, lg_, ui_);
  // Off the main thread nothing may be asked; only the log shows the exception.
  std::thread worker([&] { report.OwnExceptionHandler(nullptr, std::runtime_error("in worker")); });
  worker.join();
  EXPECT_TRUE(ui_.questions.empty());
  EXPECT_NE(dir_.Read("program.log").find("Exception Message: in worker"), std::string::npos);
}

TEST_F(ErrorReportTest, TranslatedTextsAndStreamUi) {
  // Only the error text is translated; the rest of the question stays English.
  dir_.Write("trans/de-de/UTF8_shared.ini", "[StrsRes__MessageText__Module]\nErrorOccuredDetails__Value=Fehler\n");
  lg_.SetLanguageRoot((dir_.path() / "trans").string());
  lg_.SetCurrentLanguage("de-de");
  std::ostringstream out;
  TkxStreamErrorReportUi stream_ui(out);
  TkxErrorReport report(log_, lg_, stream_ui);
  report.OwnExceptionHandler(nullptr, std::runtime_error("x"));
  EXPECT_EQ(out.str(), "Fehler: \"x\"\n\nOpen browser to view more information?\n");
}

}  // namespace
}  // namespace velmora
