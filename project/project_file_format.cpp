/*
 * Holds the project file's layout as tables, which both writing and reading walk. Sections are
 * "Misc" (times and format versions), "Scanner" (one key per kScannerKeys entry), list sections,
 * and "Data". Each scanner entry carries its key, its kind, a member pointer into the options, a
 * clamp range for numbers, and optionally the matching member of the fetcher options record. The
 * per-kind switches decide how each entry is written, and which fallback it takes when the key is
 * missing. Reading runs lists first and then keys in table order, because some keys depend on
 * values read before them.
 */
#include "project/project_file_format.h"

#include <algorithm>
#include <array>

#include "project/project_file_password.h"

namespace velmora {
namespace {

using Opt = TProjectOptions;
using Rec = TkxWebSiteLinksFetcher_Options;

// Section names; IsProjectIni also recognises a file by them.
constexpr std::string_view kMisc = "Misc";
constexpr std::string_view kScanner = "Scanner";
constexpr std::string_view kData = "Data";

using KeyKind = TProjectKeyKind;
using ScannerKey = TProjectScannerKey;
using ListSection = TProjectListSection;

// Builds a flag entry. The aggregate's positions are key, kind, flag, number and text member, min
// and max, then the fetcher-record members for bool, int and text; only the flag slots are filled
// here.
constexpr ScannerKey B(std::string_view key, bool Opt::*flag, bool Rec::*fills = nullptr,
                       KeyKind kind = KeyKind::Flag) {
  return {key, kind, flag, nullptr, nullptr, 0, 0, fills, nullptr, nullptr};
}
// A flag with a special kind but no fetcher-record member.
constexpr ScannerKey B(std::string_view key, bool Opt::*flag, KeyKind kind) {
  return B(key, flag, nullptr, kind);
}
// Builds a number entry with the inclusive range ReadNumber clamps to.
constexpr ScannerKey N(std::string_view key, int32_t Opt::*number, int32_t Rec::*fills, int32_t min, int32_t max,
                       KeyKind kind = KeyKind::Number) {
  return {key, kind, nullptr, number, nullptr, min, max, nullptr, fills, nullptr};
}
// A number with no fetcher-record member.
constexpr ScannerKey N(std::string_view key, int32_t Opt::*number, int32_t min, int32_t max) {
  return N(key, number, nullptr, min, max);
}
// Builds a text entry. Kind Password makes the value encoded on write and decoded on read.
constexpr ScannerKey T(std::string_view key, std::string Opt::*text, std::string Rec::*fills = nullptr,
                       KeyKind kind = KeyKind::Text) {
  return {key, kind, nullptr, nullptr, text, 0, 0, nullptr, nullptr, fills};
}
// For keys with no member pointer (engine, link conversion); their switch cases name the options
// member directly.
constexpr ScannerKey S(std::string_view key, KeyKind kind) {
  return {key, kind, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr};
}

// Section "Scanner" in file order.
constexpr std::array kScannerKeys{
    B("ScanResume", &Opt::ScanResume),
    B("ScanResume_ErrorFix", &Opt::ScanResume_ErrorFix),
    B("ScanRefresh", &Opt::ScanRefresh),
    S("ScannerEngine", KeyKind::Engine),
    T("ProxyAddress", &Opt::ProxyAddress, &Rec::ProxyAddress),
    N("ProxyPort", &Opt::ProxyPort, &Rec::ProxyPort, 0, 65535),
    T("ProxyUser", &Opt::ProxyUser, &Rec::ProxyUser),
    T("ProxyPass", &Opt::ProxyPass, &Rec::ProxyPass, KeyKind::Password),
    B("MaxConnectionsLim", &Opt::MaxConnectionsLim),
    N("MaxConnections", &Opt::MaxConnections, &Rec::MaxConnections, 0, 100, KeyKind::MaxConnections),
    N("CrawlDelayConnect", &Opt::CrawlDelayConnect, &Rec::CrawlDelayConnect, 0, 100000),
    N("TimeOutConnect", &Opt::TimeOutConnect, &Rec::TimeOutConnect, 500, 600000),
    N("TimeOutRead", &Opt::TimeOutRead, &Rec::TimeOutRead, 500, 600000),
    N("ConnectTryWait", &Opt::ConnectTryWait, &Rec::ConnectTryWait, 50, 600000),
    N("ConnectTryCount", &Opt::ConnectTryCount, &Rec::ConnectTryCount, 1, 10),
    N("MaxResponseSizePages", &Opt::MaxResponseSizePages, &Rec::MaxResponseSizePages, 0, 2047),
    N("MaxResponseSizeFiles", &Opt::MaxResponseSizeFiles, &Rec::MaxResponseSizeFiles, 0, 2047),
    N("TimeOutTransfer", &Opt::TimeOutTransfer, &Rec::TimeOutTransfer, 0, 86400000),
    N("MaxAddresses", &Opt::MaxAddresses, &Rec::MaxAddresses, 0, 1000000000),
    B("ConnectUseGetNoHead", &Opt::ConnectUseGetNoHead, &Rec::ConnectUseGetNoHead),
    B("ConnectUsePersistent", &Opt::ConnectUsePersistent, &Rec::ConnectUsePersistent),
    T("RequestHeaderAcceptLanguage", &Opt::RequestHeaderAcceptLanguage, &Rec::RequestHeaderAcceptLanguage),
    B("CollectWebsiteDataExAllRefs", &Opt::CollectWebsiteDataExAllRefs, &Rec::CollectWebsiteDataExAllRefs),
    B("CollectWebsiteDataExAllCats", &Opt::CollectWebsiteDataExAllCats, &Rec::CollectWebsiteDataExAllCats),
    B("CaseSensitivePaths", &Opt::CaseSensitivePaths, &Rec::CaseSensitivePaths),
    B("CrawlErrorPaths", &Opt::CrawlErrorPaths, &Rec::CrawlErrorPaths),
    B("VerifyExternalLinks", &Opt::VerifyExternalLinks, &Rec::VerifyExternalLinks),
    B("AllowRedirects", &Opt::AllowRedirects, &Rec::AllowRedirects),
    B("AllowCookies", &Opt::AllowCookies, &Rec::AllowCookies),
    B("AllowGZipDeflate", &Opt::AllowGZipDeflate, &Rec::AllowGZipDeflate),
    B("CreateScanLogFile", &Opt::CreateScanLogFile),
    B("StorePagesMemory", &Opt::StorePagesMemory),
    B("StoreContentTitles", &Opt::StoreContentTitles, &Rec::StoreContentTitles),
    B("StoreContentDescs", &Opt::StoreContentDescs, &Rec::StoreContentDescs),
    B("StoreContentKeys", &Opt::StoreContentKeys, &Rec::StoreContentKeys),
    N("ServiceW3CValidateHTML", &Opt::ServiceW3CValidateHTML, 0, 4),
    N("ServiceW3CValidateCSS", &Opt::ServiceW3CValidateCSS, 0, 4),
    B("WebsiteValidationEnable", &Opt::WebsiteValidationEnable, &Rec::WebsiteValidationEnable),
    B("SearchLinksAllTags", &Opt::SearchLinksAllTags, &Rec::SearchLinksAllTags),
    B("SearchLinksFormTags", &Opt::SearchLinksFormTags, &Rec::SearchLinksFormTags),
    B("SearchLinksEvenNoRefs", &Opt::SearchLinksEvenNoRefs, &Rec::SearchLinksEvenNoRefs),
    B("FixURLsWithDefPortDefined", &Opt::FixURLsWithDefPortDefined, &Rec::FixURLsWithDefPortDefined),
    B("FixURLsWithIncorrectWWW", &Opt::FixURLsWithIncorrectWWW, &Rec::FixURLsWithIncorrectWWW),
    B("FixURLsWithIncorrectProtocol", &Opt::FixURLsWithIncorrectProtocol, &Rec::FixURLsWithIncorrectProtocol),
    B("FixURLsWithIncorrectRoot", &Opt::FixURLsWithIncorrectRoot, &Rec::FixURLsWithIncorrectRoot),
    B("FixURLsEnsureUrlEncodingPath", &Opt::FixURLsEnsureUrlEncodingPath, &Rec::FixURLsEnsureUrlEncodingPath),
    B("FixURLsEnsureUrlEncodingQuery", &Opt::FixURLsEnsureUrlEncodingQuery, &Rec::FixURLsEnsureUrlEncodingQuery),
    B("SearchLinksJavascript", &Opt::SearchLinksJavascript, &Rec::SearchLinksJavascript),
    B("SearchLinksJavascriptEx", &Opt::SearchLinksJavascriptEx, &Rec::SearchLinksJavascriptEx),
    B("SearchLinksFlashSWF", &Opt::SearchLinksFlashSWF, &Rec::SearchLinksFlashSWF),
    B("ApplyFiltersWebmasterOutput", &Opt::ApplyFiltersWebmasterOutput, &Rec::ApplyFiltersWebmasterOutput),
    B("RobotsFileHitTest", &Opt::RobotsFileHitTest, &Rec::RobotsFileHitTest),
    B("RobotsFileObey", &Opt::RobotsFileObey, &Rec::RobotsFileObey),
    B("RobotsFileObey_CrawlDelay", &Opt::RobotsFileObey_CrawlDelay, &Rec::RobotsFileObey_CrawlDelay),
    B("RobotsMetaObeyNoIndex", &Opt::RobotsMetaObeyNoIndex, &Rec::RobotsMetaObeyNoIndex),
    B("RobotsMetaObeyNoFollow", &Opt::RobotsMetaObeyNoFollow, &Rec::RobotsMetaObeyNoFollow),
    B("RobotsAObeyNoFollow", &Opt::RobotsAObeyNoFollow, &Rec::RobotsAObeyNoFollow),
    B("RobotsLinkObeyCanonical", &Opt::RobotsLinkObeyCanonical, &Rec::RobotsLinkObeyCanonical),
    B("ReadSitemaps", &Opt::ReadSitemaps, &Rec::ReadSitemaps, KeyKind::AddedFlag),
    B("CrawlerConsiderIFrameAlsoAsLink", &Opt::CrawlerConsiderIFrameAlsoAsLink, &Rec::CrawlerConsiderIFrameAlsoAsLink),
    B("IgnoreDynamicCircular", &Opt::IgnoreDynamicCircular, &Rec::IgnoreDynamicCircular),
    N("IgnorePathsCharsCount", &Opt::IgnorePathsCharsCount, &Rec::IgnorePathsCharsCount, 0, 2048),
    B("CutoutLinksPageGetParamsPartInternal", &Opt::CutoutLinksPageGetParamsPartInternal,
      &Rec::CutoutLinksPageGetParamsPartInternal),
    B("CutoutLinksPageRelativePartInternal", &Opt::CutoutLinksPageRelativePartInternal,
      &Rec::CutoutLinksPageRelativePartInternal),
    B("CutoutLinksPageRelativePartExternal", &Opt::CutoutLinksPageRelativePartExternal,
      &Rec::CutoutLinksPageRelativePartExternal),
    B("CorrectLinksBackSlashInternal", &Opt::CorrectLinksBackSlashInternal, &Rec::CorrectLinksBackSlashInternal),
    B("CorrectLinksMultiSlashInternal", &Opt::CorrectLinksMultiSlashInternal, &Rec::CorrectLinksMultiSlashInternal),
    B("CutoutLinksPageSessionVarsPartInternal", &Opt::CutoutLinksPageSessionVarsPartInternal,
      &Rec::CutoutLinksPageSessionVarsPartInternal),
    B("DirIndexFileNamesIsDup", &Opt::DirIndexFileNamesIsDup, &Rec::DirIndexFileNamesIsDup),
    T("RootPath", &Opt::RootPath),
    T("SaveFilesPath", &Opt::SaveFilesPath, &Rec::SaveFilesPath),
    T("ExternalFlashTool", &Opt::ExternalFlashTool, &Rec::ExternalFlashTool),
    B("ExternalSSLToolEnabled", &Opt::ExternalSSLToolEnabled),
    B("ExternalSSLToolLegal", &Opt::ExternalSSLToolLegal),
    B("AllowInvalidCertificates", &Opt::AllowInvalidCertificates, &Rec::AllowInvalidCertificates),
    N("ScanDepthLevelPaths", &Opt::ScanDepthLevelPaths, &Rec::ScanDepthLevelPaths, -1, 999),
    B("ScanPathExtsCase", &Opt::ScanPathExtsCase, &Rec::ScanPathExtsCase),
    N("ListDepthLevelPaths", &Opt::ListDepthLevelPaths, &Rec::ListDepthLevelPaths, -1, 999),
    B("ListPathExtsCase", &Opt::ListPathExtsCase, &Rec::ListPathExtsCase),
    T("UserAgentID", &Opt::UserAgentID, &Rec::UserAgentID, KeyKind::UserAgent),
    T("LoginPath", &Opt::LoginPath, &Rec::LoginPath, KeyKind::LoginText),
    T("LoginFieldsValues", &Opt::LoginFieldsValues, &Rec::LoginFieldsValues, KeyKind::LoginText),
    T("Username", &Opt::Username, &Rec::Username, KeyKind::LoginText),
    B("LoginBasicAuthHeaders", &Opt::LoginBasicAuthHeaders, &Rec::LoginBasicAuthHeaders, KeyKind::LoginFlag),
    T("Password", &Opt::Password, &Rec::Password, KeyKind::Password),
    B("SpellCheckEnable", &Opt::SpellCheckEnable),
    T("SaveFilesDefaultName", &Opt::SaveFilesDefaultName, &Rec::SaveFilesDefaultName),
    S("SaveFilesLinkConversion", KeyKind::LinkConversion),
    B("SaveFilesLinkExtConversionHtml", &Opt::SaveFilesLinkExtConversionHtml),
    B("SaveFilesRemoveGone", &Opt::SaveFilesRemoveGone, &Rec::RemoveGoneFiles),
    B("RenderScripts", &Opt::RenderScripts, &Rec::RenderScripts),
};

// The third field keeps the current list when the file has no first value; only the hosts list of
// section "Data.Keywords.ToolGoogleHosts" sets it. The fourth field is the fetcher-record member,
// where one exists.
constexpr std::array kListSections{
    ListSection{"Scanner.CutoutLinksPageSessionVarsPartInternalVars", &Opt::CutoutLinksPageSessionVarsPartInternalVars,
                false, &Rec::CutoutLinksPageSessionVarsPartInternalVars},
    ListSection{"Scanner.DirIndexFileNames", &Opt::DirIndexFileNames, false, &Rec::DirIndexFileNames},
    ListSection{"Scanner.RootAliases", &Opt::RootAliases, false},
    ListSection{"Scanner.StartPaths", &Opt::StartPaths, false},
    ListSection{"Scanner.AllowPaths", &Opt::AllowPaths, false, &Rec::AllowPaths},
    ListSection{"Scanner.IgnorePaths", &Opt::IgnorePaths, false},
    ListSection{"Scanner.ScanPathMimes", &Opt::ScanPathMimes, false},
    ListSection{"Scanner.ScanPathExts", &Opt::ScanPathExts, false},
    ListSection{"Scanner.OutputPaths", &Opt::OutputPaths, false, &Rec::OutputPaths},
    ListSection{"Scanner.ListPathFilters", &Opt::ListPathFilters, false},
    ListSection{"Scanner.ListPathMimes", &Opt::ListPathMimes, false},
    ListSection{"Scanner.ListPathExts", &Opt::ListPathExts, false},
    ListSection{"Scanner.UserAgentIDs", &Opt::UserAgentIDs, false},
    ListSection{"Scanner.CustomRequestHeaders", &Opt::CustomRequestHeaders, false},
    ListSection{"Scanner.SearchContent", &Opt::SearchContent, false},
    ListSection{"Scanner.SpellCheckDicts", &Opt::SpellCheckDicts, false},
    ListSection{"Data.Keywords.ToolGoogleHosts", &Opt::ToolGoogleHosts, true},
};

// Writes one key into "Scanner" by its kind. Every kind has a case, so each table entry produces
// exactly one value.
void WriteScannerKey(const ScannerKey& key, const Opt& options, const TProjectPasswordKeys& keys, IniFile& ini) {
  switch (key.Kind) {
    case KeyKind::Flag:
    case KeyKind::LoginFlag:
    case KeyKind::AddedFlag:
      ini.WriteBool(kScanner, key.Key, options.*key.Flag);
      return;
    case KeyKind::Number:
    case KeyKind::MaxConnections:
      ini.WriteInteger(kScanner, key.Key, options.*key.Number);
      return;
    case KeyKind::Text:
    case KeyKind::LoginText:
    case KeyKind::UserAgent:
      ini.WriteString(kScanner, key.Key, options.*key.Text);
      return;
    case KeyKind::Password:
      // The encoding takes the group key and the file name, and reading passes the same pair. A
      // password is therefore tied to the name of the file it was written into.
      ini.WriteString(kScanner, key.Key, EncodeProjectPassword(options.*key.Text, keys.Group, keys.FileName));
      return;
    case KeyKind::Engine:
      // Enums are stored as text, which the read side turns back with ScannerEngineFromText and
      // LinkConversionFromText.
      ini.WriteString(kScanner, key.Key, ScannerEngineText(options.ScannerEngine));
      return;
    case KeyKind::LinkConversion:
      ini.WriteString(kScanner, key.Key, LinkConversionText(options.SaveFilesLinkConversion));
      return;
  }
}

// Read as 64-bit and clamped before narrowing, so out-of-range or oversized values land on a
// bound. For ProxyPort, 70000 reads as 65535 and -5 reads as 0. A missing key gives `current`,
// which is clamped too.
int32_t ReadNumber(const IniFile& ini, std::string_view key, int32_t current, int32_t min, int32_t max) {
  const int64_t value = ini.ReadInteger(kScanner, key, current);
  return static_cast<int32_t>(std::clamp<int64_t>(value, min, max));
}

void ReadScannerKey(const ScannerKey& key, const IniFile& ini, const TProjectPasswordKeys& keys, Opt& options) {
  switch (key.Kind) {
    case KeyKind::Flag:
      // A missing plain flag keeps the current value, such as the new-project default.
      options.*key.Flag = ini.ReadBool(kScanner, key.Key, options.*key.Flag);
      return;
    case KeyKind::LoginFlag:
    case KeyKind::AddedFlag:
      // Login and added flags read false when missing, whatever the default. A file without
      // "ReadSitemaps" therefore turns sitemap reading off.
      options.*key.Flag = ini.ReadBool(kScanner, key.Key, false);
      return;
    case KeyKind::Number:
      options.*key.Number = ReadNumber(ini, key.Key, options.*key.Number, key.Min, key.Max);
      return;
    case KeyKind::MaxConnections:
      // The slider's range follows MaxConnectionsLim, read before this key.
      options.ClampMaxConnections();
      options.MaxConnections = ReadNumber(ini, key.Key, options.MaxConnections, key.Min, key.Max);
      options.ClampMaxConnections();
      return;
    case KeyKind::Text:
      options.*key.Text = ini.ReadString(kScanner, key.Key, options.*key.Text);
      return;
    case KeyKind::LoginText:
      // Login texts are emptied when missing, so a file without a login never inherits the
      // default's.
      options.*key.Text = ini.ReadString(kScanner, key.Key, "");
      return;
    case KeyKind::UserAgent:
      // The fallback is the first alternative text of UserAgentIDs, already read in the list pass,
      // or the built-in text when that list is empty.
      options.UserAgentID = ini.ReadString(
          kScanner, key.Key, options.UserAgentIDs.empty() ? DefaultUserAgentText() : options.UserAgentIDs.front());
      return;
    case KeyKind::Password:
      // A missing value, or one starting with the keyring reference prefix, leaves the field as it
      // is; keyring references are filled afterwards by the caller through the secret store.
      if (std::optional<std::string> stored = ini.FindValue(kScanner, key.Key);
          stored && !stored->starts_with(kSecretReferencePrefix)) {
        options.*key.Text = DecodeProjectPassword(*stored, keys.Group, keys.FileName);
      }
      return;
    case KeyKind::Engine:
      // Unknown text keeps the current engine; a missing key reads as "auto".
      if (auto engine = ScannerEngineFromText(ini.ReadString(kScanner, key.Key, "auto"))) {
        options.ScannerEngine = *engine;
      }
      return;
    case KeyKind::LinkConversion:
      // Unknown text keeps the current conversion; a missing key reads as "disk".
      if (auto conversion = LinkConversionFromText(ini.ReadString(kScanner, key.Key, "disk"))) {
        options.SaveFilesLinkConversion = *conversion;
      }
      return;
  }
}

}  // namespace

// The tables are namespace-scope constants, so the returned spans stay valid for the whole run.
std::span<const TProjectScannerKey> ProjectScannerKeys() {
  return kScannerKeys;
}
std::span<const TProjectListSection> ProjectListSections() {
  return kListSections;
}

// Writes "Misc" first, then the scanner keys in table order, the list sections, and last the
// user-agent override in "Data". The same crypt version goes under both crypt keys.
void WriteProjectIni(const TProjectOptions& options, const TProjectPasswordKeys& keys, IniFile& ini) {
  ini.WriteDateTime(kMisc, "ProjectCreated", options.Created);
  ini.WriteDateTime(kMisc, "ProjectModified", options.Modified);
  ini.WriteString(kMisc, "SavedWithVersion", options.SavedWithVersion);
  ini.WriteString(kMisc, "CryptPasswords", kProjectCryptVersion);
  ini.WriteString(kMisc, "CryptDataXML", kProjectCryptVersion);
  for (const ScannerKey& key : kScannerKeys) WriteScannerKey(key, options, keys, ini);
  for (const ListSection& list : kListSections) ini.WriteList(list.Section, options.*list.List);
  ini.WriteString(kData, "OverrideUserAgent", options.OverrideUserAgent);
}

// Missing keys keep the values already in `options`, apart from the kinds that fall back to false
// or "". The times are read with the current ones as fallback.
void ReadProjectIni(const IniFile& ini, const TProjectPasswordKeys& keys, TProjectOptions& options) {
  options.SavedWithVersion = ini.ReadString(kMisc, "SavedWithVersion", options.SavedWithVersion);
  options.Created = ini.ReadDateTime(kMisc, "ProjectCreated", options.Created);
  options.Modified = ini.ReadDateTime(kMisc, "ProjectModified", options.Modified);
  // Lists first: the user-agent key falls back to the first alternative text.
  for (const ListSection& list : kListSections) {
    // A keep-when-missing list with no value named "1" keeps its current entries; every other list
    // is replaced, and becomes empty when its section is absent.
    if (list.KeepWhenMissing && !ini.ValueExists(list.Section, "1")) continue;
    options.*list.List = ini.ReadList(list.Section);
  }
  for (const ScannerKey& key : kScannerKeys) ReadScannerKey(key, ini, keys, options);
  options.OverrideUserAgent = ini.ReadString(kData, "OverrideUserAgent", options.OverrideUserAgent);
}

// One recognised section is enough: "Misc", "Scanner", "Data" or any name beginning "Data.",
// compared case-sensitively. A file with only an "[Other]" section gives false.
bool IsProjectIni(const IniFile& ini) {
  for (const std::string& name : ini.SectionNames()) {
    if (name == kMisc || name == kScanner || name == kData || name.starts_with("Data.")) return true;
  }
  return false;
}

}  // namespace velmora
