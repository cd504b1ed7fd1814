/*
 * Decides at start-up where the program reads its resources and where it writes data, using the
 * executable's folder, the XDG environment and "muc.ini". Settle first migrates older settings
 * files into muc.ini and reads DataAccess. It then tries a separate root in the documents folder,
 * falls back to DataUserPath or the program folder, copies starter trees into a separate root and
 * creates the standard folders. Each Find* helper prefers an XDG variable and otherwise builds on
 * $HOME, returning empty when neither is set.
 */
#include "project/program_folders.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "foundation/ascii_text.h"
#include "foundation/ini_file.h"
#include "foundation/text_mode.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// Appended to both the documents folder and the application-data folder; the trailing "/" lets
// folder names be added directly.
constexpr const char* kVendorFolder = "Harnwick/Velmora 2/";
// Starter trees copied from the program folder into a separate data root.
constexpr const char* kCopiedTrees[] = {
    "projects",           "logs", "config", "reuse", "data/position-checks", "data/research-engines", "data/dict-words",
    "data/search-content"};
// Folders every data root has.
constexpr const char* kDataFolders[] = {"projects", "temp", "logs/misc", "config", "reuse", "data"};

std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

bool IsDir(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// Success is judged by whether the folder exists afterwards, so an existing folder counts as made.
bool MakeDirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return IsDir(path);
}

std::string TrimLower(std::string_view text) {
  return LowerCase(TrimSpaceTab(text));
}

// The XDG_DOCUMENTS_DIR line of "user-dirs.dirs": XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string DocumentsFromUserDirs(const TkxFolderEnvironment& env) {
  // user-dirs.dirs is read from $XDG_CONFIG_HOME, or from ~/.config when that is unset.
  std::string config = !env.XdgConfigHome.empty() ? WithSlash(env.XdgConfigHome) : WithSlash(env.Home) + ".config/";
  std::optional<std::string> text = ReadWholeFile(config + "user-dirs.dirs");
  if (!text) return std::string();
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  std::size_t pos = 0;
  while (pos < text->size()) {
    std::size_t end = text->find('\n', pos);
    if (end == std::string::npos) end = text->size();
    std::string_view line(text->data() + pos, end - pos);
    pos = end + 1;
    // Only lines that start exactly with the key match, so indented or commented lines are
    // skipped; the first match decides.
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
    std::string value(line);
    // substr(6) drops "$HOME" and the character after it, so "$HOME/Documents" becomes home +
    // "Documents". A relative value is also placed below home.
    if (value.starts_with("$HOME")) return WithSlash(env.Home) + value.substr(std::min<std::size_t>(6, value.size()));
    if (value.starts_with("/")) return value;
    return WithSlash(env.Home) + value;
  }
  return std::string();
}

void CopyMissingFiles(const std::string& from, const std::string& to) {
  if (!IsDir(from)) return;
  std::error_code ec;
  fs::create_directories(to, ec);
  // skip_existing keeps the files the user already has. Errors are ignored, so a partial copy just
  // leaves some files missing.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
}

// Older installations kept the data-access choice in "glc.ini" or "options.ini" in the
// program folder; "user" meant what "os" means now.
void MigrateOlderSettings(const std::string& program, const std::string& muc) {
  std::error_code ec;
  // An existing muc.ini ends the migration.
  if (fs::exists(muc, ec)) return;
  // Only the first older file found is read, and it is removed whatever it held. Only the value
  // "user" writes a new muc.ini, with DataAccess set to "os".
  for (const char* older : {"glc.ini", "options.ini"}) {
    std::string path = program + older;
    if (!fs::is_regular_file(path, ec)) continue;
    IniFile old_file;
    old_file.LoadFromFile(path);
    if (TrimLower(old_file.ReadString("Misc", "DataAccess", "all")) == "user") {
      IniFile settings;
      settings.WriteString("misc", "DataAccess", "os");
      settings.SaveToFile(muc);
    }
    fs::remove(path, ec);
    return;
  }
}

}  // namespace

TkxFolderEnvironment TkxFolderEnvironment::FromProcess() {
  return TkxFolderEnvironment{Env("HOME"), Env("XDG_DOCUMENTS_DIR"), Env("XDG_CONFIG_HOME"), Env("XDG_DATA_HOME"),
                              Env("XDG_STATE_HOME")};
}

std::string FindDocumentsFolder(const TkxFolderEnvironment& env) {
  if (!env.XdgDocumentsDir.empty()) return WithSlash(env.XdgDocumentsDir);
  if (env.Home.empty()) return std::string();
  std::string from_user_dirs = DocumentsFromUserDirs(env);
  return WithSlash(!from_user_dirs.empty() ? from_user_dirs : WithSlash(env.Home) + "Documents");
}

std::string FindApplicationDataFolder(const TkxFolderEnvironment& env) {
  if (!env.XdgDataHome.empty()) return WithSlash(env.XdgDataHome);
  return env.Home.empty() ? std::string() : WithSlash(env.Home) + ".local/share/";
}

std::string FindStateFolder(const TkxFolderEnvironment& env) {
  if (!env.XdgStateHome.empty()) return WithSlash(env.XdgStateHome);
  return env.Home.empty() ? std::string() : WithSlash(env.Home) + ".local/state/";
}

std::string ProgramFolderOfExecutable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Falls back to the current working folder when /proc/self/exe cannot be read.
  return ec ? WithSlash(fs::current_path(ec).string()) : WithSlash(exe.parent_path().string());
}

std::string FindProgramModule(const std::string& program_folder, const std::string& file_name) {
  // Only these two paths are tried, in this order, so a copy beside the program wins over the one
  // in ../lib/velmora/.
  for (const std::string& candidate : {program_folder + file_name, program_folder + "../lib/velmora/" + file_name}) {
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

TkxProgramFolders TkxProgramFolders::Settle(const std::string& program_folder, const TkxFolderEnvironment& env) {
  TkxProgramFolders folders;
  folders.program_ = WithSlash(program_folder);
  const std::string& program = folders.program_;
  std::string shared = program + "../share/velmora/";
  // A program folder without "trans" whose "../share/velmora/" exists counts as installed, and
  // resources are then read from the shared folder.
  folders.resources_ = (!IsDir(program + "trans") && IsDir(shared)) ? shared : program;
  folders.data_root_ = program;

  const std::string muc = program + "muc.ini";
  MigrateOlderSettings(program, muc);
  IniFile settings;
  settings.LoadFromFile(muc);
  // A missing key gives "auto"; the value is compared trimmed and in lower case.
  std::string access = TrimLower(settings.ReadString("Misc", "DataAccess", "auto"));

  // Returns the documents subfolder only when both it and the application-data subfolder could be
  // created.
  auto try_os = [&]() -> std::string {
    std::string documents = FindDocumentsFolder(env);
    std::string app_data = FindApplicationDataFolder(env);
    if (documents.empty() || app_data.empty()) return std::string();
    documents += kVendorFolder;
    app_data += kVendorFolder;
    return (MakeDirs(documents) && MakeDirs(app_data)) ? documents : std::string();
  };

  std::string separate_root;
  // Any value other than "app" tries the documents folder first. After that, a DataUserPath naming
  // an existing folder other than the program folder is used. Failing that, the program folder is
  // used if its "projects" can be created; only if not is the documents folder tried again, even
  // for "app".
  if (access != "app") separate_root = try_os();
  if (separate_root.empty()) {
    std::string user = settings.ReadString("Misc", "DataUserPath", "");
    user = user.empty() ? user : WithSlash(user);
    if (!user.empty() && user != program && IsDir(user) && MakeDirs(user + "projects")) {
      separate_root = user;
    } else if (!MakeDirs(program + "projects")) {
      separate_root = try_os();
    }
  }

  if (!separate_root.empty()) {
    folders.data_root_ = separate_root;
    folders.data_root_is_separate_ = true;
    // Starter trees come from the resources folder, which may be the shared folder of an installed
    // build.
    for (const char* tree : kCopiedTrees) CopyMissingFiles(folders.resources_ + tree, separate_root + tree);
  }
  // The standard folders are made in whichever root was chosen, and failures are ignored.
  for (const char* folder : kDataFolders) MakeDirs(folders.data_root_ + folder);
  const std::string state = FindStateFolder(env);
  // Recovery moves to the state folder only for a separate data root with a state folder.
  folders.recovery_ = (folders.data_root_is_separate_ && !state.empty()) ? state + "velmora/recovery/"
                                                                         : folders.data_root_ + "recovery/";

  // The shared resources of an installed program are read-only, whoever runs it.
  if (folders.resources_ == program) {
    // When resources live in the program folder, "tips/english.txt" is deleted at every start.
    MakeDirs(folders.TransPath());
    MakeDirs(folders.TipsPath());
    std::error_code ec;
    fs::remove(folders.TipsPath() + "english.txt", ec);
  }
  return folders;
}

}  // namespace velmora
