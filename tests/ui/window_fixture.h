#pragma once

// A main window over a temporary program folder whose data root is the folder itself,
// and helpers that drive it the way a user does.

#include <QMessageBox>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "project/program_folders.h"
#include "tests/support/script_server.h"
#include "tests/support/temp_dir.h"
#include "ui/form_front.h"

namespace velmora::test {

class WindowFixture {
 public:
  // `prepare` may write files into the program folder ("program/" below the temporary
  // folder) before the window starts.
  explicit WindowFixture(const std::function<void(const TempDir&)>& prepare = nullptr);
  ~WindowFixture();

  TFormFront& Window() { return *window_; }
  const TkxProgramFolders& Folders() const { return folders_; }
  const TempDir& Dir() const { return dir_; }

 private:
  TempDir dir_;
  TkxProgramFolders folders_;
  std::unique_ptr<TFormFront> window_;
};

// Processes events until `done` holds or `timeout` passes; the result of `done`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Answers the next modal message box by pressing the button whose text contains
// `button` (after "&" is removed), and records the box's text in `*text` when given.
void AnswerNextMessageBox(const QString& button, QString* text = nullptr);

// A page of an endless site: it answers after `delay_ms` and links `links` further pages
// below its own address.
ScriptResponse EndlessSlowPage(const ScriptRequest& request, int delay_ms, int links);

}  // namespace velmora::test
