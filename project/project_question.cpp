/*
 * Answers project questions when no display is present. Ask takes the button set's default answer
 * from DefaultAnswer and builds one line from the question and that answer. It writes the line to
 * the program log when there is one, and to the echo stream, then returns without waiting.
 */
#include "project/project_question.h"

#include <ostream>

#include "project/program_log.h"

namespace velmora {
namespace {

std::string_view AnswerText(TProjectAnswer answer) {
  switch (answer) {
    case TProjectAnswer::Ok:
      return "OK";
    case TProjectAnswer::Cancel:
      return "Cancel";
    case TProjectAnswer::Yes:
      return "Yes";
    case TProjectAnswer::No:
      return "No";
  }
  // Reached only for a value outside the enum; the log line then ends with empty brackets.
  return {};
}

}  // namespace

TProjectAnswer DefaultAnswer(TProjectQuestionButtons buttons) {
  switch (buttons) {
    case TProjectQuestionButtons::Ok:
    case TProjectQuestionButtons::OkCancel:
      return TProjectAnswer::Ok;
    case TProjectQuestionButtons::YesNo:
    case TProjectQuestionButtons::YesCancel:
    case TProjectQuestionButtons::YesNoCancel:
      return TProjectAnswer::Yes;
  }
  return TProjectAnswer::Ok;
}

TProjectAnswer TProjectQuestionsHeadless::Ask(TProjectQuestionKind kind, TProjectQuestionButtons buttons,
                                              const std::string& text) {
  const TProjectAnswer answer = DefaultAnswer(buttons);
  // Every kind other than Error is shown as a question; for example, an error "Disk full" with
  // buttons OkCancel gives "Error: Disk full [OK]".
  const std::string line = std::string(kind == TProjectQuestionKind::Error ? "Error: " : "Question: ") + text + " [" +
                           std::string(AnswerText(answer)) + "]";
  if (log_ != nullptr) log_->Log(nullptr, nullptr, line, std::nullopt);
  echo_ << line << '\n';
  return answer;
}

}  // namespace velmora
