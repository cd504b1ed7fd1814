#pragma once

// The project file's INI layout: section "Misc", the "Scanner" keys, the list sections
// and section "Data", in that order. Writing and reading here are pure: no file system,
// no questions.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crawler/options/crawl_options.h"
#include "foundation/ini_file.h"
#include "project/project_options.h"

namespace velmora {

inline constexpr std::string_view kProjectCryptVersion = "2005Dec";
// A password value that names an item of the desktop keyring instead of holding the
// scrambled password (project_secrets.h); reading the file leaves such a key alone.
inline constexpr std::string_view kSecretReferencePrefix = "keyring:";

// The passwords' scramble keys: the computer's network domain name and the project
// file's name (extension included).
struct TProjectPasswordKeys {
  std::string Group;
  std::string FileName;
};

// How a "Scanner" key is written and read.
enum class TProjectKeyKind : uint8_t {
  Flag,
  Number,
  Text,
  Engine,
  Password,
  MaxConnections,
  LoginFlag,  // reads with 0 as its default, whatever the field held
  LoginText,  // reads with "" as its default
  // A flag newer than older project files: reads with 0 as its default, so a file
  // written before the key existed keeps the behaviour it was made with.
  AddedFlag,
  LinkConversion,
  UserAgent,
};

// One "Scanner" key and the option it holds: exactly one of Flag, Number and Text is
// set, except for the Engine and LinkConversion kinds, which name their own fields.
// Numbers are clamped into Min..Max on reading. The Fills member, of the same type, is
// the field of the crawl settings record the option is copied to for a scan; an option
// with one takes that field's default as a new project's value. Options without one
// reach the record another way or not at all.
struct TProjectScannerKey {
  std::string_view Key;
  TProjectKeyKind Kind;
  bool TProjectOptions::*Flag = nullptr;
  int32_t TProjectOptions::*Number = nullptr;
  std::string TProjectOptions::*Text = nullptr;
  int32_t Min = 0;
  int32_t Max = 0;
  bool TkxWebSiteLinksFetcher_Options::*FillsFlag = nullptr;
  int32_t TkxWebSiteLinksFetcher_Options::*FillsNumber = nullptr;
  std::string TkxWebSiteLinksFetcher_Options::*FillsText = nullptr;
};

// One list section and the list it holds.
struct TProjectListSection {
  std::string_view Section;
  std::vector<std::string> TProjectOptions::*List;
  bool KeepWhenMissing;  // outside the new-project reset
  // The list of the crawl settings record it is copied to as it stands; null for lists
  // the scan preparation splits or normalises first.
  std::vector<std::string> TkxWebSiteLinksFetcher_Options::*Fills = nullptr;
};

// The "Scanner" keys and the list sections in file order. The window builds its option
// controls from these tables, so a key added here gets its control without other edits.
std::span<const TProjectScannerKey> ProjectScannerKeys();
std::span<const TProjectListSection> ProjectListSections();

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
