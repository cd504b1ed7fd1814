/*
 * Turns an exception into a log entry and, on the main thread, into a question whose Yes opens a
 * support page with the error's class and message in its query. ErrorReportText builds the
 * question from language messages, and SupportPageUrl builds the address. The stream UI prints
 * each question and answers it with No.
 */
#include "project/error_report.h"

#include <ostream>

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "text/builtin_messages.h"
#include "text/program_identity.h"

namespace velmora {

namespace {

// Query values must not carry "#", "%", blanks or non-ASCII bytes as they are.
std::string PercentEncode(std::string_view text) {
  // Letters, digits and "-_.~[]:" stay as they are, so the "[Question]" and "[And]" markers stay
  // readable; every other byte is left to PercentEncodeExcept.
  return PercentEncodeExcept(text, [](unsigned char byte) {
    return IsAsciiAlnum(static_cast<char>(byte)) ||
           std::string_view("-_.~[]:").find(static_cast<char>(byte)) != std::string_view::npos;
  });
}

}  // namespace

TkxStreamErrorReportUi::TkxStreamErrorReportUi(std::ostream& out) : out_(out) {}

bool TkxStreamErrorReportUi::AskErrorYesNo(const std::string& text) {
  // The text is flushed at once and answered No, so a run without windows never reaches
  // OpenWebBrowser through OwnExceptionHandler.
  out_ << text << "\n" << std::flush;
  return false;
}

void TkxStreamErrorReportUi::OpenWebBrowser(const std::string&) {}

std::string ErrorReportText(TkxlgLanguageController& controller, std::string_view message) {
  std::string text = controller.GetMessage(kLgMsgErrorOccuredDetails);
  if (!message.empty()) text += ": \"" + std::string(message) + "\"";
  text += "\n\n";
  text += controller.GetMessage(kLgMsgOpenBrowserMoreInfo);
  return text;
}

std::string SupportPageUrl(std::string_view class_name, std::string_view message) {
  // CRLF is replaced first, so a Windows line break becomes one blank, not two.
  std::string prepared = ReplaceAll(std::string(message), "\r\n", " ");
  prepared = ReplaceAll(prepared, "\r", " ");
  prepared = ReplaceAll(prepared, "\n", " ");
  while (prepared.find("  ") != std::string::npos) prepared = ReplaceAll(prepared, "  ", " ");
  prepared = ReplaceAll(prepared, "?", "[Question]");
  prepared = ReplaceAll(prepared, "&", "[And]");
  return std::string(kCompanyUrlFull) + "home/support.php?pn=" + std::string(kProgramNameShort) +
         "&pv=" + std::string(kProgramVersion) + "&ec=" + PercentEncode(class_name) + "&em=" + PercentEncode(prepared);
}

TkxErrorReport::TkxErrorReport(TkxLogging& log, TkxlgLanguageController& controller, TkxErrorReportUi& ui,
                               std::thread::id main_thread)
    : log_(log), controller_(controller), ui_(ui), main_thread_(main_thread) {}

void TkxErrorReport::OwnExceptionHandler(const TkxLogSender* sender, const std::exception& error) {
  log_.Log(sender, &error, std::nullopt, std::nullopt);
  // Every thread's exception is logged; only the main thread goes on to the question.
  if (std::this_thread::get_id() != main_thread_) return;
  try {
    if (ui_.AskErrorYesNo(ErrorReportText(controller_, error.what()))) {
      ui_.OpenWebBrowser(SupportPageUrl(ExceptionClassName(error), error.what()));
    }
  } catch (...) {
    // A failing report must not raise a second exception at the top level.
  }
}

}  // namespace velmora
