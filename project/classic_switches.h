#pragma once

// The parsed command line and its run: open a project, scan it, save it and end the
// program, for schedulers. The work itself is done by a host (the main window, or the
// headless program); this class only decides what runs, in which order.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class TkxLogging;

// The folders a project path argument is tried in (each ends with "/").
struct TProjectPathFolders {
  std::string WorkingFolder;     // the current working directory
  std::string DataRootProjects;  // the data root's "projects"
  std::string ProgramProjects;   // the program folder's "projects"
  std::string ProgramFolder;
};

// What the command-line run needs of the program.
class TCommandLineHost {
 public:
  virtual ~TCommandLineHost() = default;
  // Closes the current project and opens `path`. False when it could not be read.
  virtual bool OpenProject(const std::string& path) = 0;
  // Starts a scan as "Start scan" does. False when no scan started.
  virtual bool StartScan() = 0;
  virtual bool ScanRunning() = 0;
  // One wait step while the scan runs: about 250 ms, then pending work of the program.
  virtual void WaitForScanStep() = 0;
  // "Save project". False when nothing or not everything was written.
  virtual bool SaveProject() = 0;
};

// How the command-line work ended; the exit status follows from it.
enum class TCommandLineOutcome : uint8_t {
  Done,            // everything asked for was done (or nothing was asked)
  ProjectMissing,  // a project path was given but names no existing, readable file
  ScanNotStarted,  // "-scan" was given and no scan could start
  SaveFailed,      // "-save" was given and the project or its data were not written
  StoppedByUser,   // "Stop scan" during the run: nothing saved, the program stays open
};

class TModuleShared {
 public:
  // Parses the arguments (without the program name): ":" + path is a project path,
  // "-" + switch a switch (lower-cased; never one that contains ":"), anything else is
  // ignored. "hide" and "exit" are read first; the time limit is kept only with
  // "scan"; "go on" is set at the end. Problems resolving a path are logged.
  void ParseAppParams(const std::vector<std::string>& args, const TProjectPathFolders& folders, TkxLogging* log);

  // Runs the work the switches ask for. Ends with whether the program should end.
  TCommandLineOutcome RunAppParams(TCommandLineHost& host);
  // The program ends after the command-line work ("hide" or "exit"), unless the user
  // stopped the scan.
  bool EndsProgram(TCommandLineOutcome outcome) const {
    return (Hide || Exit) && outcome != TCommandLineOutcome::StoppedByUser;
  }

  // The last project path argument that names an existing file; empty when none does.
  std::string ProjectPath;
  // A project path argument was given (whether or not it resolved).
  bool ProjectPathGiven = false;
  bool Scan = false;
  bool Save = false;
  bool Hide = false;
  bool Exit = false;
  int32_t TimeLimitSeconds = 0;
  // Cleared by "Stop scan"; set once parsing has ended.
  std::atomic<bool> GoOn{false};
  // "--help" and "--version".
  bool ShowHelp = false;
  bool ShowVersion = false;
};

// Tries a project path argument in the order of the command line: as given, below the
// working folder, the data root's projects, the program's projects, the program folder.
// Backslashes count as "/". Empty when no candidate is an existing file.
std::string ResolveProjectPath(const std::string& argument, const TProjectPathFolders& folders);

// The usage text of "--help" and the version text of "--version".
std::string CommandLineUsage(const std::string& program_name);
std::string CommandLineVersion();

}  // namespace velmora
