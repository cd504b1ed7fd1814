#pragma once

// The program's entry for a run without windows: start-up (folders, program options,
// language, program log), the command line's work through the project file and the scan
// controller, and the exit status. Questions take their default button and are written
// to the program log and to standard error; a running scan reports its counters on
// standard error every few seconds.

#include <iosfwd>
#include <string>
#include <vector>

#include "sitedata/data_file_set.h"

namespace velmora {

class IniFile;
struct TScanWindowOptions;

// Exit statuses of the command line.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;         // usage problems, no display without "-hide"
inline constexpr int kExitProjectMissing = 2;  // the project file does not exist or cannot be read
inline constexpr int kExitScanNotStarted = 3;
inline constexpr int kExitSaveFailed = 4;

// The main window's check-state options kept in the program options file (section
// "TFormFront", keys "<action>.Checked"); every one is on by default except the
// extended summary.
void ReadMainWindowDataOptions(const IniFile& ini, DataFileOptions& data_files, TScanWindowOptions& scan);

// True unless the arguments ask for a run without windows ("-hide") or only for the
// usage or version text.
bool CommandLineWantsWindow(const std::vector<std::string>& args);

// Runs the program for `args` (without the program name) and returns the exit status.
// Serves runs without windows: without "-hide" it refuses (the executable opens the window instead).
int RunVelmora(const std::vector<std::string>& args, const std::string& program_name, std::ostream& out,
               std::ostream& err);

}  // namespace velmora
