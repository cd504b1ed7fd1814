#pragma once

// A project made from the command line: a root address (or local folder) turned into a
// project file holding a new project's defaults, and the folder a mirror run works in.

#include <ctime>
#include <string>

#include "project/project_options.h"

namespace velmora {

// The root a command-line address stands for, or the problem with it in `problem`
// (then the result is empty). "http://" and "https://" addresses keep their scheme and
// get a "/" path when they have none; "file://" addresses are kept; an absolute path,
// "~/..." or an existing folder below `working_folder` becomes an absolute folder path
// ending with "/"; anything else without a scheme is a host name for "http://".
std::string RootFromCommandLine(const std::string& address, const std::string& working_folder, std::string& problem);

// The folder name a mirror of `root` (as RootFromCommandLine gives it) is made in: the
// host name in lower case, or for a local folder its last name; "site" when neither
// yields a usable name.
std::string MirrorFolderName(const std::string& root);

struct TNewProjectRequest {
  std::string FilePath;  // the project file to write
  std::string Root;      // as RootFromCommandLine gives it
  std::string SaveTo;    // the offline copy's folder; empty keeps the default
  bool Force = false;    // replace an existing file
  // A mirror's project obeys robots.txt, as other mirroring tools do.
  bool ObeyRobots = false;
  // Pages are rendered with their scripts (RenderScripts).
  bool RenderScripts = false;
  // Keep a record of every external address too (for a CSV export of them).
  bool CollectExternal = false;
};

// Writes the project file: the new-project defaults of `defaults` with the root and
// save folder set, readable by its owner only, atomically. Without `Force` an existing
// file is left untouched. Creates the save folder when it is missing. Returns the
// problem, or an empty text when the file was written.
std::string WriteNewProject(const TNewProjectRequest& request, const TProjectDefaultsContext& defaults,
                            std::time_t now);

}  // namespace velmora
