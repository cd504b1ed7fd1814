/*
 * Holds the fixed tables that say where each option appears: the pages in order, the scan panel,
 * and for each key its page, group and caption. All lookups search these tables by exact text.
 * OptionPlacementOrder gives a key's row position, which FindOptionPlacement turns into that row
 * or, for an unlisted key, a generated row on the Crawler options page. The option bindings ask
 * FindOptionPlacement for every key and list section, so a row here decides where that control
 * goes. Group names checked elsewhere are shared constants, so the rows and
 * OptionGroupAdvancedOnly compare the same text.
 */
#include "ui/option_layout.h"

#include <algorithm>
#include <array>

namespace velmora {
namespace {

using P = TOptionPage;

// The eleven pages in the order OptionPages hands them out. Each row ties a TOptionPage to an
// object name, a caption and a flag. The scan panel is kept out of this list, so code that walks
// the pages does not meet it.
constexpr std::array kPages{
    TOptionPageInfo{P::Paths, "tsScanPaths", "Paths", false},
    TOptionPageInfo{P::DataCollection, "tsDataCollection", "Data collection", true},
    TOptionPageInfo{P::CrawlerEngine, "tsCrawlerEngine", "Crawler engine", true},
    TOptionPageInfo{P::CrawlerOptions, "tsCrawlerOptions", "Crawler options", true},
    TOptionPageInfo{P::CrawlerIdentification, "tsCrawlerIdentification", "Crawler identification", true},
    TOptionPageInfo{P::AnalysisFilters, "tsAnalysisFilters", "Analysis filters", true},
    TOptionPageInfo{P::OutputFilters, "tsOutputFilters", "Output filters", true},
    TOptionPageInfo{P::WebmasterFilters, "tsWebmasterFilters", "Webmaster filters", true},
    TOptionPageInfo{P::DownloadOptions, "tsDownloadOptions", "Download options", false},
    TOptionPageInfo{P::ToolPaths, "tsToolPaths", "Tool paths", false},
    TOptionPageInfo{P::GeneralOptions, "tsGeneralOptions", "General options", true},
};

// The scan panel's row, with an empty caption. It sits outside kPages, so only OptionPageInfo
// reaches it, through its own check.
constexpr TOptionPageInfo kScanPanel{P::ScanPanel, "pnlScanResume", "", true};

// Used both in the placement rows and in OptionGroupAdvancedOnly, so the group's text cannot
// differ between the two.
constexpr std::string_view kGroupRootAliases = "Root path aliases";
// Same for the start path group; a row whose group text differed by one character would not count
// as advanced-only.
constexpr std::string_view kGroupStartPaths = "Beyond website root path, initiate scanning from paths";

// clang-format off
constexpr std::array kPlacements{
    TOptionPlacement{"ScanResume", P::ScanPanel, "", "Resume (full)"},
    TOptionPlacement{"ScanResume_ErrorFix", P::ScanPanel, "", "Resume (fix errors)"},
    TOptionPlacement{"ScanRefresh", P::ScanPanel, "", "Recrawl", true},

    TOptionPlacement{"RootPath", P::Paths, "Website root path", "Website domain address or root directory path"},
    TOptionPlacement{"ScannerEngine", P::Paths, "Website root path", "Default path type and handler"},
    TOptionPlacement{"Scanner.RootAliases", P::Paths, kGroupRootAliases, "Root path aliases"},
    TOptionPlacement{"Scanner.StartPaths", P::Paths, kGroupStartPaths, "Start scan paths"},

    TOptionPlacement{"CollectWebsiteDataExAllRefs", P::DataCollection, "Website data", "Store redirects, links from and to all pages, statistics etc. data"},
    TOptionPlacement{"CollectWebsiteDataExAllCats", P::DataCollection, "Website data", "Store found external links"},
    TOptionPlacement{"StoreRefsCatOther", P::DataCollection, "Website data", "Store non-HTTP references in \"external\" (e.g. \"ftp:\" and \"news:\")"},
    TOptionPlacement{"StoreResponseHeadersText", P::DataCollection, "Website data", "Store response headers text for all pages"},
    TOptionPlacement{"StorePagesMemory", P::DataCollection, "Page content", "Store content of all pages in memory (requires a lot of memory)"},
    TOptionPlacement{"StoreContentTitles", P::DataCollection, "Page content", "Store titles for all pages"},
    TOptionPlacement{"StoreContentDescs", P::DataCollection, "Page content", "Store \"meta\" description for all pages"},
    TOptionPlacement{"StoreContentKeys", P::DataCollection, "Page content", "Store \"keywords\" description for all pages"},
    TOptionPlacement{"CreateScanLogFile", P::DataCollection, "Page content", "Create log file of website scans (slows website crawl drastically)"},
    TOptionPlacement{"WebsiteValidationEnable", P::DataCollection, "Validation", "Enable HTML/CSS validation"},
    TOptionPlacement{"ServiceW3CValidateHTML", P::DataCollection, "Validation", "Simultaneous connections for online HTML validation"},
    TOptionPlacement{"ServiceW3CValidateCSS", P::DataCollection, "Validation", "Simultaneous connections for online CSS validation"},
    TOptionPlacement{"SpellCheckEnable", P::DataCollection, "Spell checking", "Enable spell checking"},
    TOptionPlacement{"Scanner.SpellCheckDicts", P::DataCollection, "Spell checking", "Dictionaries"},
    TOptionPlacement{"Scanner.SearchContent", P::DataCollection, "Search content", "Content searches (name-id=regular expression)", true},

    TOptionPlacement{"MaxConnectionsLim", P::CrawlerEngine, "Connections", "Keep max simultaneous connections within the recommended range"},
    TOptionPlacement{"MaxConnections", P::CrawlerEngine, "Connections", "Max simultaneous connections"},
    TOptionPlacement{"CrawlDelayConnect", P::CrawlerEngine, "Connections", "Number of 1/1000 \"crawl-delay\" between active connections"},
    TOptionPlacement{"TimeOutConnect", P::CrawlerEngine, "Connections", "Number of 1/1000 seconds to wait before \"connect\" times out"},
    TOptionPlacement{"TimeOutRead", P::CrawlerEngine, "Connections", "Number of 1/1000 seconds to wait before \"read\" times out"},
    TOptionPlacement{"ConnectTryWait", P::CrawlerEngine, "Connections", "Number of 1/1000 seconds between failed and new connection attempts"},
    TOptionPlacement{"ConnectTryCount", P::CrawlerEngine, "Connections", "Number of connection attempts to a resource before giving up"},
    TOptionPlacement{"TimeOutTransfer", P::CrawlerEngine, "Connections", "Number of 1/1000 seconds a whole transfer may take (0 = no limit)"},
    TOptionPlacement{"MaxResponseSizePages", P::CrawlerEngine, "Connections", "Max MiB of a page response (0 = no limit)"},
    TOptionPlacement{"MaxResponseSizeFiles", P::CrawlerEngine, "Connections", "Max MiB of another file's response (0 = no limit)"},
    TOptionPlacement{"ConnectUseGetNoHead", P::CrawlerEngine, "HTTP", "Default to GET for page requests (instead of HEAD followed by GET)"},
    TOptionPlacement{"ConnectUsePersistent", P::CrawlerEngine, "HTTP", "Default to persistent connections"},
    TOptionPlacement{"AllowRedirects", P::CrawlerEngine, "HTTP", "Allow redirects"},
    TOptionPlacement{"AllowCookies", P::CrawlerEngine, "HTTP", "Allow cookies"},
    TOptionPlacement{"AllowGZipDeflate", P::CrawlerEngine, "HTTP", "Allow GZip/deflate for data transfers"},
    TOptionPlacement{"AllowInvalidCertificates", P::CrawlerEngine, "HTTP", "Accept invalid TLS certificates (self-signed test sites)"},
    TOptionPlacement{"ProxyAddress", P::CrawlerEngine, "Proxy", "DNS name / IP address"},
    TOptionPlacement{"ProxyPort", P::CrawlerEngine, "Proxy", "Port"},
    TOptionPlacement{"ProxyUser", P::CrawlerEngine, "Proxy", "Username"},
    TOptionPlacement{"ProxyPass", P::CrawlerEngine, "Proxy", "Password"},

    TOptionPlacement{"CaseSensitivePaths", P::CrawlerOptions, "Crawling", "Consider internal file paths case sensitive"},
    TOptionPlacement{"CrawlErrorPaths", P::CrawlerOptions, "Crawling", "Crawl error pages (e.g. response code 404)"},
    TOptionPlacement{"VerifyExternalLinks", P::CrawlerOptions, "Crawling", "Verify external links exist"},
    TOptionPlacement{"CrawlerConsiderIFrameAlsoAsLink", P::CrawlerOptions, "Crawling", "Consider <iframe> tags for links"},
    TOptionPlacement{"IgnoreDynamicCircular", P::CrawlerOptions, "Crawling", "Ignore \"dynamic circular\" generated internal links"},
    TOptionPlacement{"IgnorePathsCharsCount", P::CrawlerOptions, "Crawling", "Max characters in internal links (0 = no limit)"},
    TOptionPlacement{"MaxAddresses", P::CrawlerOptions, "Crawling", "Max addresses recorded in a scan (0 = no limit)"},
    TOptionPlacement{"SearchLinksAllTags", P::CrawlerOptions, "Link search", "Search all link tag types"},
    TOptionPlacement{"SearchLinksFormTags", P::CrawlerOptions, "Link search", "Search all <form> and related tags"},
    TOptionPlacement{"SearchLinksEvenNoRefs", P::CrawlerOptions, "Link search", "Always scan directories that contain linked URLs"},
    TOptionPlacement{"SearchLinksJavascript", P::CrawlerOptions, "Link search", "Try search for links in Javascript and CSS (simple)"},
    TOptionPlacement{"SearchLinksJavascriptEx", P::CrawlerOptions, "Link search", "Try search for links in Javascript (extended)"},
    TOptionPlacement{"SearchLinksFlashSWF", P::CrawlerOptions, "Link search", "Try search for links in Flash (see \"General options\" - \"Tool paths\")"},
    TOptionPlacement{"FixURLsWithDefPortDefined", P::CrawlerOptions, "Fix internal URLs", "Fix \"internal\" URLs with default port number explicitly defined"},
    TOptionPlacement{"FixURLsWithIncorrectWWW", P::CrawlerOptions, "Fix internal URLs", "Fix \"internal\" URLs with \"www.\" incorrect compared to website root"},
    TOptionPlacement{"FixURLsWithIncorrectProtocol", P::CrawlerOptions, "Fix internal URLs", "Fix \"internal\" URLs with protocol incorrect compared to website root"},
    TOptionPlacement{"FixURLsWithIncorrectRoot", P::CrawlerOptions, "Fix internal URLs", "Fix \"internal\" URLs if website root URL redirects to different address"},
    TOptionPlacement{"FixURLsEnsureUrlEncodingPath", P::CrawlerOptions, "Fix internal URLs", "Ensure URL \"path\" component is percentage encoded"},
    TOptionPlacement{"FixURLsEnsureUrlEncodingQuery", P::CrawlerOptions, "Fix internal URLs", "Ensure URL \"query\" component is percentage encoded"},
    TOptionPlacement{"CutoutLinksPageGetParamsPartInternal", P::CrawlerOptions, "Link cleaning", "Cutout \"?\" (GET parameters) in internal links"},
    TOptionPlacement{"CutoutLinksPageRelativePartInternal", P::CrawlerOptions, "Link cleaning", "Cutout \"#\" (address within page) in internal links"},
    TOptionPlacement{"CutoutLinksPageRelativePartExternal", P::CrawlerOptions, "Link cleaning", "Cutout \"#\" (address within page) in external links"},
    TOptionPlacement{"CorrectLinksBackSlashInternal", P::CrawlerOptions, "Link cleaning", "Correct \"\\\" when used instead of \"/\" in internal links (only applied in HTTP scan mode)"},
    TOptionPlacement{"CorrectLinksMultiSlashInternal", P::CrawlerOptions, "Link cleaning", "Correct \"//\" when used instead of \"/\" in internal links"},
    TOptionPlacement{"CutoutLinksPageSessionVarsPartInternal", P::CrawlerOptions, "Link cleaning", "Cutout session variables in internal links"},
    TOptionPlacement{"Scanner.CutoutLinksPageSessionVarsPartInternalVars", P::CrawlerOptions, "Link cleaning", "Session variable names"},
    TOptionPlacement{"DirIndexFileNamesIsDup", P::CrawlerOptions, "Directory index file names", "Consider non-redirected index file name URLs as \"duplicates\""},
    TOptionPlacement{"Scanner.DirIndexFileNames", P::CrawlerOptions, "Directory index file names", "Directory index file names"},

    TOptionPlacement{"UserAgentID", P::CrawlerIdentification, "Identification", "User agent ID"},
    TOptionPlacement{"Scanner.UserAgentIDs", P::CrawlerIdentification, "Identification", "For rare situations where a random user agent ids should be used."},
    TOptionPlacement{"RequestHeaderAcceptLanguage", P::CrawlerIdentification, "Identification", "Accept-Language request header to send (if left empty, none is sent)"},
    TOptionPlacement{"Scanner.CustomRequestHeaders", P::CrawlerIdentification, "Identification", "Custom request headers (\"key: value\")"},
    TOptionPlacement{"LoginPath", P::CrawlerIdentification, "Login", "Login path (post form)"},
    TOptionPlacement{"LoginFieldsValues", P::CrawlerIdentification, "Login", "Login parameters such as \"user\" and \"password\" to send (post form)"},
    TOptionPlacement{"Username", P::CrawlerIdentification, "Login", "User (basic authentication)"},
    TOptionPlacement{"Password", P::CrawlerIdentification, "Login", "Password (basic authentication)"},
    TOptionPlacement{"LoginBasicAuthHeaders", P::CrawlerIdentification, "Login", "Send HTTP headers on each request (basic authentication)"},

    TOptionPlacement{"ScanDepthLevelPaths", P::AnalysisFilters, "Limits", "Depth level limit (-1 = no limit, 0 = root directory)"},
    TOptionPlacement{"ScanPathExtsCase", P::AnalysisFilters, "Limits", "Compare filters case sensitive"},
    TOptionPlacement{"Scanner.AllowPaths", P::AnalysisFilters, "Limit analysis to paths", "Relative paths"},
    TOptionPlacement{"Scanner.IgnorePaths", P::AnalysisFilters, "Exclude from analysis", "Filters (text, :path/, :path/*, ::regex)"},
    TOptionPlacement{"Scanner.ScanPathMimes", P::AnalysisFilters, "Limit analysis to content types", "Content types"},
    TOptionPlacement{"Scanner.ScanPathExts", P::AnalysisFilters, "Limit analysis to file extensions", "File extensions"},

    TOptionPlacement{"ListDepthLevelPaths", P::OutputFilters, "Limits", "Depth level limit (-1 = no limit, 0 = root directory)"},
    TOptionPlacement{"ListPathExtsCase", P::OutputFilters, "Limits", "Compare filters case sensitive"},
    TOptionPlacement{"Scanner.OutputPaths", P::OutputFilters, "Limit output to paths", "Relative paths"},
    TOptionPlacement{"Scanner.ListPathFilters", P::OutputFilters, "Exclude from output", "Filters (text, :path/, :path/*, ::regex)"},
    TOptionPlacement{"Scanner.ListPathMimes", P::OutputFilters, "Limit output to content types", "Content types"},
    TOptionPlacement{"Scanner.ListPathExts", P::OutputFilters, "Limit output to file extensions", "File extensions"},

    TOptionPlacement{"ApplyFiltersWebmasterOutput", P::WebmasterFilters, "Filters", "Apply \"webmaster\" and \"output\" filters after website scan stops"},
    TOptionPlacement{"RobotsFileHitTest", P::WebmasterFilters, "Robots", "Download \"robots.txt\""},
    TOptionPlacement{"RobotsFileObey", P::WebmasterFilters, "Robots", "Obey \"robots.txt\" file \"disallow\" directive"},
    TOptionPlacement{"RobotsFileObey_CrawlDelay", P::WebmasterFilters, "Robots", "Obey \"robots.txt\" file \"crawl-delay\" directive"},
    TOptionPlacement{"RobotsMetaObeyNoIndex", P::WebmasterFilters, "Robots", "Obey \"meta\" tag \"robots\" noindex"},
    TOptionPlacement{"RobotsMetaObeyNoFollow", P::WebmasterFilters, "Robots", "Obey \"meta\" tag \"robots\" nofollow"},
    TOptionPlacement{"RobotsAObeyNoFollow", P::WebmasterFilters, "Robots", "Obey \"a\" tag \"rel\" nofollow"},
    TOptionPlacement{"RobotsLinkObeyCanonical", P::WebmasterFilters, "Robots", "Obey \"link\" tag \"rel\" canonical"},
    TOptionPlacement{"ReadSitemaps", P::WebmasterFilters, "Robots",
                     "Start from the pages of the sitemaps \"robots.txt\" names (else \"/sitemap.xml\")"},

    TOptionPlacement{"SaveFilesPath", P::DownloadOptions, "Save files", "Save files crawled to disk directory path"},
    TOptionPlacement{"SaveFilesDefaultName", P::DownloadOptions, "Save files", "Default storage file name"},
    TOptionPlacement{"SaveFilesLinkConversion", P::DownloadOptions, "Save files", "Convert URL paths in downloaded content"},
    TOptionPlacement{"SaveFilesLinkExtConversionHtml", P::DownloadOptions, "Save files", "Add .html file extension to page content URLs (good for offline viewing)"},
    TOptionPlacement{"SaveFilesRemoveGone", P::DownloadOptions, "Save files", "Remove the saved files of addresses gone from the website when rescanning"},
    TOptionPlacement{"RenderScripts", P::DownloadOptions, "Pages made by scripts", "Render pages with scripts (a headless browser finds the links and files scripts make)"},

    TOptionPlacement{"ExternalFlashTool", P::ToolPaths, "Flash converter", "Path of the Flash-to-HTML converter program"},
    TOptionPlacement{"TidyToolPath", P::ToolPaths, "Tidy", "Path of the tidy tool"},
    TOptionPlacement{"SSLToolPath", P::ToolPaths, "OpenSSL", "OpenSSL folder"},
    TOptionPlacement{"ExternalSSLToolEnabled", P::ToolPaths, "OpenSSL", "Enable OpenSSL for built-in HTTP engine with \"https://\" URLs"},
    TOptionPlacement{"ExternalSSLToolLegal", P::ToolPaths, "OpenSSL", "Is OpenSSL cryptography (algorithms, patents, importing etc.) legal in your jurisdiction?"},

    TOptionPlacement{"OverrideUserAgent", P::GeneralOptions, "Website views", "User agent ID when views fetch a page (empty: default)"},
    TOptionPlacement{"Data.Keywords.ToolGoogleHosts", P::GeneralOptions, "Keyword tools", "Search engine hosts", true},
};
// clang-format on

}  // namespace

// The span views the static table, so it stays valid for the whole run. It covers the eleven pages
// and never the scan panel.
std::span<const TOptionPageInfo> OptionPages() {
  return kPages;
}

// Returns a reference into a static table, so callers may keep it.
const TOptionPageInfo& OptionPageInfo(TOptionPage page) {
  // ScanPanel is checked first because kPages does not hold it.
  if (page == P::ScanPanel) return kScanPanel;
  // Searches kPages by the enum; the first row with that page is returned.
  return *std::find_if(kPages.begin(), kPages.end(), [page](const TOptionPageInfo& info) { return info.Page == page; });
}

// Gives the position of the first row whose key equals `key` exactly, with case counting. When no
// row matches it gives kPlacements.size(), so unknown keys sort after all listed ones. Example:
// "ScanResume" gives 0, "RootPath" gives 3, and "rootpath" gives the size.
size_t OptionPlacementOrder(std::string_view key) {
  auto found = std::find_if(kPlacements.begin(), kPlacements.end(),
                            [key](const TOptionPlacement& placement) { return placement.Key == key; });
  // An end iterator minus begin is the size, which is how "not found" is expressed without a
  // separate flag.
  return static_cast<size_t>(found - kPlacements.begin());
}

TOptionPlacement FindOptionPlacement(std::string_view key) {
  // One search serves both as the membership test and as the row's position.
  const size_t order = OptionPlacementOrder(key);
  // An order below the size is a real row, returned as a copy.
  if (order < kPlacements.size()) return kPlacements[order];
  // A key with no row still gets a place: the Crawler options page, the group "More options", and
  // the key itself as caption. For example, an unlisted "NewKey" shows there captioned "NewKey".
  // The fifth field keeps its default, as in most listed rows.
  return TOptionPlacement{key, P::CrawlerOptions, "More options", key};
}

// True only for the root alias and start path groups, compared by text. Any other group, including
// the generated "More options", gives false.
bool OptionGroupAdvancedOnly(std::string_view group) {
  return group == kGroupRootAliases || group == kGroupStartPaths;
}

}  // namespace velmora
