/*
 * Gives project options their defaults and maps engine and link-conversion values to their file
 * texts. The constructor fills the default lists, then TakeCrawlDefaults fills the fields that
 * feed the crawl settings record. ApplyNewProjectDefaults builds such a fresh value, carries the
 * file facts and four options over, and adds folder-based defaults from a TProjectDefaultsContext.
 * SetFilePath derives the name, data path and data folder from one path.
 */
#include "project/project_options.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "project/program_folders.h"
#include "project/scan_settings.h"
#include "text/program_identity.h"

namespace velmora {
namespace {

constexpr std::array<std::pair<TProjectScannerEngine, std::string_view>, 4> kEngineTexts{{
    {TProjectScannerEngine::Disk, "disk"},
    {TProjectScannerEngine::Http, "http"},
    {TProjectScannerEngine::HttpSystem, "http_wininet"},
    {TProjectScannerEngine::Auto, "auto"},
}};

constexpr std::array<std::pair<TProjectLinkConversion, std::string_view>, 3> kConversionTexts{{
    {TProjectLinkConversion::Disk, "disk"},
    {TProjectLinkConversion::Http, "http"},
    {TProjectLinkConversion::None, "none"},
}};

// Linear search of a small table. A value missing from the table gives an empty text.
template <typename Enum, std::size_t N>
std::string_view TextOf(const std::array<std::pair<Enum, std::string_view>, N>& table, Enum value) {
  for (const auto& [item, text] : table) {
    if (item == value) return text;
  }
  return {};
}

// The match is exact and case-sensitive, so "HTTP" or "" gives nullopt. The first matching entry
// wins.
template <typename Enum, std::size_t N>
std::optional<Enum> ValueOf(const std::array<std::pair<Enum, std::string_view>, N>& table, std::string_view text) {
  for (const auto& [item, name] : table) {
    if (name == text) return item;
  }
  return std::nullopt;
}

// The classic list first, then the file types today's pages use: without them a new
// project's copy has pages without their pictures, fonts, media and data.
std::vector<std::string> ListOutputExtensions() {
  // The list starts with the 35 page extensions, so it contains every default of ScanPathExts.
  // With the two lists below it holds 89 entries.
  std::vector<std::string> list = ProjectPageExtensions();
  for (const char* ext : {".txt", ".xml", ".pdf", ".doc", ".ppt", ".xsl", ".rtf", ".css", ".js", ".vmls", ".png",
                          ".gif", ".jpg", ".bmp", ".ini", ".swf", ".swt", ".class"}) {
    list.emplace_back(ext);
  }
  for (const char* ext : {".jpeg", ".jpe",         ".webp",  ".avif", ".apng", ".svg", ".svgz", ".ico",  ".tif",
                          ".tiff", ".woff",        ".woff2", ".ttf",  ".otf",  ".eot", ".mp4",  ".m4v",  ".webm",
                          ".ogv",  ".ogg",         ".oga",   ".opus", ".mp3",  ".m4a", ".wav",  ".flac", ".vtt",
                          ".json", ".webmanifest", ".map",   ".wasm", ".mjs",  ".csv", ".zip",  ".gz",   ".epub"}) {
    list.emplace_back(ext);
  }
  return list;
}

std::vector<std::string> ExistingDictionaries(const std::string& folder) {
  std::vector<std::string> found;
  // With no dictionary folder, a new project gets no dictionaries.
  if (folder.empty()) return found;
  for (const char* name : {"en-us--default--cpd.dic", "en-us--custom-user.dic"}) {
    // The error_code overload makes an unreadable folder count as an absent file instead of
    // throwing.
    std::error_code error;
    // The folder and the name are joined as plain text, so the folder must end with "/".
    if (std::filesystem::is_regular_file(folder + name, error)) found.push_back(folder + name);
  }
  return found;
}

}  // namespace

std::string_view ScannerEngineText(TProjectScannerEngine engine) {
  return TextOf(kEngineTexts, engine);
}

std::optional<TProjectScannerEngine> ScannerEngineFromText(std::string_view text) {
  return ValueOf(kEngineTexts, text);
}

std::string_view LinkConversionText(TProjectLinkConversion conversion) {
  return TextOf(kConversionTexts, conversion);
}

std::optional<TProjectLinkConversion> LinkConversionFromText(std::string_view text) {
  return ValueOf(kConversionTexts, text);
}

std::string DefaultUserAgentText() {
  return std::string(kProgramNameShort) + "/" + std::string(kProgramVersion) + " (+" + std::string(kCompanyUrlFull) +
         "products/velmora/) quorrel";
}

TProjectDefaultsContext TProjectDefaultsContext::FromFolders(const TkxProgramFolders& folders) {
  // Positional aggregate initialization: the order must stay program, external tools, temp,
  // dictionaries, as the fields are declared.
  return TProjectDefaultsContext{folders.ProgramPath(), folders.ExternalToolsPath(), folders.TempPath(),
                                 folders.DataPath() + "dict-words/"};
}

const std::vector<std::string>& ProjectPageExtensions() {
  // The list is built once on first use and lives for the rest of the program, so callers may keep
  // the reference.
  static const std::vector<std::string> list{
      ".htm",  ".html", ".xhtml", ".ssi",  ".shtm", ".shtml", ".jhtml", ".phtml", ".mhtml", ".chtml", ".vml",  ".php",
      ".php3", ".php4", ".php5",  ".php6", ".asp",  ".aspx",  ".ascx",  ".axd",   ".cfc",   ".cfm",   ".cfml", ".cms",
      ".ece",  ".do",   ".dt",    ".nl",   ".var",  ".jsp",   ".jspa",  ".pl",    ".py",    ".cgi",   ".mvc"};
  return list;
}

TProjectOptions::TProjectOptions()
    : UserAgentID(DefaultUserAgentText()),
      CutoutLinksPageSessionVarsPartInternalVars{"sid",        "PHPSESSID",  "ASPSESSIONID",
                                                 "JSESSIONID", "jsessionid", "osCsid"},
      DirIndexFileNames{"index.html",  "index.htm", "default.html",  "default.htm",  "main.html",    "main.htm",
                        "home.html",   "home.htm",  "homepage.html", "homepage.htm", "welcome.html", "welcome.htm",
                        "index.shtml", "index.php", "index.asp",     "default.asp",  "index.aspx",   "default.aspx"},
      ScanPathMimes{"text/plain",
                    "text/css",
                    "text/javascript",
                    "text/html",
                    "text/xml",
                    "text/sgml",
                    "text/vnd.wap.wmlscript",
                    "text/vnd.wap.wml",
                    "application/vnd.wap.wmlscriptc",
                    "application/vnd.wap.wmlc",
                    "application/xml",
                    "application/xhtml+xml",
                    "application/javascript",
                    "application/x-javascript"},
      ScanPathExts(ProjectPageExtensions()),
      ListPathExts(ListOutputExtensions()) {
  // The fields without initializers get their values only here, after the member initializers have
  // run.
  TakeCrawlDefaults(*this);
}

void TProjectOptions::Reset(std::time_t now) {
  // An empty path also clears FileName, DisplayName, DataPath and DataFolder.
  SetFilePath({});
  SavedWithVersion = std::string(kProgramVersion);
  Created = now;
  Modified = now;
}

void TProjectOptions::SetFilePath(const std::string& path) {
  FilePath = path;
  FileName = std::filesystem::path(path).filename().string();
  DisplayName = FileName;
  if (path.empty()) {
    DataPath.clear();
    DataFolder.clear();
    return;
  }
  // Cut at the last "." of the name only: a dot in a folder name is not an extension.
  const std::size_t name_start = path.size() - FileName.size();
  const std::size_t dot = path.rfind('.');
  // For "/p/site.ini", DataPath is "/p/site". For "/home/a.b/site", the only dot lies before
  // name_start, so DataPath is the whole path and DataFolder is "/home/a.b/site/".
  DataPath = (dot != std::string::npos && dot >= name_start) ? path.substr(0, dot) : path;
  DataFolder = DataPath + "/";
}

void TProjectOptions::ApplyNewProjectDefaults(const TProjectDefaultsContext& context) {
  // The value is built by the default constructor, so every reset option gets exactly the
  // constructor's default. Reset is not called, so the file facts come only from the moves below.
  TProjectOptions fresh;
  // File facts and the four options outside the reset carry over.
  fresh.FilePath = std::move(FilePath);
  fresh.FileName = std::move(FileName);
  fresh.DisplayName = std::move(DisplayName);
  fresh.DataPath = std::move(DataPath);
  fresh.DataFolder = std::move(DataFolder);
  fresh.SavedWithVersion = std::move(SavedWithVersion);
  fresh.Created = Created;
  fresh.Modified = Modified;
  fresh.MaxConnectionsLim = MaxConnectionsLim;
  fresh.SaveFilesDefaultName = std::move(SaveFilesDefaultName);
  fresh.OverrideUserAgent = std::move(OverrideUserAgent);
  fresh.ToolGoogleHosts = std::move(ToolGoogleHosts);

  // These come from the context because the constructor cannot know the folders.
  fresh.SaveFilesPath = context.TempFolder;
  fresh.SpellCheckDicts = ExistingDictionaries(context.DictWordsFolder);
  fresh.SSLToolPath = context.ProgramFolder;
  fresh.TidyToolPath = context.ExternalToolsFolder;
  // Clamping runs after MaxConnectionsLim has been carried over, so the default count fits the
  // range that flag allows.
  fresh.ClampMaxConnections();
  *this = std::move(fresh);
}

void TProjectOptions::ClampMaxConnections() {
  // With the limit on, 0 becomes 1 and 50 becomes 31. With it off, 0 stays 0 and 150 becomes 100.
  MaxConnections = MaxConnectionsLim ? std::clamp(MaxConnections, 1, 31) : std::clamp(MaxConnections, 0, 100);
}

}  // namespace velmora
