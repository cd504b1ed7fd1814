/*
 * Puts the project's questions to the user as modal message boxes. The requested button set is
 * turned into captioned buttons with roles and answers, the box runs, and the clicked button is
 * mapped back to its answer. The captions of the box and its buttons come from the language
 * controller. The error report's Yes/No question goes through the same path, and web addresses are
 * handed to the desktop's URL handler.
 */
#include "ui/question_box.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <utility>
#include <vector>

#include "text/builtin_messages.h"

namespace velmora {
namespace {

// One button of a set: its caption key, the role Qt lays it out by, and the answer it returns.
struct ButtonChoice {
  std::string_view Caption;  // the key of the standard box texts
  QMessageBox::ButtonRole Role;
  TProjectAnswer Answer;
};

std::vector<ButtonChoice> Choices(TProjectQuestionButtons buttons) {
  const ButtonChoice ok{"OK", QMessageBox::AcceptRole, TProjectAnswer::Ok};
  const ButtonChoice cancel{"Cancel", QMessageBox::RejectRole, TProjectAnswer::Cancel};
  const ButtonChoice yes{"&Yes", QMessageBox::YesRole, TProjectAnswer::Yes};
  const ButtonChoice no{"&No", QMessageBox::NoRole, TProjectAnswer::No};
  switch (buttons) {
    case TProjectQuestionButtons::Ok:
      return {ok};
    case TProjectQuestionButtons::OkCancel:
      return {ok, cancel};
    case TProjectQuestionButtons::YesNo:
      return {yes, no};
    case TProjectQuestionButtons::YesCancel:
      return {yes, cancel};
    case TProjectQuestionButtons::YesNoCancel:
      return {yes, no, cancel};
  }
  // Reached only for a value outside the enumerators. A single OK keeps the list from being empty,
  // which Ask relies on when it takes its front and back.
  return {ok};
}

}  // namespace

TProjectAnswer TProjectQuestionsBox::Ask(TProjectQuestionKind kind, TProjectQuestionButtons buttons,
                                         const std::string& text) {
  const bool error = kind == TProjectQuestionKind::Error;
  QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Question,
                  QString::fromStdString(MessageBoxCaptionText(language_, error ? "Error" : "Confirm")),
                  QString::fromStdString(text), QMessageBox::NoButton, parent_);
  box.setObjectName("velmoraQuestion");
  // Each added button is paired with its answer, so the clicked button can be mapped back after
  // exec returns.
  std::vector<std::pair<QAbstractButton*, TProjectAnswer>> answers;
  for (const ButtonChoice& choice : Choices(buttons)) {
    QPushButton* button =
        box.addButton(QString::fromStdString(MessageBoxButtonText(language_, choice.Caption)), choice.Role);
    answers.emplace_back(button, choice.Answer);
  }
  // The first button of a set is the default answer.
  box.setDefaultButton(static_cast<QPushButton*>(answers.front().first));
  box.exec();
  for (const auto& [button, answer] : answers) {
    if (box.clickedButton() == button) return answer;
  }
  // Closed with Escape or the window's close button: the set's last, "refusing" button.
  return answers.back().second;
}

bool TProjectQuestionsBox::AskErrorYesNo(const std::string& text) {
  // Any answer but Yes counts as false, including closing the box, which falls back to No, the
  // last button of this set.
  return Ask(TProjectQuestionKind::Error, TProjectQuestionButtons::YesNo, text) == TProjectAnswer::Yes;
}

void TProjectQuestionsBox::OpenWebBrowser(const std::string& url) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace velmora
