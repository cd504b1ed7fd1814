#pragma once

// The questions and error boxes of the project operations and the scan preparation, as
// modal message boxes with the standard captions and buttons of the current language;
// and the error report's Yes/No box.

#include <QWidget>

#include "project/error_report.h"
#include "project/project_question.h"

namespace velmora {

class TkxlgLanguageController;

class TProjectQuestionsBox : public TProjectQuestions, public TkxErrorReportUi {
 public:
  TProjectQuestionsBox(QWidget* parent, TkxlgLanguageController& language) : parent_(parent), language_(language) {}

  TProjectAnswer Ask(TProjectQuestionKind kind, TProjectQuestionButtons buttons, const std::string& text) override;
  bool AskErrorYesNo(const std::string& text) override;
  // Opens `url` with the desktop's browser (xdg-open).
  void OpenWebBrowser(const std::string& url) override;

 private:
  QWidget* parent_;
  TkxlgLanguageController& language_;
};

}  // namespace velmora
