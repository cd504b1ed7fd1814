#include "project/error_report.h"

#include <ostream>

#include "text/builtin_messages.h"
#include "text/program_identity.h"

namespace velmora {

namespace {

std::string ReplaceEvery(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size())) {
    text.replace(pos, what.size(), with);
  }
  return text;
}

// Query values must not carry "#", "%", blanks or non-ASCII bytes as they are.
std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.' || c == '~' || c == '[' || c == ']' || c == ':';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

TkxStreamErrorReportUi::TkxStreamErrorReportUi(std::ostream& out) : out_(out) {}

bool TkxStreamErrorReportUi::AskErrorYesNo(const std::string& text) {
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
  std::string prepared = ReplaceEvery(std::string(message), "\r\n", " ");
  prepared = ReplaceEvery(prepared, "\r", " ");
  prepared = ReplaceEvery(prepared, "\n", " ");
  while (prepared.find("  ") != std::string::npos) prepared = ReplaceEvery(prepared, "  ", " ");
  prepared = ReplaceEvery(prepared, "?", "[Question]");
  prepared = ReplaceEvery(prepared, "&", "[And]");
  return std::string(kCompanyUrlFull) + "home/support.php?pn=" + std::string(kProgramNameShort) +
         "&pv=" + std::string(kProgramVersion) + "&ec=" + PercentEncode(class_name) + "&em=" + PercentEncode(prepared);
}

TkxErrorReport::TkxErrorReport(TkxLogging& log, TkxlgLanguageController& controller, TkxErrorReportUi& ui,
                               std::thread::id main_thread)
    : log_(log), controller_(controller), ui_(ui), main_thread_(main_thread) {}

void TkxErrorReport::OwnExceptionHandler(const TkxLogSender* sender, const std::exception& error) {
  log_.Log(sender, &error, std::nullopt, std::nullopt);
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
