#pragma once

// The error report: every exception that reaches the top level or that a crawl step
// catches goes to the program log; one of the main thread is also shown to the user,
// who may open the maker's support page about it. The window implements
// TkxErrorReportUi with an error box; the headless program writes to standard error.

#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>
#include <thread>

#include "project/program_log.h"
#include "text/language_controller.h"

namespace velmora {

class TkxErrorReportUi {
 public:
  virtual ~TkxErrorReportUi() = default;
  // Shows `text` in an error box with Yes and No; true for Yes.
  virtual bool AskErrorYesNo(const std::string& text) = 0;
  // Opens the web browser at `url`; failures are ignored.
  virtual void OpenWebBrowser(const std::string& url) = 0;
};

// Without a window: the text goes to `out` and the answer is No.
class TkxStreamErrorReportUi : public TkxErrorReportUi {
 public:
  explicit TkxStreamErrorReportUi(std::ostream& out);
  bool AskErrorYesNo(const std::string& text) override;
  void OpenWebBrowser(const std::string& url) override;

 private:
  std::ostream& out_;
};

// "Error occured", then ': "<message>"' when there is one, two line breaks and the
// question whether to open the browser.
std::string ErrorReportText(TkxlgLanguageController& controller, std::string_view message);
// The support page about an exception: the message has line breaks and double blanks
// made single blanks, "?" and "&" spelled out, and is then percent-encoded.
std::string SupportPageUrl(std::string_view class_name, std::string_view message);

class TkxErrorReport {
 public:
  // `main_thread` is the thread whose exceptions are shown.
  TkxErrorReport(TkxLogging& log, TkxlgLanguageController& controller, TkxErrorReportUi& ui,
                 std::thread::id main_thread = std::this_thread::get_id());

  // Logs the exception; on the main thread also asks the user and opens the support
  // page on Yes. Safe to call from any thread.
  void OwnExceptionHandler(const TkxLogSender* sender, const std::exception& error);

 private:
  TkxLogging& log_;
  TkxlgLanguageController& controller_;
  TkxErrorReportUi& ui_;
  std::thread::id main_thread_;
};

}  // namespace velmora
