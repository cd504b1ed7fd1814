#pragma once

// The program's entry for a run with the desktop window.

#include <iosfwd>
#include <string>
#include <vector>

namespace velmora {

// Opens the main window with a new project, runs the command line's work in it and
// returns the exit status when the window closes. Without a display the window cannot
// open: the program says so on `err` and fails.
int RunVelmoraWindow(int& argc, char** argv, const std::vector<std::string>& args, std::ostream& err);

}  // namespace velmora
