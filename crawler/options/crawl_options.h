#pragma once

// The settings record of one crawl session. The main window fills one from the project;
// the session keeps the record as given and a working copy that it normalises once before
// the scan starts. Every crawl step reads the working copy and never writes it, except
// the robots.txt step (RobotsDisallowPaths, RobotsDisallowPatterns, CrawlDelayConnect)
// before the first request.
//
// The defaults are those of a new project: the project file's options take them, so a
// record made here (a bench, a test) runs as a user's first scan would.
//
// A plain value: copying it copies every text and every list, so a copy changed later
// never changes the original. The pointer fields are references to objects that someone
// else owns (the main window or the session); copies refer to the same objects.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TkxRequestSession;
class TkxUriContainerBox;
class TkxUriTree;
class TkxResponseFactsTable;
class TkxUriInfo;
class TkxUriInitLinkItem;
class TkxValidationGate;
class TkxCharsTable;
class TkxSharedStringsOptmizer_Core;
class TkxCookieStore;
class TkxCriticalSection;

// The default fetcher class of a scan. None stands for "no class given": addresses that
// are neither web addresses nor local paths then count as web addresses.
enum class TkxScannerEngine : uint8_t {
  None = 0,
  Disk = 1,        // local folders (file URLs, absolute paths)
  HttpSocket = 2,  // the built-in HTTP engine (project value "http")
  HttpSystem = 3,  // the system (libcurl) engine (project value "http_wininet")
};

inline bool IsWebEngine(TkxScannerEngine engine) {
  return engine == TkxScannerEngine::HttpSocket || engine == TkxScannerEngine::HttpSystem;
}

// Receives every exception that a crawl step catches. `sender` is the session or worker.
using TkxExceptionEvent = std::function<void(const void* sender, const std::exception& error)>;
// Writes one scan log entry; `record` and `item` may be null.
using TkxScanLogEvent =
    std::function<void(const TkxUriInfo* record, const TkxUriInitLinkItem* item, std::string_view text)>;

using TkxStringArray = std::vector<std::string>;

struct TkxWebSiteLinksFetcher_Options {
  TkxExceptionEvent OnException;
  TkxScanLogEvent OnScanLog;
  // The session the settings belong to, as a request sees it (stop, crawl delay); set
  // by the session itself.
  TkxRequestSession* Session = nullptr;

  bool ScanRefresh = false;
  bool ScanResume_ErrorFix = false;
  bool ScanResume = false;
  TkxUriContainerBox* PreviousData = nullptr;
  TkxUriTree* PreviousInternalTree = nullptr;
  TkxUriTree* PreviousExternalTree = nullptr;
  // What the previous scan learned of its answers (validators, body hashes, saved files);
  // the session copies it when it gets the record. Null or empty: every request is plain.
  const TkxResponseFactsTable* PreviousResponses = nullptr;
  // The folder where the bodies of pages whose saved files differ from them (converted
  // links) are kept for the next scan; empty: none are kept.
  std::string OriginalsPath;
  // Files of the previous copy whose addresses are gone from the site (404 or 410 now, or
  // no longer linked) are removed from the copy at the end of the scan.
  bool RemoveGoneFiles = false;
  // Internal pages that answered 200 with HTML are also loaded in a headless browser
  // (crawler/render), and the addresses their scripts asked for or made are followed like
  // the page's own; off, no browser is ever started. A render takes at most
  // RenderPageLimitMs; at most min(MaxConnections, 2) pages render at once.
  bool RenderScripts = false;
  int32_t RenderPageLimitMs = 10000;
  std::string RenderProgram = "chromium";

  TkxValidationGate* HtmlValidator = nullptr;
  TkxValidationGate* CssValidator = nullptr;
  TkxCharsTable* CharsTable = nullptr;
  TkxSharedStringsOptmizer_Core* StringsOptimizer = nullptr;

  std::string Username;
  std::string Password;
  std::string LoginPath;
  std::string LoginFieldsValues;  // name=value pairs joined by "&"
  bool LoginBasicAuthHeaders = false;

  int32_t CrawlDelayConnect = 0;  // ms between two request starts of the session; 0 = none
  int32_t TimeOutConnect = 10000;
  int32_t TimeOutRead = 15000;
  int32_t ConnectTryWait = 5000;
  int32_t ConnectTryCount = 3;  // at least 1
  // Bounds of one response, each 0 for none: the largest body in MiB of a page (text,
  // HTML, XML, scripts, JSON) and of any other file, inflated size included, and the
  // whole transfer in ms (TimeOutRead still bounds each wait for the next bytes).
  int32_t MaxResponseSizePages = 256;
  int32_t MaxResponseSizeFiles = 2047;
  int32_t TimeOutTransfer = 600000;
  // A body passes this many bytes in memory at most while it arrives; a larger one waits in a temporary file in
  // the save folder, moved into place, or, for a page, read back once complete (0: always memory).
  uint64_t BodyInMemoryBytes = 8 * 1024 * 1024;
  // The most addresses a scan records, internal and external together; 0: no limit.
  int32_t MaxAddresses = 0;
  bool ConnectUseGetNoHead = true;
  bool ConnectUsePersistent = true;
  std::string RequestHeaderAcceptLanguage = "en-us,en,*";
  TkxStringArray CustomRequestHeaders;  // "key: value"

  std::string ProductName;  // matched against robots.txt user-agent lines
  TkxStringArray UserAgentIDs;
  std::string UserAgentID;

  std::string PathDelimiter = "/";
  TkxScannerEngine ScannerEngine = TkxScannerEngine::None;

  std::string DefaultOutputPath;
  std::string SaveFilesPath;  // empty: files are not saved
  std::string SaveFilesDefaultName;
  std::string SaveFilesLinkConversion = "/";  // backslash offline, "/" upload, empty none
  std::string SaveFilesLinkExtConversionHtml = ".html";

  TkxStringArray RootAliases;  // the root address first
  TkxStringArray StartPaths;

  TkxStringArray ScanPathMimes;
  TkxStringArray ScanPathExts;
  bool ScanPathExtsCase = false;
  TkxStringArray ListPathMimes;
  TkxStringArray ListPathExts;
  bool ListPathExtsCase = false;
  int32_t ListDepthLevelPaths = -1;  // -1 = no limit
  TkxStringArray OutputPaths;
  TkxStringArray ListPathFiltersText;
  TkxStringArray ListPathFiltersPaths;
  TkxStringArray ListPathFiltersSubPaths;
  TkxStringArray ListPathFiltersRegex;
  int32_t ScanDepthLevelPaths = -1;  // -1 = no limit
  TkxStringArray AllowPaths;
  TkxStringArray IgnorePathsText;
  TkxStringArray IgnorePathsPaths;
  TkxStringArray IgnorePathsSubPaths;
  TkxStringArray IgnorePathsRegex;
  TkxStringArray RobotsDisallowPatterns;
  TkxStringArray RobotsDisallowPaths;

  bool CaseSensitivePaths = true;
  bool CrawlErrorPaths = false;
  bool VerifyExternalLinks = false;
  bool AllowRedirects = true;
  bool AllowCookies = true;
  bool AllowGZipDeflate = false;
  TkxCookieStore* CookieManager = nullptr;
  TkxCriticalSection* CookieLock = nullptr;
  int32_t MaxConnections = 7;  // 0: the calling thread does all work

  TkxStringArray ToolGoogleHosts;
  bool ToolGoogleEnablePageRank = false;

  bool StoreRefsCatOther = false;
  bool StoreResponseHeadersText = false;
  bool StoreContentTitles = false;
  bool StoreContentDescs = false;
  bool StoreContentKeys = false;
  bool ApplyFiltersWebmasterOutput = true;

  bool SearchLinksAllTags = true;
  bool SearchLinksFormTags = false;
  bool SearchLinksEvenNoRefs = false;
  bool FixURLsWithDefPortDefined = true;
  bool FixURLsWithIncorrectWWW = true;
  bool FixURLsWithIncorrectProtocol = true;
  bool FixURLsWithIncorrectRoot = true;
  bool FixURLsEnsureUrlEncodingPath = true;
  bool FixURLsEnsureUrlEncodingQuery = true;
  bool SearchLinksJavascript = true;
  bool SearchLinksJavascriptEx = true;
  bool SearchLinksFlashSWF = false;
  std::string ExternalFlashTool;

  bool WebsiteValidationEnable = false;
  std::string TidyToolPath;
  std::string SSLToolPath;  // the project's OpenSSL folder, kept for compatibility: HTTPS needs none here
  // Accept certificates that fail verification (self-signed test sites); off by default.
  bool AllowInvalidCertificates = false;

  bool RobotsFileHitTest = true;
  bool RobotsFileObey = false;
  bool RobotsFileObey_CrawlDelay = false;
  bool RobotsMetaObeyNoIndex = false;
  bool RobotsMetaObeyNoFollow = false;
  bool RobotsAObeyNoFollow = false;
  bool RobotsLinkObeyCanonical = false;
  // Read the sitemaps robots.txt names (else /sitemap.xml) and start from their pages.
  bool ReadSitemaps = true;
  bool CrawlerConsiderIFrameAlsoAsLink = true;

  bool IgnoreDynamicCircular = true;
  int32_t IgnorePathsCharsCount = 384;  // 0 = no limit
  bool CutoutLinksPageGetParamsPartInternal = false;
  bool CutoutLinksPageRelativePartInternal = true;
  bool CutoutLinksPageRelativePartExternal = true;
  bool CorrectLinksBackSlashInternal = true;
  bool CorrectLinksMultiSlashInternal = true;
  bool CutoutLinksPageSessionVarsPartInternal = true;
  TkxStringArray CutoutLinksPageSessionVarsPartInternalVars;

  bool DirIndexFileNamesIsDup = false;
  TkxStringArray DirIndexFileNames;
  bool CollectWebsiteDataExAllRefs = false;
  bool CollectWebsiteDataExAllCats = false;
  TkxStringArray SearchContentNames;
  TkxStringArray SearchContentPatterns;  // same length as SearchContentNames

  std::string ProxyAddress;
  int32_t ProxyPort = 8080;
  std::string ProxyUser;
  std::string ProxyPass;

  // True for a scan of a local folder (disk root).
  bool IsDiskRoot() const { return ScannerEngine == TkxScannerEngine::Disk; }
};

}  // namespace velmora
