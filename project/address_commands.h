#pragma once

// The work of the long options: the project --new-project or --mirror makes, and the
// exports written once the project is open and any scan has ended.

#include <iosfwd>
#include <string>

#include "project/command_line_operations.h"
#include "project/project_options.h"

namespace velmora {

struct WebsiteData;

// Where a mirror run keeps its files inside its folder.
inline constexpr const char* kMirrorProjectFile = "project.ini";
inline constexpr const char* kMirrorCopyFolder = "copy";

// Writes the project of --new-project, or makes the folder of --mirror and the project
// in it. `project_file` gets the absolute path of the file written. Returns the
// problem, or an empty text.
std::string MakeCommandLineProject(const TCommandLineOperations& ops, const TProjectDefaultsContext& defaults,
                                   const std::string& working_folder, std::string& project_file);

// Writes the exports the options ask for from `data`, reporting each file (or its
// problem) on `err`. False when any export failed.
bool WriteCommandLineExports(const TCommandLineOperations& ops, const WebsiteData& data,
                             const std::string& program_name, std::ostream& err);

// "file://" + the percent-encoded path of the copy's start page ("index.html" of
// `save_folder` when there is one, otherwise the folder).
std::string OfflineCopyAddress(const std::string& save_folder);

}  // namespace velmora
