/*
 * Reads and writes the program's options file and keeps the reopen list. Program-folder paths are
 * stored as markers: LoadOptionsIni expands both markers into the program folder before parsing.
 * SaveOptionsIni turns the folder back into the newer marker, then writes the file and a backup
 * beside it. TProgramOptions adds its own keys to the shared ones, and its Save starts from the
 * file's current contents. Other helpers find external programs on a PATH-style list and decide
 * when an update check is due.
 */
#include "project/program_options.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "crawler/validation/validation_requests.h"
#include "foundation/ascii_text.h"
#include "text/program_identity.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAppPathMarker = "?($AppPath)?";
constexpr std::string_view kOldAppPathMarker = "?QZT?";
constexpr std::string_view kGeneral = "ProgramOptions.General";
constexpr std::string_view kVisuals = "ProgramOptions.Visuals";
constexpr std::string_view kMisc = "ProgramOptions.Miscellaneous";
constexpr std::string_view kReopenSection = "ReopenList";

// Replaces every `what` by `with`, matching case-sensitively from the end of the text
// towards its start.
std::string ReplaceFromEnd(std::string_view text, std::string_view what, std::string_view with) {
  // An empty pattern would match everywhere, so the text is returned unchanged.
  if (what.empty()) return std::string(text);
  std::vector<std::string_view> pieces;  // collected back to front
  std::size_t end = text.size();
  // Each hit found from the end closes the piece after it. For "aXbXc" with "X" replaced by "Y",
  // the pieces are "c" then "b", end stops at 1, and the result is "a"+"Yb"+"Yc". Matches never
  // overlap: in "aaa", replacing "aa" takes only the last two characters and gives "aY".
  while (end >= what.size()) {
    std::size_t hit = text.rfind(what, end - what.size());
    if (hit == std::string_view::npos) break;
    pieces.push_back(text.substr(hit + what.size(), end - hit - what.size()));
    end = hit;
  }
  std::string out(text.substr(0, end));
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    out += with;
    out += *it;
  }
  return out;
}

// Keeps 64-bit ini values inside the int32 range instead of letting them wrap.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::string ExpandProgramFolderMarkers(std::string_view text, std::string_view program_folder) {
  // The newer marker is expanded first and the older one second; both become the program folder.
  std::string once = ReplaceFromEnd(text, kAppPathMarker, program_folder);
  return ReplaceFromEnd(once, kOldAppPathMarker, program_folder);
}

std::string CollapseProgramFolder(std::string_view text, std::string_view program_folder) {
  // A program folder of "/" would turn every path into a marker.
  if (program_folder.empty() || program_folder == "/") return std::string(text);
  // Only the newer marker is written back, so a file that used the older one changes on its next
  // save.
  return ReplaceFromEnd(text, program_folder, kAppPathMarker);
}

std::string BackupFilePath(const std::string& path) {
  fs::path p(path);
  std::string extension = p.extension().string();
  std::string without_dot = extension.empty() ? std::string() : extension.substr(1);
  // For "/x/options.ini" the backup is "/x/options.~ini"; a file without an extension gets a name
  // ending in ".~".
  return (p.parent_path() / (p.stem().string() + ".~" + without_dot)).string();
}

IniFile LoadOptionsIni(const std::string& options_file, std::string_view program_folder) {
  std::optional<std::string> text = ReadWholeFile(options_file);
  // A missing or unreadable file gives an empty IniFile.
  return text ? IniFile::Parse(ExpandProgramFolderMarkers(*text, program_folder)) : IniFile();
}

bool SaveOptionsIni(const IniFile& ini, const std::string& options_file, std::string_view program_folder) {
  std::string text = CollapseProgramFolder(ini.ToText(), program_folder);
  // The result reflects only the main file; a failed backup write is ignored.
  if (!WriteFileAtomically(options_file, text)) return false;
  WriteFileAtomically(BackupFilePath(options_file), text);
  return true;
}

std::string FindProgramOnPath(std::string_view name, std::string_view path_list) {
  std::size_t pos = 0;
  // The <= bound lets a trailing empty entry be visited. Empty entries are skipped rather than
  // read as the current folder, so "/bin::" checks only /bin.
  while (pos <= path_list.size()) {
    std::size_t end = std::min(path_list.find(':', pos), path_list.size());
    std::string folder(path_list.substr(pos, end - pos));
    pos = end + 1;
    if (folder.empty()) continue;
    std::string candidate = folder + "/" + std::string(name);
    std::error_code ec;
    // A candidate must be a regular file the process may execute, and the first folder holding one
    // wins.
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

TkxSharedProgramOptions::TkxSharedProgramOptions()
    : CheckUpdatesLast(std::time(nullptr)),
      CheckUpdatesAddress(kCompanyUrlFull),
      ServiceValidateHtmlAddress(kHtmlValidatorDefaultAddress),
      ServiceValidateCssAddress(kCssValidatorDefaultAddress) {}

std::string TkxSharedProgramOptions::UpdateHistoryPage() const {
  std::string page = CheckUpdatesAddress;
  if (!page.empty() && page.back() != '/') page += '/';
  return page + "products/velmora/history.php";
}

void TkxSharedProgramOptions::LocatePrograms(std::string_view path_list) {
  // xdg-open serves as both text editor and default browser, and chromium-browser is tried when
  // chromium is not found.
  TextEditorPath = FindProgramOnPath("xdg-open", path_list);
  BrowserDefaultPath = TextEditorPath;
  BrowserFirefoxPath = FindProgramOnPath("firefox", path_list);
  BrowserChromiumPath = FindProgramOnPath("chromium", path_list);
  if (BrowserChromiumPath.empty()) BrowserChromiumPath = FindProgramOnPath("chromium-browser", path_list);
}

bool TkxSharedProgramOptions::UpdateCheckDue(std::time_t now) const {
  // A negative interval turns checks off, and an interval of 0 makes a check always due. Whole
  // days are counted in either direction, so a last check in the future also counts. With an
  // interval of 7 and 6.9 days elapsed, floor gives 6 and no check is due.
  if (CheckUpdatesInterval < 0) return false;
  double seconds = std::fabs(std::difftime(now, CheckUpdatesLast));
  return std::floor(seconds / 86400.0) >= CheckUpdatesInterval;
}

void TkxSharedProgramOptions::ReadFrom(const IniFile& ini) {
  std::string language(TrimSpaceTab(ini.ReadString(kGeneral, "LanguageCulture", "")));
  // Only "en-us", in any case, is brought to lower case; other values keep their spelling, and an
  // empty value keeps the current language.
  if (language.size() == 5 && strncasecmp(language.c_str(), "en-us", 5) == 0) language = "en-us";
  if (!language.empty()) LanguageCulture = language;
  SaveWindowsSetup = ini.ReadBool(kVisuals, "SaveWindowsSetup", SaveWindowsSetup);
  SaveToolBarsSetup = ini.ReadBool(kVisuals, "SaveToolBarsSetup", SaveToolBarsSetup);
  SaveMiscSetup = ini.ReadBool(kVisuals, "SaveMiscSetup", SaveMiscSetup);
  StartupShowTips = ini.ReadBool(kMisc, "StartupShowTips", StartupShowTips);
  CheckUpdatesInterval = ClampToInt32(ini.ReadInteger(kMisc, "CheckUpdatesInterval", CheckUpdatesInterval));
  CheckUpdatesLast = ini.ReadDateTime(kMisc, "CheckUpdatesLast", CheckUpdatesLast);
  CheckUpdatesAddress = ini.ReadString(kMisc, "CheckUpdatesAddress", CheckUpdatesAddress);
  ServiceValidateHtmlAddress = ini.ReadString(kMisc, "ServiceValidateHtmlAddress", ServiceValidateHtmlAddress);
  ServiceValidateCssAddress = ini.ReadString(kMisc, "ServiceValidateCssAddress", ServiceValidateCssAddress);
}

void TkxSharedProgramOptions::WriteTo(IniFile& ini) const {
  ini.WriteString(kGeneral, "LanguageCulture", LanguageCulture);
  ini.WriteBool(kVisuals, "SaveWindowsSetup", SaveWindowsSetup);
  ini.WriteBool(kVisuals, "SaveToolBarsSetup", SaveToolBarsSetup);
  ini.WriteBool(kVisuals, "SaveMiscSetup", SaveMiscSetup);
  ini.WriteBool(kMisc, "StartupShowTips", StartupShowTips);
  ini.WriteInteger(kMisc, "CheckUpdatesInterval", CheckUpdatesInterval);
  ini.WriteDateTime(kMisc, "CheckUpdatesLast", CheckUpdatesLast);
  ini.WriteString(kMisc, "CheckUpdatesAddress", CheckUpdatesAddress);
  ini.WriteString(kMisc, "ServiceValidateHtmlAddress", ServiceValidateHtmlAddress);
  ini.WriteString(kMisc, "ServiceValidateCssAddress", ServiceValidateCssAddress);
}

void TProgramOptions::ReadFrom(const IniFile& ini) {
  TkxSharedProgramOptions::ReadFrom(ini);
  // The list is taken as read; its length is not cut to ReopenListSize here.
  ReopenListSize = ClampToInt32(ini.ReadInteger(kGeneral, "ReopenListSize", ReopenListSize));
  ReopenList = ini.ReadList(kReopenSection);
}

void TProgramOptions::WriteTo(IniFile& ini) const {
  TkxSharedProgramOptions::WriteTo(ini);
  ini.WriteInteger(kGeneral, "ReopenListSize", ReopenListSize);
  ini.WriteString(kGeneral, "CurrentProject", CurrentProject);
  ini.WriteList(kReopenSection, ReopenList);
}

bool TProgramOptions::Load(const std::string& options_file, std::string_view program_folder) {
  std::error_code ec;
  // When the file is missing, this returns false and changes no member.
  if (!fs::is_regular_file(options_file, ec)) return false;
  ReadFrom(LoadOptionsIni(options_file, program_folder));
  return true;
}

bool TProgramOptions::Save(const std::string& options_file, std::string_view program_folder) const {
  // Starting from the file's current contents keeps the keys this class does not write.
  IniFile ini = LoadOptionsIni(options_file, program_folder);
  WriteTo(ini);
  return SaveOptionsIni(ini, options_file, program_folder);
}

void TProgramOptions::CutReopenList() {
  // A negative size empties the list.
  std::size_t size = static_cast<std::size_t>(std::max(ReopenListSize, 0));
  if (ReopenList.size() > size) ReopenList.resize(size);
}

void TProgramOptions::ReopenAdd(const std::string& path) {
  if (path.empty()) return;
  // Adding a path that is already listed moves it to the front instead of adding it twice.
  std::erase(ReopenList, path);
  ReopenList.insert(ReopenList.begin(), path);
  CutReopenList();
}

void TProgramOptions::ReopenRemove(const std::string& path) {
  std::erase(ReopenList, path);
}

std::string TProgramOptions::ReopenGet(int index) const {
  // An index out of range gives an empty string.
  return (index >= 0 && static_cast<std::size_t>(index) < ReopenList.size()) ? ReopenList[index] : std::string();
}

void TProgramOptions::PruneReopenList(const std::function<bool(const std::string&)>& file_exists) {
  // Without a callback, a path counts as present only if it is a regular file.
  auto exists = [&](const std::string& path) {
    if (file_exists) return file_exists(path);
    std::error_code ec;
    return fs::is_regular_file(path, ec);
  };
  for (std::size_t i = 0; i < ReopenList.size();) {
    if (exists(ReopenList[i])) {
      ++i;
      continue;
    }
    // i stays 0 after an erase at the front, so each removal there clears ReopenFirstValid;
    // removals further down leave it as it is.
    if (i == 0) ReopenFirstValid = false;
    ReopenList.erase(ReopenList.begin() + static_cast<std::ptrdiff_t>(i));
  }
  CutReopenList();
}

}  // namespace velmora
