#pragma once

// The program's entry for a run with the desktop window.

#include <iosfwd>
#include <string>
#include <vector>

namespace velmora {

// True unless the arguments ask for a run without windows ("-hide") or only for the
// usage or version text.
bool CommandLineWantsWindow(const std::vector<std::string>& args);

// Opens the main window with a new project, runs the command line's work in it and
// returns the exit status when the window closes. Without a display the window cannot
// open: the program says so on `err` and fails.
int RunVelmoraWindow(int& argc, char** argv, const std::vector<std::string>& args, std::ostream& err);

}  // namespace velmora
