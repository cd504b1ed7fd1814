/*
 * Runs the program with its desktop window. It checks for a display, then builds the Qt
 * application, a running marker and the settled program folders, and opens the main form. It
 * either starts the command line's work or offers scan recovery, and runs the event loop until the
 * window closes.
 */
#include "ui/window_program.h"

#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <ostream>

#include "project/command_line.h"
#include "project/program_folders.h"
#include "project/running_marker.h"
#include "ui/form_front.h"
#include "ui/velmora_application.h"

namespace velmora {
namespace {

// Any one of these variables with non-empty text counts as a display, so an explicitly chosen Qt
// platform is accepted even without X or Wayland.
bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int RunVelmoraWindow(int& argc, char** argv, const std::vector<std::string>& args, std::ostream& err) {
  if (!DisplayAvailable()) {
    err << "velmora: no display to open the window on; run with -hide to work without a window (see --help)"
        << std::endl;
    return kExitFailure;
  }
  // The Qt application must exist before any widget, so it is built before the form.
  TVelmoraApplication application(argc, argv);
  TkxRunningMarker marker;
  const TkxProgramFolders folders =
      TkxProgramFolders::Settle(ProgramFolderOfExecutable(), TkxFolderEnvironment::FromProcess());
  int status = kExitDone;
  TFormFront form(folders);
  // The form is captured by reference, so this handler is cleared below before the form is
  // destroyed.
  application.OnException = [&form](QObject* receiver, const std::exception& error) {
    form.ReportException(receiver, error);
  };
  form.show();
  form.OpenUpdateCheckWhenDue(std::time(nullptr));
  if (!args.empty()) {
    // The callback stores the work's outcome, which becomes the exit status if it differs from
    // kExitDone.
    form.RunCommandLine(args, [&status](int outcome) { status = outcome; });
  } else {
    // A run without work to do is a person at the window: the question may wait for them.
    QTimer::singleShot(0, &form, [&form] { form.OfferScanRecovery(); });
  }
  const int loop_status = QApplication::exec();
  application.OnException = nullptr;  // the window goes before the application
  // A command-line outcome other than kExitDone takes precedence; otherwise the event loop's own
  // status is returned.
  return status != kExitDone ? status : loop_status;
}

}  // namespace velmora
