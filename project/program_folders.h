#pragma once

// Where the program finds its read-only resources and where it writes everything else.
// Settled once at start-up; every folder path ends with "/".
//
// The program folder is the executable's folder. Its resources ("trans", "tips", "help",
// "external-tools") lie there, or in "../share/velmora/" beside it for an installed
// build. The data root is chosen by "DataAccess" in section "Misc" of "muc.ini" in the
// program folder: "app" keeps it in the program folder (or in "DataUserPath"), "os" and
// anything else use the documents folder + "Harnwick/Velmora 2/".

#include <string>
#include <utility>
#include <vector>

namespace velmora {

// The user's folders as the environment names them; tests pass their own.
struct TkxFolderEnvironment {
  std::string Home;             // $HOME
  std::string XdgDocumentsDir;  // $XDG_DOCUMENTS_DIR
  std::string XdgConfigHome;    // $XDG_CONFIG_HOME (holds "user-dirs.dirs")
  std::string XdgDataHome;      // $XDG_DATA_HOME
  std::string XdgStateHome;     // $XDG_STATE_HOME

  static TkxFolderEnvironment FromProcess();
};

// The documents folder: $XDG_DOCUMENTS_DIR, else the entry of "user-dirs.dirs", else
// ~/Documents. Empty when there is no home folder. Ends with "/".
std::string FindDocumentsFolder(const TkxFolderEnvironment& env);
// $XDG_DATA_HOME, else ~/.local/share; empty without a home folder. Ends with "/".
std::string FindApplicationDataFolder(const TkxFolderEnvironment& env);
// $XDG_STATE_HOME, else ~/.local/state; empty without a home folder. Ends with "/".
std::string FindStateFolder(const TkxFolderEnvironment& env);
// The folder of the running executable, with "/".
std::string ProgramFolderOfExecutable();
// The module file `file_name` of the program in `program_folder` (ending in "/"): beside
// the program in a build folder, or in "../lib/velmora/" once installed. Empty when
// neither holds it; the current folder and the library search path never count, so a
// stray file elsewhere is never loaded into the program.
std::string FindProgramModule(const std::string& program_folder, const std::string& file_name);

class TkxProgramFolders {
 public:
  // Runs the start-up choice of the data root, migrates older settings files, creates
  // the folders and copies the program folder's starter files into a separate data root.
  // Folders that cannot be created are skipped.
  static TkxProgramFolders Settle(const std::string& program_folder, const TkxFolderEnvironment& env);

  const std::string& ProgramPath() const { return program_; }
  const std::string& ResourcePath() const { return resources_; }
  std::string TransPath() const { return resources_ + "trans/"; }
  std::string TipsPath() const { return resources_ + "tips/"; }
  std::string ExternalToolsPath() const { return resources_ + "external-tools/"; }

  const std::string& DataRoot() const { return data_root_; }
  // True when the data root is not the program folder ("os" or "DataUserPath").
  bool DataRootIsSeparate() const { return data_root_is_separate_; }
  std::string ProjectsPath() const { return data_root_ + "projects/"; }
  std::string TempPath() const { return data_root_ + "temp/"; }
  std::string LogsPath() const { return data_root_ + "logs/"; }
  std::string LogsMiscPath() const { return data_root_ + "logs/misc/"; }
  std::string ConfigPath() const { return data_root_ + "config/"; }
  std::string ReusePath() const { return data_root_ + "reuse/"; }
  std::string DataPath() const { return data_root_ + "data/"; }
  std::string QuickListsPath() const { return data_root_ + "data/quick-lists/"; }
  std::string ProgramLogFile() const { return LogsMiscPath() + "program.log"; }
  std::string OptionsFile() const { return ConfigPath() + "options.ini"; }
  // The copies of scan results not saved yet (scan_recovery.h): in the user's state
  // folder ("velmora/recovery/"), or in the data root when that is the program folder,
  // which keeps a portable program in its own folder. Made when first written.
  const std::string& RecoveryPath() const { return recovery_; }

  // The markers of the options file that stand for the program folder.
  std::vector<std::pair<std::string, std::string>> PathSubstitutions() const {
    return {{"?($AppPath)?", program_}, {"?QZT?", program_}};
  }

 private:
  std::string program_;
  std::string resources_;
  std::string data_root_;
  std::string recovery_;
  bool data_root_is_separate_ = false;
};

}  // namespace velmora
