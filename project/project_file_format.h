#pragma once

// The project file's INI layout: section "Misc", the "Scanner" keys, the list sections
// and section "Data", in that order. Writing and reading here are pure: no file system,
// no questions.

#include <string>
#include <string_view>

#include "foundation/ini_file.h"
#include "project/project_options.h"

namespace velmora {

inline constexpr std::string_view kProjectCryptVersion = "2005Dec";

// The passwords' scramble keys: the computer's network domain name and the project
// file's name (extension included).
struct TProjectPasswordKeys {
  std::string Group;
  std::string FileName;
};

// Writes every section of the project into `ini` (expected empty), in file order.
void WriteProjectIni(const TProjectOptions& options, const TProjectPasswordKeys& keys, IniFile& ini);

// Reads a project file's values into `options`, which holds the new-project defaults:
// every key is read with the current value as its default, so a missing or unreadable
// key keeps it. Lists are replaced (a missing list section empties the list, except
// ToolGoogleHosts, which keeps the previous project's hosts). Numbers are clamped into
// their fields' ranges.
void ReadProjectIni(const IniFile& ini, const TProjectPasswordKeys& keys, TProjectOptions& options);

// True when `ini` has a section of a project file ("Misc", "Scanner", "Data" or one of
// the "Data." lists). An empty, binary or UTF-16 file has none: it is no project, and
// treating it as one would write defaults over whatever it holds.
bool IsProjectIni(const IniFile& ini);

}  // namespace velmora
