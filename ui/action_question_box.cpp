/*
 * Shows a question box with one button per caption and maps the pressed button back to its
 * caption's index.
 */
#include "ui/action_question_box.h"

#include <QMessageBox>
#include <QPushButton>

namespace velmora {

int AskWithActions(QWidget* parent, const QString& title, const QString& text, const std::vector<QString>& captions) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
  std::vector<QPushButton*> buttons;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const bool last = i + 1 == captions.size();
    // Only the last button gets RejectRole; as the escape button too, it answers when the box is
    // closed.
    buttons.push_back(box.addButton(captions[i], last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
  }
  // With no captions, no box is shown and the result is -1.
  if (buttons.empty()) return -1;
  box.setDefaultButton(buttons.front());
  box.setEscapeButton(buttons.back());
  box.exec();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  }
  return static_cast<int>(buttons.size()) - 1;
}

}  // namespace velmora
