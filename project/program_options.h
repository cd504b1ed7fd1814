#pragma once

// The program options: settings of the installation and the user rather than of a
// project (language, what to remember of the windows, the update-check schedule, the
// recently used projects), kept in "options.ini" of the data root's "config" folder.
//
// In that file the program folder's path is written as "?($AppPath)?" (older files may
// hold "?QZT?"), so that options survive a program folder that moved.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ini_file.h"

namespace velmora {

// Replaces every "?($AppPath)?" and "?QZT?" by `program_folder`.
std::string ExpandProgramFolderMarkers(std::string_view text, std::string_view program_folder);
// Replaces every occurrence of `program_folder` by "?($AppPath)?" (nothing for "/" or "").
std::string CollapseProgramFolder(std::string_view text, std::string_view program_folder);
// The backup beside a file: name without extension, ".~", old extension without its dot
// ("options.ini" -> "options.~ini").
std::string BackupFilePath(const std::string& path);

// The options file with the markers expanded; a missing or unreadable file is empty.
IniFile LoadOptionsIni(const std::string& options_file, std::string_view program_folder);
// Writes the file with the program folder collapsed to its marker, then its backup.
// Windows use these two to keep their placement in the same file.
bool SaveOptionsIni(const IniFile& ini, const std::string& options_file, std::string_view program_folder);

// The full path of an executable `name` on the colon-separated `path_list`, or "".
std::string FindProgramOnPath(std::string_view name, std::string_view path_list);

class TkxSharedProgramOptions {
 public:
  TkxSharedProgramOptions();
  virtual ~TkxSharedProgramOptions() = default;

  std::string LanguageCulture = "en-us";
  bool SaveWindowsSetup = true;
  bool SaveToolBarsSetup = true;
  bool SaveMiscSetup = true;
  bool StartupShowTips = true;
  int32_t CheckUpdatesInterval = 60;  // days; negative never checks
  std::time_t CheckUpdatesLast;       // the time of creation until read
  // The maker's web site, ending with "/"; the update check shows its version history.
  std::string CheckUpdatesAddress;
  // The roots of the online HTML and CSS validation services, ending with "/".
  std::string ServiceValidateHtmlAddress;
  std::string ServiceValidateCssAddress;

  // Programs started by the window: the text editor opens files with the desktop's
  // associated program; the browsers are shown only when found.
  std::string TextEditorPath;
  std::string BrowserDefaultPath;
  std::string BrowserFirefoxPath;
  std::string BrowserChromiumPath;

  // Looks the programs above up on `path_list` ($PATH); the main window does so at start.
  void LocatePrograms(std::string_view path_list);
  // True when the interval is not negative and the whole days since the last check reach it.
  bool UpdateCheckDue(std::time_t now) const;
  // The page the update check shows: the maker's address + "products/velmora/history.php".
  std::string UpdateHistoryPage() const;

 protected:
  virtual void ReadFrom(const IniFile& ini);
  virtual void WriteTo(IniFile& ini) const;
};

class TProgramOptions : public TkxSharedProgramOptions {
 public:
  int32_t ReopenListSize = 8;
  std::vector<std::string> ReopenList;  // project file paths, most recent first
  // Cleared when the pruning at start-up removed the first entry.
  bool ReopenFirstValid = true;
  // The open project's file path when the program ends; written only.
  std::string CurrentProject;

  // Reads the options file; false (start values kept) when it does not exist.
  bool Load(const std::string& options_file, std::string_view program_folder);
  // Writes the options into the file's current content (so window placement written
  // meanwhile stays), then the backup. False when the file could not be written.
  bool Save(const std::string& options_file, std::string_view program_folder) const;

  // Moves or inserts `path` at the top and cuts the list to its size; "" is ignored.
  void ReopenAdd(const std::string& path);
  void ReopenRemove(const std::string& path);
  // The entry at `index`, "" outside the list.
  std::string ReopenGet(int index) const;
  // Start-up rule: drops entries whose file no longer exists, then cuts the list.
  // `file_exists` defaults to a test of the file system.
  void PruneReopenList(const std::function<bool(const std::string&)>& file_exists = nullptr);

 protected:
  void ReadFrom(const IniFile& ini) override;
  void WriteTo(IniFile& ini) const override;

 private:
  void CutReopenList();
};

}  // namespace velmora
