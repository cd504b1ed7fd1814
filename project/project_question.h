#pragma once

// Questions and error boxes of the project operations. The main window shows them as
// modal message boxes; a run without a display answers them itself.

#include <iosfwd>
#include <string>
#include <string_view>

namespace velmora {

class TkxLogging;

enum class TProjectQuestionKind : uint8_t { Error, Confirmation };

// The button sets; the first button of each is the default answer.
enum class TProjectQuestionButtons : uint8_t { Ok, OkCancel, YesNo, YesCancel, YesNoCancel };

enum class TProjectAnswer : uint8_t { Ok, Cancel, Yes, No };

class TProjectQuestions {
 public:
  virtual ~TProjectQuestions() = default;
  // Shows `text` (already translated, placeholders filled) and returns the button chosen.
  virtual TProjectAnswer Ask(TProjectQuestionKind kind, TProjectQuestionButtons buttons, const std::string& text) = 0;
};

// The first button of a set.
TProjectAnswer DefaultAnswer(TProjectQuestionButtons buttons);

// Without a display nobody can answer: every question takes its default button, and
// the question and the answer go to the program log and to `echo` (standard error).
class TProjectQuestionsHeadless : public TProjectQuestions {
 public:
  // `log` may be null.
  TProjectQuestionsHeadless(TkxLogging* log, std::ostream& echo) : log_(log), echo_(echo) {}
  TProjectAnswer Ask(TProjectQuestionKind kind, TProjectQuestionButtons buttons, const std::string& text) override;

 private:
  TkxLogging* log_;
  std::ostream& echo_;
};

}  // namespace velmora
