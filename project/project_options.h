#pragma once

// The open project as a plain value: every option of the project file with the defaults
// of a new project, the list options, and the file facts (path, data folder, version,
// times). The window shows and edits these values; the project file is written from
// them and read into them.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TkxProgramFolders;

// "Default path type and handler".
enum class TProjectScannerEngine : uint8_t {
  Disk,        // "disk"
  Http,        // "http": the built-in engine
  HttpSystem,  // "http_wininet": the system (libcurl) engine
  Auto,        // "auto"
};
std::string_view ScannerEngineText(TProjectScannerEngine engine);
// The engine a file value names, nullopt for any other text.
std::optional<TProjectScannerEngine> ScannerEngineFromText(std::string_view text);

// "Convert URL paths in downloaded content".
enum class TProjectLinkConversion : uint8_t {
  Disk,  // "disk": relative links for browsing offline
  Http,  // "http": relative links for upload to a web server
  None,  // "none"
};
std::string_view LinkConversionText(TProjectLinkConversion conversion);
std::optional<TProjectLinkConversion> LinkConversionFromText(std::string_view text);

// The user-agent text a new project sends: product, version, product page and bot name.
std::string DefaultUserAgentText();

// Where a new project's folder and file defaults point.
struct TProjectDefaultsContext {
  std::string ProgramFolder;        // the OpenSSL folder field; ends with "/"
  std::string ExternalToolsFolder;  // the tidy tool path; ends with "/"
  std::string TempFolder;           // `SaveFilesPath`; ends with "/"
  std::string DictWordsFolder;      // holds the default spelling dictionaries; ends with "/"

  static TProjectDefaultsContext FromFolders(const TkxProgramFolders& folders);
};

struct TProjectOptions {
  // The defaults of a new project that need no folders (SaveFilesPath, SpellCheckDicts
  // and the tool folders stay empty; the options that fill the crawl settings record
  // take its defaults), and the start values of the four options outside the reset:
  // MaxConnectionsLim 1, SaveFilesDefaultName, OverrideUserAgent and ToolGoogleHosts
  // empty.
  TProjectOptions();

  // The file facts of a new project: no path (and nothing derived from it), version
  // "2.3.9", created and modified `now`.
  void Reset(std::time_t now);
  // Sets the file path and the fields derived from it.
  void SetFilePath(const std::string& path);
  // Every option of the project file gets its new-project default and every list its
  // default items, except MaxConnectionsLim, SaveFilesDefaultName, OverrideUserAgent and
  // ToolGoogleHosts. Also sets the OpenSSL and tidy folders and clears the two storage
  // options that live outside the file.
  void ApplyNewProjectDefaults(const TProjectDefaultsContext& context);
  // Clamps MaxConnections into the range MaxConnectionsLim allows (1-31 or 0-100), as
  // the number field does when it is left.
  void ClampMaxConnections();

  // ---- File facts.
  std::string FilePath;     // empty for a project never saved
  std::string FileName;     // name part of FilePath, extension included
  std::string DisplayName;  // copy of FileName
  std::string DataPath;     // FilePath without its extension
  std::string DataFolder;   // DataPath + "/"
  std::string SavedWithVersion;
  std::time_t Created = 0;
  std::time_t Modified = 0;

  // ---- Section "Scanner", file order. An option that fills a field of the crawl
  // settings record has no initializer here: it takes that field's default.
  bool ScanResume = false;
  bool ScanResume_ErrorFix = false;
  bool ScanRefresh = false;
  TProjectScannerEngine ScannerEngine = TProjectScannerEngine::Auto;
  std::string ProxyAddress;
  int32_t ProxyPort;
  std::string ProxyUser;
  std::string ProxyPass;  // in the clear in memory; scrambled in the file
  bool MaxConnectionsLim = true;
  int32_t MaxConnections;
  int32_t CrawlDelayConnect;
  int32_t TimeOutConnect;
  int32_t TimeOutRead;
  int32_t ConnectTryWait;
  int32_t ConnectTryCount;
  // Added here, documented in README.md ("Project options for hostile sites").
  int32_t MaxResponseSizePages;  // MiB, 0 = none
  int32_t MaxResponseSizeFiles;  // MiB, 0 = none; a record holds 31-bit lengths
  int32_t TimeOutTransfer;       // ms for a whole transfer, 0 = none
  int32_t MaxAddresses;          // addresses a scan records, 0 = none
  bool ConnectUseGetNoHead;
  bool ConnectUsePersistent;
  std::string RequestHeaderAcceptLanguage;
  bool CollectWebsiteDataExAllRefs;
  bool CollectWebsiteDataExAllCats;
  bool CaseSensitivePaths;
  bool CrawlErrorPaths;
  bool VerifyExternalLinks;
  bool AllowRedirects;
  bool AllowCookies;
  bool AllowGZipDeflate;
  bool CreateScanLogFile = false;
  bool StorePagesMemory = false;
  bool StoreContentTitles;
  bool StoreContentDescs;
  bool StoreContentKeys;
  int32_t ServiceW3CValidateHTML = 0;
  int32_t ServiceW3CValidateCSS = 0;
  bool WebsiteValidationEnable;
  bool SearchLinksAllTags;
  bool SearchLinksFormTags;
  bool SearchLinksEvenNoRefs;
  bool FixURLsWithDefPortDefined;
  bool FixURLsWithIncorrectWWW;
  bool FixURLsWithIncorrectProtocol;
  bool FixURLsWithIncorrectRoot;
  bool FixURLsEnsureUrlEncodingPath;
  bool FixURLsEnsureUrlEncodingQuery;
  bool SearchLinksJavascript;
  bool SearchLinksJavascriptEx;
  bool SearchLinksFlashSWF;
  bool ApplyFiltersWebmasterOutput;
  bool RobotsFileHitTest;
  bool RobotsFileObey;
  bool RobotsFileObey_CrawlDelay;
  bool RobotsMetaObeyNoIndex;
  bool RobotsMetaObeyNoFollow;
  bool RobotsAObeyNoFollow;
  bool RobotsLinkObeyCanonical;
  // A new project reads the site's sitemaps; a project file without the key does not.
  bool ReadSitemaps;
  bool CrawlerConsiderIFrameAlsoAsLink;
  bool IgnoreDynamicCircular;
  int32_t IgnorePathsCharsCount;
  bool CutoutLinksPageGetParamsPartInternal;
  bool CutoutLinksPageRelativePartInternal;
  bool CutoutLinksPageRelativePartExternal;
  bool CorrectLinksBackSlashInternal;
  bool CorrectLinksMultiSlashInternal;
  bool CutoutLinksPageSessionVarsPartInternal;
  bool DirIndexFileNamesIsDup;
  std::string RootPath;
  std::string SaveFilesPath;
  std::string ExternalFlashTool;
  bool ExternalSSLToolEnabled = false;
  bool ExternalSSLToolLegal = false;
  // "Accept invalid TLS certificates (self-signed test sites)".
  bool AllowInvalidCertificates;
  int32_t ScanDepthLevelPaths;
  bool ScanPathExtsCase;
  int32_t ListDepthLevelPaths;
  bool ListPathExtsCase;
  std::string UserAgentID;
  std::string LoginPath;
  std::string LoginFieldsValues;
  std::string Username;
  bool LoginBasicAuthHeaders;
  std::string Password;  // in the clear in memory; scrambled in the file
  bool SpellCheckEnable = true;
  std::string SaveFilesDefaultName;
  TProjectLinkConversion SaveFilesLinkConversion = TProjectLinkConversion::Http;
  bool SaveFilesLinkExtConversionHtml = true;
  // A rescan removes from the copy the files of addresses gone from the site.
  bool SaveFilesRemoveGone;
  // Internal pages are also loaded in a headless browser, so that the addresses their
  // scripts make are found and copied too.
  bool RenderScripts;

  // ---- List sections ("Scanner.<name>", the last one "Data.Keywords.ToolGoogleHosts").
  std::vector<std::string> CutoutLinksPageSessionVarsPartInternalVars;
  std::vector<std::string> DirIndexFileNames;
  std::vector<std::string> RootAliases;
  std::vector<std::string> StartPaths;
  std::vector<std::string> AllowPaths;
  std::vector<std::string> IgnorePaths;
  std::vector<std::string> ScanPathMimes;
  std::vector<std::string> ScanPathExts;
  std::vector<std::string> OutputPaths;
  std::vector<std::string> ListPathFilters;
  std::vector<std::string> ListPathMimes;
  std::vector<std::string> ListPathExts;
  std::vector<std::string> UserAgentIDs;
  std::vector<std::string> CustomRequestHeaders;
  std::vector<std::string> SearchContent;
  std::vector<std::string> SpellCheckDicts;
  std::vector<std::string> ToolGoogleHosts;

  // ---- Section "Data".
  std::string OverrideUserAgent;

  // ---- Tool-page options outside the project file.
  std::string SSLToolPath;
  std::string TidyToolPath;
  bool StoreResponseHeadersText = false;
  bool StoreRefsCatOther = false;
};

// The 35 page extensions of the default analysis and output extension lists.
const std::vector<std::string>& ProjectPageExtensions();

}  // namespace velmora
