/*
 * Checks the question handler for runs without a display: it answers every set of buttons with its
 * first button and shows each question on the echo stream and, when it has one, in the program
 * log.
 */
#include "project/project_question.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "project/program_log.h"

namespace velmora {
namespace {

TEST(ProjectQuestionTest, WithoutADisplayTheFirstButtonAnswersAndEveryoneIsTold) {
  struct Case {
    TProjectQuestionButtons buttons;
    TProjectAnswer answer;
    const char* shown;
  };
  // Each set answers with its first button: the two OK sets answer Ok and the three Yes sets
  // answer Yes. The shown text is that button's caption in brackets after the question.
  const Case cases[] = {
      {TProjectQuestionButtons::Ok, TProjectAnswer::Ok, "[OK]"},
      {TProjectQuestionButtons::OkCancel, TProjectAnswer::Ok, "[OK]"},
      {TProjectQuestionButtons::YesNo, TProjectAnswer::Yes, "[Yes]"},
      {TProjectQuestionButtons::YesCancel, TProjectAnswer::Yes, "[Yes]"},
      {TProjectQuestionButtons::YesNoCancel, TProjectAnswer::Yes, "[Yes]"},
  };
  for (const Case& c : cases) {
    TkxLogging log;  // no file: entries stay in the buffer
    std::ostringstream echo;
    TProjectQuestionsHeadless questions(&log, echo);
    EXPECT_EQ(questions.Ask(TProjectQuestionKind::Confirmation, c.buttons, "Replace it?"), c.answer);
    EXPECT_EQ(echo.str(), std::string("Question: Replace it? ") + c.shown + "\n");
    std::string logged;
    for (const std::string& line : log.LogStrings()) logged += line + "\n";
    EXPECT_NE(logged.find(std::string("Question: Replace it? ") + c.shown), std::string::npos) << logged;
  }

  // A null log is accepted and the question still reaches the echo stream. The prefix follows the
  // kind, so an Error question prints "Error:" where a Confirmation prints "Question:".
  std::ostringstream echo;
  TProjectQuestionsHeadless without_log(nullptr, echo);
  EXPECT_EQ(without_log.Ask(TProjectQuestionKind::Error, TProjectQuestionButtons::Ok, "Missing."), TProjectAnswer::Ok);
  EXPECT_EQ(echo.str(), "Error: Missing. [OK]\n");
}

}  // namespace
}  // namespace velmora
