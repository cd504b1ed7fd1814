/*
 * Turns the project options into the fetcher's option record before a scan. PrepareScanJob trims,
 * deduplicates and rewrites the options in place, asks the user through Asker where a choice is
 * needed, and copies the results into the record. It returns false when the root cannot be
 * scanned, the save folder is refused or the user cancels. The root passes through engine choice,
 * normalisation, SplitRoot and FinalRootAliases, while FillRecord copies the plain fields. Because
 * FillRecord reads record.ScannerEngine through IsDiskRoot, the engine must already be set when it
 * runs.
 */
#include "project/scan_preparation.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>

#include "crawler/fetch/http_url.h"
#include "crawler/scope/clean_link.h"
#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "project/save_folder_check.h"
#include "sitedata/uri_address.h"
#include "text/language_controller.h"

namespace velmora {
namespace {

// clang-format off
constexpr TkxlgMessage kLgMsgMeantScanPathDir{kLgFileProgram, "__MixedText__FrontMain", "MeantScanPathDir", "Root directory path \"{dynDirFilePathName}\" needs to end with a slash. Use entered path?\r\n\r\nClick \"Yes\" to add a trailing slash to the root directory path entered.\r\nClick \"No\" to have the path added as a \"start scan path\" and afterwards cutoff to nearest directory.", kLgStyleCurly};
// A message with an empty last field is shown exactly as fetched. Messages styled kLgStyleCurly
// carry {dyn...} placeholders, which Asker::Ask fills from variables set just before the call.
constexpr TkxlgMessage kLgMsgClearOldRootAlias{kLgFileProgram, "__MixedText__FrontMain", "ClearOldRootAlias", "It seems the \"root path\" chosen is not listed in the \"root path aliases\" list.\r\n\r\nRemove the old \"alias\" values?", ""};
constexpr TkxlgMessage kLgMsgCheckFlashURLs{kLgFileProgram, "__MixedText__FrontMain", "CheckFlashURLs", "You have enabled option:\r\n\"{dynOptionPath1}\"\r\n\r\nHowever, with this enabled, you also need to fill valid path into:\r\n\"{dynOptionPath2}\"\r\n\r\nDisable option:\r\n\"{dynOptionPath1}\"\r\n?", kLgStyleCurly};
constexpr TkxlgMessage kLgMsgExternalToolsCheckInfo{kLgFileProgram, "__MixedText__FrontMain", "ExternalToolsCheckInfo", "You have selected to use \"external tools\" during scan.\r\n\r\nPlease be aware that some of these may have policies and measures against non-manual usage.\r\nThis program enforces some usage limits (number of connections etc.) to prevent \"overloading\".\r\n\r\nContinue?", ""};
constexpr TkxlgMessage kLgMsgRootSchemeNotScanned{kLgFileProgram, "__MixedText__FrontMain", "RootSchemeNotScanned", "The root path \"{dynDirFilePathName}\" is neither a web address nor a local folder and cannot be scanned.", kLgStyleCurly};
constexpr TkxlgMessage kLgMsgSaveFolderForbidden{kLgFileProgram, "__MixedText__FrontMain", "SaveFolderForbidden", "The save folder \"{dynDirFilePathName}\" is the file-system root, your home folder or a system folder. Choose a folder of its own for the website's files.", kLgStyleCurly};
constexpr TkxlgMessage kLgMsgCaptionCrawlerOptions{kLgFileProgram, "__MixedText__FrontMain", "CaptionCrawlerOptions", "Crawler options", ""};
constexpr TkxlgMessage kLgMsgCaptionFlashOption{kLgFileProgram, "__MixedText__FrontMain", "CaptionFlashOption", "Try search for links in Flash", ""};
constexpr TkxlgMessage kLgMsgCaptionToolPaths{kLgFileProgram, "__MixedText__FrontMain", "CaptionToolPaths", "Tool paths", ""};
constexpr TkxlgMessage kLgMsgCaptionFlashTool{kLgFileProgram, "__MixedText__FrontMain", "CaptionFlashTool", "Flash converter tool", ""};
// clang-format on

constexpr std::string_view kForbiddenNameChars = "/\\:*?\"<>|";

std::string TrimmedText(std::string_view text) {
  return std::string(TrimBlanks(text));
}

bool IsDelimiter(char c) {
  return c == '/' || c == '\\';
}

// Only one leading slash or backslash is removed, so "//a" becomes "/a". Entries are later
// appended to the root directory, which already ends in a delimiter.
void StripOneLeadingDelimiter(std::vector<std::string>& list) {
  for (std::string& entry : list) {
    if (!entry.empty() && IsDelimiter(entry.front())) entry.erase(0, 1);
  }
}

bool Contains(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool ContainsIgnoringCase(const std::vector<std::string>& list, std::string_view text) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& entry) { return SameText(entry, text); });
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

bool FolderExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// An empty path becomes "/".
std::string WithTrailingSlash(std::string path) {
  if (path.empty() || !IsDelimiter(path.back())) path += '/';
  return path;
}

// Wraps the language controller and the question service of the context. Callers set placeholder
// variables first, then call Ask so the text is resolved with them.
class Asker {
 public:
  explicit Asker(const TScanPreparationContext& context) : context_(context) {}

  TProjectAnswer Ask(const TkxlgMessage& message, TProjectQuestionButtons buttons,
                     TProjectQuestionKind kind = TProjectQuestionKind::Confirmation) {
    TkxlgLanguageController& language = *context_.Language;
    std::string text = language.GetMessage(message);
    // Placeholders are resolved only for styled messages; unstyled text goes to the question
    // service unchanged.
    if (!message.Style.empty()) text = language.ResolvePlaceholders(message.Style, text);
    return context_.Questions->Ask(kind, buttons, text);
  }
  void SetVariable(std::string_view name, std::string_view value) { context_.Language->SetVariable(name, value, true); }
  std::string Text(const TkxlgMessage& message) { return context_.Language->GetMessage(message); }

 private:
  const TScanPreparationContext& context_;
};

// A root like "mailto:x", "news:x" or "ftp://x" names a scheme that no fetcher of a scan
// serves; "host:8080/" is a host with a port, not a scheme.
bool NamesUnscannedScheme(std::string_view root) {
  // Checks the fixed non-fetchable prefixes first. It then takes the text before "://", or before
  // the first ':' when there is none, as a candidate scheme.
  const std::string lower = LowerCase(root);
  for (std::string_view scheme : {"mailto:", "news:", "telnet:", "javascript:"}) {
    if (lower.starts_with(scheme)) return true;
  }
  std::size_t mark = lower.find("://");
  if (mark == std::string::npos) {
    // "ftp:" or "gopher:x" names a scheme too; "host:8080" is a host and its port.
    mark = lower.find(':');
    // A colon followed by a digit means a port. For example "host:8080" returns false, while
    // "gopher:x" goes on to the scheme test.
    if (mark == std::string::npos || (mark + 1 < lower.size() && lower[mark + 1] >= '0' && lower[mark + 1] <= '9')) {
      return false;
    }
  }
  // A leading colon leaves no scheme to name, as in ":x".
  if (mark == 0) return false;
  const std::string_view scheme = std::string_view(lower).substr(0, mark);
  if (!std::all_of(scheme.begin(), scheme.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '+'; })) {
    return false;
  }
  return scheme != "http" && scheme != "https" && scheme != "file";
}

// A web root a request can reach: http or https, a host name made of the characters
// host names have (or an IP address in brackets), and a port from 1 to 65535.
bool IsRequestableWebRoot(const std::string& root) {
  TkxHttpUrl url;
  // Any address ParseHttpUrl rejects is not requestable.
  if (!ParseHttpUrl(root, url)) return false;
  if (url.Host.find(':') != std::string::npos) return true;  // an IPv6 address, bracketed in the address
  // Each host character must be a letter, a digit, '-', '.', '_' or a byte of 0x80 and above.
  return std::all_of(url.Host.begin(), url.Host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || static_cast<unsigned char>(c) >= 0x80;
  });
}

// The root of a disk scan as a file URL that still ends in a file name when one was
// typed, so that the root split can see its extension.
std::string NormaliseDiskRoot(const std::string& typed) {
  std::string root = PrepareRootAddress(typed, TkxScannerEngine::Disk);
  // When the typed text ends without a delimiter but the prepared root gained a trailing '/', and
  // the typed path (query stripped) has a file extension, that slash is dropped. This lets
  // SplitRoot still see the file name.
  if (!typed.empty() && !IsDelimiter(typed.back()) && root.size() > 1 && root.back() == '/' &&
      !UriGetFileExt(UriStripQuery(typed)).empty()) {
    root.pop_back();
  }
  return root;
}

// Result pair of a root and a cancellation flag.
struct RootSplit {
  std::string Root;
  bool Cancelled = false;
};

// A root naming a page or carrying a query becomes a start path, and a root
// without a trailing slash is asked about. Returns the root directory.
std::string SplitRoot(TProjectOptions& options, std::string root, bool disk, char delimiter, Asker& asker) {
  if (root.empty()) return root;
  const std::string plain = UriStripQuery(root);
  const std::string extension = UriGetFileExt(plain);
  auto cut_after_last_delimiter = [&] {
    const std::size_t last = plain.find_last_of(delimiter);
    return last == std::string::npos ? plain : plain.substr(0, last + 1);
  };
  // An extension counts only when it appears, compared without case, in the scan or list extension
  // lists.
  const bool listed_extension = !extension.empty() && (ContainsIgnoringCase(options.ScanPathExts, extension) ||
                                                       ContainsIgnoringCase(options.ListPathExts, extension));
  if (listed_extension || plain != root) {
    options.StartPaths.push_back(root);
    root = cut_after_last_delimiter();
  } else if (!disk) {
    const std::size_t scheme_end = root.find("//");
    const std::size_t last = root.find_last_of('/');
    if (scheme_end != std::string::npos && last != std::string::npos && last > scheme_end + 2 &&
        last + 1 < root.size()) {
      asker.SetVariable("dynDirFilePathName", root);
      if (asker.Ask(kLgMsgMeantScanPathDir, TProjectQuestionButtons::YesNo) == TProjectAnswer::Yes) {
        root += '/';
      } else {
        options.StartPaths.push_back(root);
        root.erase(last + 1);
      }
    }
  }
  while (root.size() > 1 && root.back() == delimiter && root[root.size() - 2] == delimiter) root.pop_back();
  // Trailing runs of delimiters collapse to one, and a root lacking one gains it. Disk roots reach
  // here without any question.
  if (root.back() != delimiter) root += delimiter;
  return root;
}

// The checks that only a starting scan needs. False when cancelled.
bool CheckStartingScan(TProjectOptions& options, const TScanPreparationContext& context, Asker& asker) {
  // With Flash link search on and no tool path, it looks for the tool under the external-tools
  // folder. It accepts either a folder holding swf2html or swf2html.exe, or a file by that name.
  if (options.SearchLinksFlashSWF && TrimmedText(options.ExternalFlashTool).empty()) {
    const std::string entry = context.ExternalToolsFolder + "flash_search_sdk";
    std::string found;
    if (FolderExists(entry)) {
      for (const char* name : {"swf2html", "swf2html.exe"}) {
        if (FileExists(entry + "/" + name)) {
          found = entry + "/" + name;
          break;
        }
      }
    } else if (FileExists(entry)) {
      found = entry;
    }
    if (!found.empty()) {
      options.ExternalFlashTool = found;
    } else {
      asker.SetVariable("dynOptionPath1",
                        asker.Text(kLgMsgCaptionCrawlerOptions) + " | " + asker.Text(kLgMsgCaptionFlashOption));
      asker.SetVariable("dynOptionPath2",
                        asker.Text(kLgMsgCaptionToolPaths) + " | " + asker.Text(kLgMsgCaptionFlashTool));
      // When no tool is found, Cancel aborts the preparation. Yes switches the option off and
      // clears the tool path.
      if (asker.Ask(kLgMsgCheckFlashURLs, TProjectQuestionButtons::YesCancel) == TProjectAnswer::Cancel) return false;
      options.SearchLinksFlashSWF = false;
      options.ExternalFlashTool.clear();
    }
  }

  // Turning on either validation service turns on validation as a whole.
  if (options.ServiceW3CValidateHTML > 0 || options.ServiceW3CValidateCSS > 0) options.WebsiteValidationEnable = true;
  // Validation enabled with both services at 0 sets both services to 1.
  if (options.WebsiteValidationEnable && options.ServiceW3CValidateHTML == 0 && options.ServiceW3CValidateCSS == 0) {
    options.ServiceW3CValidateHTML = 1;
    options.ServiceW3CValidateCSS = 1;
  }
  // The OpenSSL option stays available: this program is always built with TLS support.
  if (options.ServiceW3CValidateHTML > 1 || options.ServiceW3CValidateCSS > 1) {
    if (asker.Ask(kLgMsgExternalToolsCheckInfo, TProjectQuestionButtons::YesNo) == TProjectAnswer::No) return false;
  }
  return true;
}

std::string LinkConversionDelimiter(TProjectLinkConversion conversion) {
  switch (conversion) {
    case TProjectLinkConversion::Disk:
      return "\\";
    case TProjectLinkConversion::Http:
      return "/";
    case TProjectLinkConversion::None:
      break;
  }
  // With no conversion the record gets an empty delimiter.
  return {};
}

// Every field named like a project key takes that option's value.
void FillRecord(const TProjectOptions& o, const TScanPreparationContext& context, TkxWebSiteLinksFetcher_Options& r) {
  r.Username = o.Username;
  r.Password = o.Password;
  r.LoginPath = o.LoginPath;
  r.LoginFieldsValues = o.LoginFieldsValues;
  r.LoginBasicAuthHeaders = o.LoginBasicAuthHeaders;
  r.CrawlDelayConnect = o.CrawlDelayConnect;
  r.TimeOutConnect = o.TimeOutConnect;
  r.TimeOutRead = o.TimeOutRead;
  r.ConnectTryWait = o.ConnectTryWait;
  r.ConnectTryCount = o.ConnectTryCount;
  r.MaxResponseSizePages = o.MaxResponseSizePages;
  r.MaxResponseSizeFiles = o.MaxResponseSizeFiles;
  r.TimeOutTransfer = o.TimeOutTransfer;
  r.MaxAddresses = o.MaxAddresses;
  r.ConnectUseGetNoHead = o.ConnectUseGetNoHead;
  r.ConnectUsePersistent = o.ConnectUsePersistent;
  r.RequestHeaderAcceptLanguage = o.RequestHeaderAcceptLanguage;
  r.UserAgentID = o.UserAgentID;
  r.DefaultOutputPath = context.DataRootTempFolder;
  r.SaveFilesPath = o.SaveFilesPath;
  r.SaveFilesDefaultName = o.SaveFilesDefaultName;
  r.SaveFilesLinkConversion = LinkConversionDelimiter(o.SaveFilesLinkConversion);
  r.SaveFilesLinkExtConversionHtml = o.SaveFilesLinkExtConversionHtml ? ".html" : "";
  r.RemoveGoneFiles = o.SaveFilesRemoveGone;
  r.RenderScripts = o.RenderScripts;
  r.ScanPathExtsCase = o.ScanPathExtsCase;
  r.ListPathExtsCase = o.ListPathExtsCase;
  r.ListDepthLevelPaths = o.ListDepthLevelPaths;
  r.ScanDepthLevelPaths = o.ScanDepthLevelPaths;
  r.AllowPaths = o.AllowPaths;
  r.OutputPaths = o.OutputPaths;
  r.CaseSensitivePaths = o.CaseSensitivePaths;
  r.CrawlErrorPaths = o.CrawlErrorPaths;
  r.VerifyExternalLinks = o.VerifyExternalLinks;
  r.AllowRedirects = o.AllowRedirects;
  r.AllowCookies = o.AllowCookies;
  r.AllowGZipDeflate = o.AllowGZipDeflate;
  r.MaxConnections = o.MaxConnections;
  r.ToolGoogleEnablePageRank = context.ToolGoogleEnablePageRank;
  r.StoreRefsCatOther = o.StoreRefsCatOther;
  r.StoreResponseHeadersText = o.StoreResponseHeadersText;
  r.StoreContentTitles = o.StoreContentTitles;
  r.StoreContentDescs = o.StoreContentDescs;
  r.StoreContentKeys = o.StoreContentKeys;
  r.ApplyFiltersWebmasterOutput = o.ApplyFiltersWebmasterOutput;
  r.SearchLinksAllTags = o.SearchLinksAllTags;
  r.SearchLinksFormTags = o.SearchLinksFormTags;
  r.SearchLinksEvenNoRefs = o.SearchLinksEvenNoRefs;
  r.FixURLsWithDefPortDefined = o.FixURLsWithDefPortDefined;
  r.FixURLsWithIncorrectWWW = o.FixURLsWithIncorrectWWW;
  r.FixURLsWithIncorrectProtocol = o.FixURLsWithIncorrectProtocol;
  r.FixURLsWithIncorrectRoot = o.FixURLsWithIncorrectRoot;
  r.FixURLsEnsureUrlEncodingPath = o.FixURLsEnsureUrlEncodingPath;
  r.FixURLsEnsureUrlEncodingQuery = o.FixURLsEnsureUrlEncodingQuery;
  r.SearchLinksJavascript = o.SearchLinksJavascript;
  r.SearchLinksJavascriptEx = o.SearchLinksJavascriptEx;
  r.SearchLinksFlashSWF = o.SearchLinksFlashSWF;
  r.ExternalFlashTool = o.ExternalFlashTool;
  r.WebsiteValidationEnable = o.WebsiteValidationEnable;
  r.TidyToolPath = o.TidyToolPath;
  // The SSL tool path is passed only when the external tool is both enabled and marked legal;
  // otherwise it is empty.
  r.SSLToolPath = (o.ExternalSSLToolEnabled && o.ExternalSSLToolLegal) ? o.SSLToolPath : std::string();
  r.AllowInvalidCertificates = o.AllowInvalidCertificates;
  // Obeying robots rules or the robots crawl delay forces the robots file to be fetched, even when
  // the hit test itself is off.
  r.RobotsFileHitTest = o.RobotsFileHitTest || o.RobotsFileObey || o.RobotsFileObey_CrawlDelay;
  r.RobotsFileObey = o.RobotsFileObey;
  r.RobotsFileObey_CrawlDelay = o.RobotsFileObey_CrawlDelay;
  r.ReadSitemaps = o.ReadSitemaps;
  r.RobotsMetaObeyNoIndex = o.RobotsMetaObeyNoIndex;
  r.RobotsMetaObeyNoFollow = o.RobotsMetaObeyNoFollow;
  r.RobotsAObeyNoFollow = o.RobotsAObeyNoFollow;
  r.RobotsLinkObeyCanonical = o.RobotsLinkObeyCanonical;
  r.CrawlerConsiderIFrameAlsoAsLink = o.CrawlerConsiderIFrameAlsoAsLink;
  r.IgnoreDynamicCircular = o.IgnoreDynamicCircular;
  r.IgnorePathsCharsCount = o.IgnorePathsCharsCount;
  r.CutoutLinksPageGetParamsPartInternal = o.CutoutLinksPageGetParamsPartInternal;
  r.CutoutLinksPageRelativePartInternal = o.CutoutLinksPageRelativePartInternal;
  r.CutoutLinksPageRelativePartExternal = o.CutoutLinksPageRelativePartExternal;
  r.CorrectLinksBackSlashInternal = o.CorrectLinksBackSlashInternal;
  r.CorrectLinksMultiSlashInternal = o.CorrectLinksMultiSlashInternal;
  r.CutoutLinksPageSessionVarsPartInternal = o.CutoutLinksPageSessionVarsPartInternal;
  r.CutoutLinksPageSessionVarsPartInternalVars = o.CutoutLinksPageSessionVarsPartInternalVars;
  // Disk scans never treat directory index names as duplicates.
  r.DirIndexFileNamesIsDup = r.IsDiskRoot() ? false : o.DirIndexFileNamesIsDup;
  r.DirIndexFileNames = o.DirIndexFileNames;
  r.CollectWebsiteDataExAllRefs = o.CollectWebsiteDataExAllRefs;
  r.CollectWebsiteDataExAllCats = o.CollectWebsiteDataExAllCats;
  r.ProxyAddress = o.ProxyAddress;
  r.ProxyPort = o.ProxyPort;
  r.ProxyUser = o.ProxyUser;
  r.ProxyPass = o.ProxyPass;
}

}  // namespace

TkxScannerEngine ChooseEngine(TProjectScannerEngine engine, std::string_view root) {
  switch (engine) {
    case TProjectScannerEngine::Disk:
      return TkxScannerEngine::Disk;
    case TProjectScannerEngine::Http:
      return TkxScannerEngine::HttpSocket;
    case TProjectScannerEngine::HttpSystem:
      return TkxScannerEngine::HttpSystem;
    case TProjectScannerEngine::Auto:
      break;
  }
  // The Auto engine picks the disk engine when RootAddressIsDisk accepts the root, and the socket
  // HTTP engine otherwise.
  return RootAddressIsDisk(root) ? TkxScannerEngine::Disk : TkxScannerEngine::HttpSocket;
}

void RemoveDuplicatesAndEmpty(std::vector<std::string>& list) {
  // Keeps the first of each exact, case-sensitive duplicate and the original order. Empty entries
  // are dropped.
  std::set<std::string, std::less<>> seen;
  std::erase_if(list, [&](const std::string& entry) { return entry.empty() || !seen.insert(entry).second; });
}

void SortRootAliases(std::vector<std::string>& aliases) {
  // After the longest common prefix compared without case, a shorter entry moves behind one that
  // continues with a delimiter, so "x.com/sub" comes before "x.com". Otherwise entries swap when
  // the later remainder sorts lower and the earlier one does not start with a delimiter, so
  // "b.com" and "a.com" swap.
  auto must_swap = [](std::string_view earlier, std::string_view later) {
    std::size_t common = 0;
    while (common < earlier.size() && common < later.size() &&
           SameText(earlier.substr(common, 1), later.substr(common, 1))) {
      ++common;
    }
    const std::string_view a = earlier.substr(common);
    const std::string_view b = later.substr(common);
    if (a.empty()) return !b.empty() && IsDelimiter(b.front());
    return b < a && !IsDelimiter(a.front());
  };
  // The order is not a strict weak one, so the passes are bounded.
  const std::size_t n = aliases.size();
  // At most n*n+1 passes over n entries are made. Each pass walks from the end toward the front,
  // and the loop stops early on a pass with no swap.
  for (std::size_t pass = 0; pass < n * n + 1; ++pass) {
    bool swapped = false;
    for (std::size_t i = n; i-- > 1;) {
      if (must_swap(aliases[i - 1], aliases[i])) {
        std::swap(aliases[i - 1], aliases[i]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

std::vector<std::string> FinalRootAliases(std::vector<std::string> aliases, const std::string& root_directory,
                                          bool case_sensitive, char delimiter) {
  // The root directory goes first, so it heads the result and wins over any alias equal to it.
  aliases.insert(aliases.begin(), root_directory);
  std::vector<std::string> unique;
  for (std::string& entry : aliases) {
    if (entry.empty()) continue;
    // Duplicates are matched with or without case, following the project's path case setting. The
    // first spelling is kept.
    const bool seen = case_sensitive ? Contains(unique, entry) : ContainsIgnoringCase(unique, entry);
    if (!seen) unique.push_back(std::move(entry));
  }
  std::vector<std::string> result;
  for (std::string& entry : unique) {
    if (entry.back() != delimiter) {
      std::string with_delimiter = entry + delimiter;
      if (result.empty() || result.back() != with_delimiter) result.push_back(std::move(with_delimiter));
    }
    result.push_back(std::move(entry));
  }
  return result;
}

TScanPathFilters SplitPathFilters(const std::vector<std::string>& entries) {
  TScanPathFilters filters;
  for (const std::string& entry : entries) {
    if (entry.empty()) continue;
    if (entry.front() != ':' || entry == ":") {
      filters.Text.push_back(entry);
      continue;
    }
    std::string rest = entry.substr(1);
    if (rest.front() == ':') {
      filters.Regex.push_back(rest.substr(1));
    } else if (rest.back() == '*') {
      rest.pop_back();
      filters.SubPaths.push_back(std::move(rest));
    } else {
      filters.Paths.push_back(std::move(rest));
    }
  }
  return filters;
}

void SplitContentSearches(std::vector<std::string>& entries, std::vector<std::string>& names,
                          std::vector<std::string>& patterns) {
  names.clear();
  patterns.clear();
  // Walks from the end, so the last entry with a given name wins and earlier duplicates are erased
  // from entries. For example ["a=1","b=2","a=3"] leaves entries ["b=2","a=3"], names ["a","b"]
  // and patterns ["3","2"].
  for (std::size_t i = entries.size(); i-- > 0;) {
    const std::string& entry = entries[i];
    const std::size_t equals = entry.find('=');
    std::string name = entry.substr(0, equals);
    if (Contains(names, name)) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // An entry without '=' uses the whole text as its name and gets an empty pattern.
    patterns.push_back(equals == std::string::npos ? std::string() : entry.substr(equals + 1));
    names.push_back(std::move(name));
  }
}

void LimitUserAgents(std::vector<std::string>& agents, const std::string& default_agent) {
  auto names_this_program = [&](const std::string& agent) {
    return (!default_agent.empty() && agent.find(default_agent) != std::string::npos) ||
           agent.find("Velmora") != std::string::npos;
  };
  // The first agent is always kept. Later agents containing the default agent text or the product
  // name are removed.
  if (agents.size() < 2) return;
  agents.erase(std::remove_if(agents.begin() + 1, agents.end(), names_this_program), agents.end());
}

bool PrepareScanJob(TProjectOptions& options, const TScanPreparationContext& context,
                    TkxWebSiteLinksFetcher_Options& record) {
  Asker asker(context);
  // 1-4: connections, root text, engine, root form.
  options.ClampMaxConnections();
  std::string root = TrimmedText(options.RootPath);
  // The scheme check runs only for the Auto engine on a root RootAddressIsDisk rejects. An
  // explicitly chosen engine skips it.
  if (!root.empty() && options.ScannerEngine == TProjectScannerEngine::Auto && !RootAddressIsDisk(root) &&
      NamesUnscannedScheme(root)) {
    asker.SetVariable("dynDirFilePathName", root);
    asker.Ask(kLgMsgRootSchemeNotScanned, TProjectQuestionButtons::Ok, TProjectQuestionKind::Error);
    return false;
  }
  record.ScannerEngine = ChooseEngine(options.ScannerEngine, root);
  const bool disk = record.IsDiskRoot();
  // Local folders are addressed by file URLs here, so both kinds step with "/".
  record.PathDelimiter = "/";
  const char delimiter = '/';
  if (!root.empty()) root = disk ? NormaliseDiskRoot(root) : PrepareRootAddress(root, record.ScannerEngine);
  if (!root.empty() && !disk && !IsRequestableWebRoot(root)) {
    // Scanning it would only collect failures and end as if the site had been copied.
    asker.SetVariable("dynDirFilePathName", TrimmedText(options.RootPath));
    // The error names the root as typed and trimmed, not the prepared form.
    asker.Ask(kLgMsgRootSchemeNotScanned, TProjectQuestionButtons::Ok, TProjectQuestionKind::Error);
    return false;
  }

  // 5-7: root directory, allowed paths and start paths.
  const std::string root_directory = SplitRoot(options, root, disk, delimiter, asker);
  RemoveDuplicatesAndEmpty(options.AllowPaths);
  StripOneLeadingDelimiter(options.AllowPaths);
  for (const std::string& allowed : options.AllowPaths) {
    // An allowed path "/blog" has already lost its leading slash here, so it yields root_directory
    // + "blog".
    const std::string start = root_directory + allowed;
    if (!Contains(options.StartPaths, start)) options.StartPaths.push_back(start);
  }
  RemoveDuplicatesAndEmpty(options.StartPaths);
  record.StartPaths = options.StartPaths;
  // The root directory is appended last to the record's start paths only; the options list does
  // not gain it.
  record.StartPaths.push_back(root_directory);
  // From here on the options hold the root directory in place of the typed root.
  options.RootPath = root_directory;

  // 8-10: output limits, save folder, default storage name.
  RemoveDuplicatesAndEmpty(options.OutputPaths);
  StripOneLeadingDelimiter(options.OutputPaths);
  options.SaveFilesPath = TrimmedText(options.SaveFilesPath);
  const char* home = std::getenv("HOME");
  // The forbidden-folder test runs only when a scan is starting. An unset HOME is passed as an
  // empty string.
  if (context.ScanStarting && IsForbiddenSaveFolder(options.SaveFilesPath, home != nullptr ? home : "")) {
    asker.SetVariable("dynDirFilePathName", options.SaveFilesPath);
    asker.Ask(kLgMsgSaveFolderForbidden, TProjectQuestionButtons::Ok, TProjectQuestionKind::Error);
    return false;
  }
  // A missing save folder falls back to the data root's temp folder, then to TMPDIR when set and
  // non-empty, then to "/tmp".
  if (!FolderExists(options.SaveFilesPath)) {
    if (FolderExists(context.DataRootTempFolder)) {
      options.SaveFilesPath = context.DataRootTempFolder;
    } else {
      const char* tmp = std::getenv("TMPDIR");
      options.SaveFilesPath = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    }
  }
  options.SaveFilesPath = WithTrailingSlash(options.SaveFilesPath);
  // The default file name loses the same characters that scan log names lose.
  std::erase_if(options.SaveFilesDefaultName,
                [](char c) { return kForbiddenNameChars.find(c) != std::string_view::npos; });

  // 11: an alias list that does not know the root.
  if (!options.RootAliases.empty() && !Contains(options.RootAliases, root_directory)) {
    const TProjectAnswer answer = asker.Ask(kLgMsgClearOldRootAlias, TProjectQuestionButtons::YesNoCancel);
    if (answer == TProjectAnswer::Cancel) return false;
    // Yes clears the aliases and switches off resume, error-fix resume and refresh. No keeps
    // everything unchanged.
    if (answer == TProjectAnswer::Yes) {
      options.ScanResume = false;
      options.ScanResume_ErrorFix = false;
      options.ScanRefresh = false;
      options.RootAliases.clear();
    }
  }

  // 12-16.
  if (context.ScanStarting && !CheckStartingScan(options, context, asker)) return false;
  // The extended JavaScript search implies the basic one.
  if (options.SearchLinksJavascriptEx) options.SearchLinksJavascript = true;
  for (std::vector<std::string>* list :
       {&options.CutoutLinksPageSessionVarsPartInternalVars, &options.DirIndexFileNames}) {
    for (std::string& entry : *list) entry = TrimmedText(entry);
    RemoveDuplicatesAndEmpty(*list);
  }
  options.Username = TrimmedText(options.Username);
  options.Password = TrimmedText(options.Password);

  // 17-20: the record, user agents, request headers, search-engine hosts.
  FillRecord(options, context, record);
  RemoveDuplicatesAndEmpty(options.UserAgentIDs);
  LimitUserAgents(options.UserAgentIDs, DefaultUserAgentText());
  record.UserAgentIDs = options.UserAgentIDs;
  record.ProductName = "Velmora";
  RemoveDuplicatesAndEmpty(options.CustomRequestHeaders);
  record.CustomRequestHeaders = options.CustomRequestHeaders;
  RemoveDuplicatesAndEmpty(options.ToolGoogleHosts);
  for (std::string& host : options.ToolGoogleHosts) {
    // Search-engine hosts are made to end in a delimiter; empty hosts were already removed, so
    // back() is reached only on text.
    if (!IsDelimiter(host.back())) host += '/';
  }
  record.ToolGoogleHosts = options.ToolGoogleHosts;

  // 21: root aliases.
  std::vector<std::string> aliases = options.RootAliases;
  RemoveDuplicatesAndEmpty(aliases);
  SortRootAliases(aliases);
  // Aliases are deduplicated, ordered and then merged with the root directory. The result replaces
  // both the options list and the record's list.
  options.RootAliases = FinalRootAliases(std::move(aliases), root_directory, options.CaseSensitivePaths, delimiter);
  record.RootAliases = options.RootAliases;

  // 22-24: content types, extensions, filters, content searches.
  for (std::vector<std::string>* list :
       {&options.ScanPathMimes, &options.ScanPathExts, &options.ListPathMimes, &options.ListPathExts}) {
    RemoveDuplicatesAndEmpty(*list);
  }
  record.ScanPathMimes = options.ScanPathMimes;
  record.ScanPathExts = options.ScanPathExts;
  record.ListPathMimes = options.ListPathMimes;
  record.ListPathExts = options.ListPathExts;
  TScanPathFilters ignore = SplitPathFilters(options.IgnorePaths);
  record.IgnorePathsText = std::move(ignore.Text);
  record.IgnorePathsPaths = std::move(ignore.Paths);
  record.IgnorePathsSubPaths = std::move(ignore.SubPaths);
  record.IgnorePathsRegex = std::move(ignore.Regex);
  TScanPathFilters output = SplitPathFilters(options.ListPathFilters);
  record.ListPathFiltersText = std::move(output.Text);
  record.ListPathFiltersPaths = std::move(output.Paths);
  record.ListPathFiltersSubPaths = std::move(output.SubPaths);
  record.ListPathFiltersRegex = std::move(output.Regex);
  // Robots rules start empty in the record.
  record.RobotsDisallowPaths.clear();
  record.RobotsDisallowPatterns.clear();
  // This also rewrites options.SearchContent, dropping earlier entries whose names repeat.
  SplitContentSearches(options.SearchContent, record.SearchContentNames, record.SearchContentPatterns);
  return true;
}

}  // namespace velmora
