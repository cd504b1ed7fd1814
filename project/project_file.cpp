/*
 * Carries out the File menu's project operations over shared state: the project options, the
 * program options' reopen list and the window's website data. Open resets the options, applies the
 * new-project defaults, then reads the project file, its keyring passwords and its data files.
 * Save writes the project file, with a backup and the passwords moved to the keyring, then creates
 * the data folder and writes the data files. Each of the two runs inside a BusyScope. Failures
 * reach the user through ReportError, which writes the log line before showing the box.
 */
#include "project/project_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "foundation/ascii_text.h"
#include "foundation/ini_file.h"
#include "foundation/shared_strings.h"
#include "project/program_log.h"
#include "project/program_options.h"
#include "project/project_file_format.h"
#include "project/project_file_password.h"
#include "project/project_secrets.h"
#include "text/builtin_messages.h"

namespace velmora {
namespace {

// clang-format off
constexpr TkxlgMessage kLgMsgProjectFileNotWritten{kLgFileGeneral, "__MixedText__ManageProjects", "ProjectFileNotWritten", "The file \"{dynDirFilePathName}\" could not be written.", kLgStyleCurly};
constexpr TkxlgMessage kLgMsgProjectFileNotRead{kLgFileGeneral, "__MixedText__ManageProjects", "ProjectFileNotRead", "The project file \"{dynDirFilePathName}\" could not be read. Its settings were not loaded.", kLgStyleCurly};
constexpr TkxlgMessage kLgMsgProjectFileNotAProject{kLgFileGeneral, "__MixedText__ManageProjects", "ProjectFileNotAProject", "The file \"{dynDirFilePathName}\" is not a project file (no project section; empty, binary or not UTF-8). It was not opened and is left as it is.", kLgStyleCurly};
// clang-format on

constexpr unsigned kProjectFileMode = 0600;  // it holds (scrambled) passwords

// Only regular files count, so a directory at the path is treated as missing. The error_code
// overload makes an unreadable or missing path give false instead of throwing.
bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

// Raises the busy flag and BusyChanged(true) on construction and lowers them on destruction, so
// every return and every exception leaves the window's busy state false. Copying is deleted so
// each true is paired with exactly one false.
class TProjectFile::BusyScope {
 public:
  explicit BusyScope(TProjectFile& owner) : owner_(owner) { Set(true); }
  ~BusyScope() { Set(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  void Set(bool busy) {
    owner_.busy_ = busy;
    if (owner_.Events.BusyChanged) owner_.Events.BusyChanged(busy);
  }
  TProjectFile& owner_;
};

// Now defaults to the system clock and can be replaced, which controls the Created and Modified
// times.
TProjectFile::TProjectFile(TProjectOptions& options, TProgramOptions& program, WebsiteData& data,
                           TProjectQuestions& questions, TkxlgLanguageController& language,
                           TProjectDefaultsContext defaults)
    : GroupKey(NetworkGroupName()),
      Now([] { return std::time(nullptr); }),
      options_(options),
      program_(program),
      data_(data),
      questions_(questions),
      language_(language),
      defaults_(std::move(defaults)) {}

bool TProjectFile::Open(const std::string& path, bool new_project) {
  if (new_project && !path.empty()) {
    throw std::invalid_argument("LoadProject: a file path was given for a new project");
  }
  // Taken before the reset, so the busy cursor already covers the error box a missing file brings
  // up.
  BusyScope busy(*this);
  options_.Reset(Now());
  bool read = new_project;
  if (!new_project) {
    if (FileExists(path)) {
      options_.SetFilePath(path);
    } else {
      // A missing file leaves the reopen list and opens as a new project, but `read` stays false.
      // Open("/gone.vpr", false) therefore shows a new project and returns false.
      program_.ReopenRemove(path);
      questions_.Ask(TProjectQuestionKind::Error, TProjectQuestionButtons::Ok,
                     MessageWithPath(kLgMsgProjectFilesDoesNotExist, path));
      new_project = true;
    }
  }

  // Dropped before the defaults and the read, so the previous project's scan data and shared
  // strings never appear under the new project.
  DiscardWebsiteData();
  // Resume and refresh are cleared here; they come back only if the file itself sets them, because
  // flag keys fall back to the current value.
  options_.ScanResume = false;
  options_.ScanResume_ErrorFix = false;
  options_.ScanRefresh = false;
  options_.ApplyNewProjectDefaults(defaults_);

  if (!new_project) {
    IniFile ini;
    read = ini.LoadFromFile(options_.FilePath);
    // An unreadable file still opens (with the defaults), but never without a word:
    // saving it later would replace the user's settings.
    if (!read) ReportError(MessageWithPath(kLgMsgProjectFileNotRead, options_.FilePath));
    if (read && !IsProjectIni(ini)) {
      // Not a project at all: what opens is a new project without a file, so no save
      // can land on the file.
      ReportError(MessageWithPath(kLgMsgProjectFileNotAProject, options_.FilePath));
      options_.SetFilePath({});
      read = false;
    } else {
      // This branch also runs when the file could not be read, over the empty ini. The defaults
      // then stay, except the keys that read as false or empty when missing, and the data folder
      // is still loaded.
      ReadProjectIni(ini, TProjectPasswordKeys{GroupKey, options_.FileName}, options_);
      // Each returned key names a password the keyring did not return; it gets one log line.
      for (const std::string& key : ReadPasswordsFromStore(ini, *Secrets, options_)) {
        LogLine("The password " + key + " of \"" + options_.FilePath +
                "\" is kept in the desktop keyring, which did not give it back (no keyring, locked, or the "
                "item is gone). It is empty until it is typed again.");
      }
      data_ = LoadWebsiteDataFiles(options_.DataFolder, DataFiles, SharedStrings, DataFileProgressBar);
    }
  }

  // Runs after the read, so the preparation sees the file's settings, or the defaults for a new
  // project.
  if (Events.Prepare) Events.Prepare(options_);
  // A new project or a rejected file has no path, so it never enters the reopen list.
  if (!options_.FilePath.empty()) program_.ReopenAdd(options_.FilePath);
  Shown();
  return read;
}

bool TProjectFile::Save(const std::string& path) {
  BusyScope busy(*this);
  // Saving to the current path, or to a path where no file exists, asks nothing.
  if (path != options_.FilePath && FileExists(path)) {
    const TProjectAnswer answer = questions_.Ask(TProjectQuestionKind::Confirmation, TProjectQuestionButtons::OkCancel,
                                                 MessageWithPath(kLgMsgProjectFileExistsReplace, path));
    if (answer != TProjectAnswer::Ok) return false;
  }

  // WriteProjectFile sets the path's Modified time before writing, so both values are kept to undo
  // a failed write.
  const std::string previous_path = options_.FilePath;
  const std::time_t previous_modified = options_.Modified;
  options_.SetFilePath(path);
  if (!WriteProjectFile()) {
    // The project stays where it was: the new path holds nothing of it.
    options_.SetFilePath(previous_path);
    options_.Modified = previous_modified;
    ReportError(MessageWithPath(kLgMsgProjectFileNotWritten, path));
    return false;
  }

  bool saved = true;
  // One level only: a data folder whose parent is missing is an error, not a new tree.
  if (::mkdir(options_.DataPath.c_str(), 0755) != 0 && errno != EEXIST) {
    ReportError(MessageWithPath(kLgMsgProjectFileNotWritten, options_.DataFolder));
    saved = false;
  } else {
    std::vector<std::filesystem::path> failed;
    // The data files are written even after the folder error branch is skipped; `failed` collects
    // each file that could not be written.
    saved = SaveWebsiteData(options_.DataFolder, data_, DataFiles, DataFileProgressBar, &failed);
    // One box names the first file; the log keeps every one.
    for (std::size_t i = 0; i < failed.size(); ++i) {
      const std::string text = MessageWithPath(kLgMsgProjectFileNotWritten, failed[i].string());
      if (i == 0) {
        ReportError(text);
      } else {
        LogLine(text);
      }
    }
  }
  // Runs even when data files failed, since the project file itself was written to this path.
  program_.ReopenAdd(options_.FilePath);
  Shown();
  return saved;
}

bool TProjectFile::WriteProjectFile() {
  const std::string& path = options_.FilePath;
  std::optional<IniFile> previous_ini;
  // The previous content is read only from a regular file. It serves both as the backup text and
  // as the parsed previous ini that MovePasswordsToStore compares against.
  if (std::optional<std::string> previous = FileExists(path) ? ReadWholeFile(path) : std::nullopt) {
    previous_ini = IniFile::Parse(*previous);
    // The backup is a convenience; the new file is written atomically either way.
    if (!WriteFileAtomically(BackupFilePath(path), *previous, kProjectFileMode)) {
      LogLine("The backup of \"" + path + "\" could not be written.");
    }
  }
  // Set before WriteProjectIni, so the new file carries the time of this save.
  options_.Modified = Now();
  IniFile ini;
  WriteProjectIni(options_, TProjectPasswordKeys{GroupKey, options_.FileName}, ini);
  // When no keyring answers, the save still goes on; the passwords stay in `ini` as
  // WriteProjectIni encoded them.
  if (!MovePasswordsToStore(options_, previous_ini ? &*previous_ini : nullptr, options_.FileName, *Secrets, ini)) {
    LogLine("No desktop keyring answered: the passwords of \"" + path +
            "\" stay in the file: scrambled, which hides them from a glance only, and the login form's values as "
            "typed.");
  }
  // Mode 0600, because the file may hold encoded passwords.
  return ini.SaveToFile(path, kProjectFileMode);
}

bool TProjectFile::Close() {
  options_.SetFilePath({});
  return true;
}

bool TProjectFile::New() {
  // Close always succeeds, so the result is Open's result, which is true for a new project.
  return Close() && Open({}, true);
}

bool TProjectFile::Reopen(int index) {
  // ReopenGet gives "" for an index outside the list, which then opens a new project.
  const std::string path = program_.ReopenGet(index);
  if (!Close()) return false;
  // An index outside the list has no path: a new project, like the menu's empty item.
  return path.empty() ? Open({}, true) : Open(path, false);
}

std::string TProjectFile::ProjectLabel() const {
  return options_.FilePath.empty() ? language_.GetMessage(kLgMsgNoProjectLoaded) : options_.FilePath;
}

std::string TProjectFile::WindowTitle(std::string_view base) const {
  return std::string(base) + " - " +
         (options_.FilePath.empty() ? language_.GetMessage(kLgMsgNewProjectLC) : options_.FileName);
}

// Numbering counts only the items shown, while ListIndex keeps the list position. With list [a, b,
// c] and b open, the items are "1 a" (index 0) and "2 c" (index 2).
std::vector<TProjectReopenItem> TProjectFile::ReopenMenuItems() const {
  std::vector<TProjectReopenItem> items;
  for (std::size_t i = 0; i < program_.ReopenList.size(); ++i) {
    const std::string& entry = program_.ReopenList[i];
    if (!options_.FilePath.empty() && EqualsNoCase(entry, options_.FilePath)) continue;
    items.push_back({std::to_string(items.size() + 1) + " " + entry, static_cast<int>(i)});
  }
  return items;
}

void TProjectFile::LogLine(const std::string& text) {
  // With no log attached, the line is dropped.
  if (Log != nullptr) Log->Log(nullptr, nullptr, text, std::nullopt);
}

void TProjectFile::ReportError(const std::string& text) {
  LogLine(text);
  questions_.Ask(TProjectQuestionKind::Error, TProjectQuestionButtons::Ok, text);
}

std::string TProjectFile::MessageWithPath(const TkxlgMessage& message, const std::string& path) {
  // The path goes in through the language controller's "dynDirFilePathName" variable, which the
  // curly placeholder in each message text names.
  language_.SetVariable("dynDirFilePathName", path, true);
  return language_.ResolvePlaceholders(message.Style, language_.GetMessage(message));
}

void TProjectFile::DiscardWebsiteData() {
  data_ = WebsiteData();
  if (SharedStrings != nullptr) {
    // The store is cleared under its write lock, so readers holding the lookup lock never see it
    // half-cleared.
    SharedStrings->LookupLock.BeginWrite();
    SharedStrings->Clear();
    SharedStrings->LookupLock.EndWrite();
  }
}

void TProjectFile::Shown() {
  if (Events.ProjectShown) Events.ProjectShown();
}

}  // namespace velmora
