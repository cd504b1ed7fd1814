#include "crawler/scope/clean_link.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "crawler/fetch/address_family.h"
#include "crawler/scope/scope_filters.h"
#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"

namespace velmora {

namespace {

// The main root of the scan (empty before the settings were prepared).
const std::string& FirstAlias(const TkxWebSiteLinksFetcher_Options& options) {
  static const std::string kNone;
  return options.RootAliases.empty() ? kNone : options.RootAliases.front();
}

// "http:" of "http://host/..."; empty when the text has no "scheme://".
std::string_view SchemeOf(std::string_view address) {
  const std::size_t sep = address.find("://");
  if (sep == std::string_view::npos || sep == 0) return {};
  for (char c : address.substr(0, sep)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  }
  return address.substr(0, sep + 1);
}

std::size_t FindFirstOf(std::string_view text, std::string_view chars, std::size_t from = 0) {
  const std::size_t pos = FindFirstOfSet(text, chars, from);
  return pos == std::string_view::npos ? text.size() : pos;
}

bool IsSlash(char c) {
  return c == '/' || c == '\\';
}

bool IsWebPage(std::string_view address) {
  return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

// True when there was one.
bool ReplaceBackslashesBeforeQuery(std::string& address) {
  const std::size_t end = FindFirstOf(address, "?#");
  const auto path_end = address.begin() + static_cast<std::ptrdiff_t>(end);
  if (std::find(address.begin(), path_end, '\\') == path_end) return false;
  std::replace(address.begin(), path_end, '\\', '/');
  return true;
}

// Replaces `address` with `rewritten`; true when that changed it.
bool Rewrite(std::string& address, std::string rewritten) {
  if (rewritten == address) return false;
  address = std::move(rewritten);
  return true;
}

// The base without its fragment: "page#f" -> "page", "page#f?x" -> "page?x".
std::string BaseWithoutFragment(std::string_view base) {
  const std::size_t hash = base.rfind('#');
  if (hash == std::string_view::npos) return std::string(base);
  const std::size_t query = base.rfind('?');
  if (query == std::string_view::npos || query < hash) return std::string(base.substr(0, hash));
  return std::string(base.substr(0, hash)) + std::string(base.substr(query));
}

// Resolves "." and ".." in the path after the root, before any "?", "@" or "#".
void ResolveDotSegments(std::string& address, char delimiter) {
  const std::size_t root = UriFindRoot(address, true).length;
  const std::size_t end = FindFirstOf(address, "?@#", root);
  if (end == root) return;
  const std::string_view path = std::string_view(address).substr(root, end - root);
  // Both "./" and "../" hold a dot before a delimiter: without one there is nothing to do.
  const char dot_delimiter[] = {'.', delimiter};
  if (path.find(std::string_view(dot_delimiter, 2)) == std::string_view::npos) return;
  address = address.substr(0, root) + UriResolveDotSegments(path, delimiter) + address.substr(end);
}

// The first root alias the address (compared lower-cased unless case sensitive) lies under, or
// nullptr. An alias that does not end with "/" must be followed by the end of the address
// or a "/", "?" or "#", so "http://host" never claims "http://host.example.org/".
const std::string* MatchRootAlias(std::string_view address, const TkxWebSiteLinksFetcher_Options& options) {
  const bool fold = !options.CaseSensitivePaths;
  auto begins_with = [&](const std::string& alias) {
    if (address.size() < alias.size()) return false;
    if (!fold) return address.starts_with(alias);
    // The aliases are lower-cased already; lower-casing keeps every byte offset. A byte
    // equal to the alias's needs no lowering.
    for (std::size_t i = 0; i < alias.size(); ++i) {
      if (address[i] != alias[i] && LowerChar(address[i]) != alias[i]) return false;
    }
    return true;
  };
  for (const std::string& alias : options.RootAliases) {
    if (alias.empty() || !begins_with(alias)) continue;
    const char last = alias.back();
    if (last == '/' || last == '\\' || address.size() == alias.size()) return &alias;
    const char next = address[alias.size()];
    if (next == '/' || next == '?' || next == '#' || next == '\\') return &alias;
  }
  return nullptr;
}

// Removes one session variable ("name=" with its value) from the address; false when the
// name does not occur.
bool CutSessionVariable(std::string& address, std::string_view name_eq) {
  // Each form holds the name: most addresses have none, and are done with one search.
  if (address.find(name_eq) == std::string::npos) return false;
  const std::string semicolon = ";" + std::string(name_eq);
  if (std::size_t pos = address.find(semicolon); pos != std::string::npos) {
    const std::size_t end = address.find('?', pos);
    address.erase(pos, end == std::string::npos ? std::string::npos : end - pos);
    return true;
  }
  const std::string question = "?" + std::string(name_eq);
  if (std::size_t pos = address.find(question); pos != std::string::npos) {
    const std::size_t amp = address.find('&', pos);
    if (amp == std::string::npos) {
      address.erase(pos);
    } else {
      address.erase(pos + 1, amp - pos);
    }
    return true;
  }
  const std::string ampersand = "&" + std::string(name_eq);
  if (std::size_t pos = address.find(ampersand); pos != std::string::npos) {
    const std::size_t end = address.find('&', pos + 1);
    address.erase(pos, end == std::string::npos ? std::string::npos : end - pos);
    return true;
  }
  return false;
}

// Lower-cases the text up to its first "?" or "#".
void LowerCaseUpToQuery(std::string& text) {
  const std::size_t end = FindFirstOf(text, "?#");
  std::string head = LowerCase(std::string_view(text).substr(0, end));
  text.replace(0, end, head);
}

void FixMultiSlashes(std::string& relative, const TkxWebSiteLinksFetcher_Options& options) {
  if (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  std::size_t end = relative.size();
  if (!options.CutoutLinksPageRelativePartInternal) end = std::min(end, relative.find('#'));
  if (!options.CutoutLinksPageGetParamsPartInternal) end = std::min(end, relative.find('?'));
  std::string head = relative.substr(0, end);
  std::size_t pos;
  while ((pos = head.find("//")) != std::string::npos) head.erase(pos, 1);
  relative.replace(0, end, head);
}

// The full address of a reference under a path delimiter other than "/": the base's
// directory joined with the text, then its dot segments resolved.
void JoinWithDelimiter(std::string& address, const std::string& base, bool root_relative,
                       const TkxWebSiteLinksFetcher_Options& options) {
  const std::string& delimiter = options.PathDelimiter;
  const std::string& first_alias = FirstAlias(options);
  if (root_relative) {
    address = first_alias + address.substr(delimiter.size());
  } else if (!(UriIsAbsolute(address) || PathIsLocal(address))) {
    // The base's query and fragment are no part of its directory.
    std::string directory = UriGetDirectoryPart(base.substr(0, FindFirstOf(base, "?#")));
    if (!(UriIsAbsolute(directory) || PathIsLocal(directory))) directory = first_alias + directory;
    if (!directory.empty() && !directory.ends_with(delimiter) && directory.back() != '/') directory += delimiter;
    address = directory + address;
  } else if (UriIsWebAddress(address)) {
    address = CanonicalAddress(address);
  }
  ResolveDotSegments(address, delimiter.front());
}

// The address a reference names, resolved against its page as browsers resolve it
// (`base`: the page, or the base path the clean data gives).
void Resolve(std::string& address, std::string_view base, bool root_relative, TkxScannerEngine engine,
             const TkxWebSiteLinksFetcher_Options& options) {
  const std::string& first_alias = FirstAlias(options);
  // A local site's "/" is the root of the site, not of the disk.
  if (root_relative && engine == TkxScannerEngine::Disk) address.replace(0, 1, first_alias);
  const std::size_t scheme = UriSchemeLength(address);
  const bool absolute = scheme != 0;
  // Most absolute addresses hold nothing to resolve: no dot segment, escaped dot or backslash.
  if (absolute && std::string_view(address).substr(scheme).starts_with("//") &&
      address.find("/.") == std::string::npos && address.find('\\') == std::string::npos &&
      address.find("%2e") == std::string::npos && address.find("%2E") == std::string::npos) {
    address = CanonicalAddress(address);
    return;
  }
  std::string page;
  if (base.empty()) {
    base = first_alias;
  } else if (UriSchemeLength(base) == 0) {
    page = UriResolveReference(first_alias, base);
    base = page;
  }
  address = UriResolveReference(base, address);
  if (absolute) address = CanonicalAddress(address);
}

// Neither internal nor external: no root or relative part, keyed by the whole address.
void FileAsOther(TkxCleanLinkData& data) {
  data.RootPart.clear();
  data.RelativePart.clear();
  data.Key = data.Address;
  data.Internal = data.External = data.AllowedByOutputLimits = false;
  data.Other = true;
}

// Turns the address into a full address and classifies it (step 6 of CleanLink).
void Classify(TkxCleanLinkData& data, const std::string& base, TkxScannerEngine engine,
              const TkxWebSiteLinksFetcher_Options& options) {
  std::string& address = data.Address;
  const std::string& delimiter = options.PathDelimiter;
  const bool root_relative = !delimiter.empty() && address.starts_with(delimiter) &&
                             !std::string_view(address).substr(delimiter.size()).starts_with(delimiter);
  // Drive and UNC paths cannot exist here and are left as written.
  if (!PathIsLocal(address) || StartsWithNoCase(address, "file://")) {
    const bool has_base_path = !data.BasePath.empty() && data.BasePath != "/";
    if (delimiter != "/") {
      JoinWithDelimiter(address, has_base_path && !root_relative ? data.BasePath : base, root_relative, options);
    } else if (has_base_path && UriSchemeLength(data.BasePath) == 0 && !root_relative &&
               UriSchemeLength(address) == 0 && !address.starts_with("//")) {
      // A base path that is itself relative is put in front of the text.
      address = data.BasePath + address;
      Resolve(address, base, false, engine, options);
    } else {
      Resolve(address, has_base_path && !root_relative ? std::string_view(data.BasePath) : base, root_relative, engine,
              options);
    }
  }

  const std::string* alias = MatchRootAlias(address, options);
  data.Internal = alias != nullptr;
  data.External = alias == nullptr;
  if (alias != nullptr) data.RelativePart = address.substr(alias->size());
}

}  // namespace

std::size_t CleanedPartLength(std::string_view text, const TkxWebSiteLinksFetcher_Options& options) {
  if (!options.CutoutLinksPageRelativePartInternal || !options.CutoutLinksPageRelativePartExternal) return text.size();
  const std::size_t hash = text.find('#');
  if (hash == std::string_view::npos || hash == 0) return text.size();
  const std::string_view path = text.substr(0, hash);
  if (path.starts_with("//") || StartsWithNoCase(path, "www.")) return text.size();
  const bool plain = std::all_of(
      path.begin(), path.end(), [](char c) { return IsAsciiAlnum(c) || c == '/' || c == '.' || c == '_' || c == '-'; });
  return plain ? hash : text.size();
}

std::string CanonicalAddress(std::string_view address) {
  std::string result = UriLowerCaseRoot(address);
  const UriRootExtent root = UriFindRoot(result, true);
  if (root.length > 0 && !root.path_follows) result.insert(root.length, "/");
  return result;
}

void CleanLink(TkxCleanLinkData& data, const TkxWebSiteLinksFetcher_Options& options) {
  // 1. One line, no surrounding blanks.
  std::string address(TrimBlanks(data.Address));
  // Two plain searches: find_first_of searches its set once for every byte.
  if (address.find('\r') != std::string::npos || address.find('\n') != std::string::npos) {
    std::erase_if(address, [](char c) { return c == '\r' || c == '\n'; });
  }

  // Data, script, mail, phone and the like name nothing to fetch or copy: kept as written.
  if (UriHasOtherScheme(address)) {
    data.Address = std::move(address);
    FileAsOther(data);
    return;
  }
  // On a web page two leading slashes or backslashes in any mix name a host, as browsers
  // read them ("\\cdn\x" is "//cdn/x"): never a share of the local network.
  if (IsWebPage(data.Base) && address.size() > 2 && IsSlash(address[0]) && IsSlash(address[1])) {
    address[0] = address[1] = '/';
  }

  // 2. Percent-encoding and backslashes by family.
  const TkxFetcherClass default_class = FetcherClassOfEngine(options.ScannerEngine);
  const TkxFetcherClass family = AddressFamily(address, default_class);
  const bool web_family = family == TkxFetcherClass::WebFamily;
  // Drive and UNC paths cannot exist here and are left as written.
  const bool windows_path = PathIsLocal(address) && !StartsWithNoCase(address, "file://");
  bool rewritten = false;
  if ((web_family || family == TkxFetcherClass::DiskFamily) && !windows_path) {
    const UriEncodeLevel level = options.CorrectLinksBackSlashInternal ? 0 : 1;
    if (options.FixURLsEnsureUrlEncodingPath) rewritten |= Rewrite(address, UriEncodePath(address, level));
    if (options.FixURLsEnsureUrlEncodingQuery) rewritten |= Rewrite(address, UriEncodeQuery(address, level));
    if (web_family && options.CorrectLinksBackSlashInternal) rewritten |= ReplaceBackslashesBeforeQuery(address);
  }

  // An encoded address may belong to another family ("//é.org" is no host once encoded).
  const TkxScannerEngine engine = EngineOfFetcherClass(rewritten ? FetcherClassFor(address, default_class)
                                                                 : FetcherClassOfFamily(family, default_class));
  const std::string& first_alias = FirstAlias(options);

  // 3. Disk roots with another delimiter.
  if (engine == TkxScannerEngine::Disk && options.PathDelimiter != "/" && !UriIsWebAddress(address)) {
    address = ReplaceAll(address, "/", options.PathDelimiter);
  }

  // 4. Scheme-less web addresses.
  if (IsWebEngine(engine)) {
    if (StartsWithNoCase(address, "www.")) {
      std::string scheme(SchemeOf(first_alias));
      address = (scheme.empty() ? std::string("http:") : scheme) + "//" + address;
    } else if (address.starts_with("//")) {
      std::string scheme(SchemeOf(data.Base));
      if (scheme.empty()) scheme = SchemeOf(first_alias);
      if (scheme.empty()) scheme = "http:";
      address = scheme + address;
    }
  }

  // 5. The base's own fragment never carries over.
  const std::string base = options.CutoutLinksPageRelativePartInternal ? data.Base : BaseWithoutFragment(data.Base);

  data.Address = std::move(address);
  data.RootPart.clear();
  data.RelativePart.clear();
  data.Internal = data.External = false;

  // 6. Full address and class.
  if (engine == TkxScannerEngine::Disk || IsWebEngine(engine)) Classify(data, base, engine, options);

  // 7. Fragments.
  const bool cut_fragment =
      (options.CutoutLinksPageRelativePartInternal && options.CutoutLinksPageRelativePartExternal) ||
      (data.Internal && options.CutoutLinksPageRelativePartInternal) ||
      (data.External && options.CutoutLinksPageRelativePartExternal);
  if (cut_fragment) {
    if (const std::size_t hash = data.Address.find('#'); hash != std::string::npos) data.Address.erase(hash);
  }

  if (data.Internal) {
    // 8. and 9. Query parameters and session variables.
    if (options.CutoutLinksPageGetParamsPartInternal) {
      if (const std::size_t query = data.Address.find('?'); query != std::string::npos) data.Address.erase(query);
    }
    if (options.CutoutLinksPageSessionVarsPartInternal) {
      for (const std::string& name : options.CutoutLinksPageSessionVarsPartInternalVars) {
        if (!name.empty()) CutSessionVariable(data.Address, name);
      }
    }
    // 10. Filed under the main root.
    const std::string* alias = MatchRootAlias(data.Address, options);
    std::string relative = alias != nullptr ? data.Address.substr(alias->size()) : std::move(data.RelativePart);
    if (!options.CaseSensitivePaths) LowerCaseUpToQuery(relative);
    if (options.CorrectLinksMultiSlashInternal) FixMultiSlashes(relative, options);
    data.RootPart = first_alias;
    data.RelativePart = std::move(relative);
    data.Address = data.RootPart + data.RelativePart;
    data.Key = data.RelativePart;
    data.AllowedByOutputLimits =
        IsWithinLimits(data.RelativePart, options.OutputPaths, options.ListDepthLevelPaths, options.PathDelimiter);
    data.Other = false;
    return;
  }

  // 11. Everything else is keyed by its full address.
  if (data.External) {
    data.RelativePart.clear();
    data.Key = data.Address;
    data.AllowedByOutputLimits = false;
    data.Other = false;
  } else {
    FileAsOther(data);
  }
}

void ExpandRootAliases(TkxWebSiteLinksFetcher_Options& options) {
  if (options.IsDiskRoot() || options.RootAliases.empty()) return;
  auto& aliases = options.RootAliases;
  auto add = [&aliases](std::string alias) {
    if (std::find(aliases.begin(), aliases.end(), alias) == aliases.end()) aliases.push_back(std::move(alias));
  };

  if (const std::string& first = aliases.front(); !first.empty() && first.back() == '/') {
    add(first.substr(0, first.size() - 1));
  }
  if (options.FixURLsWithIncorrectWWW) {
    const std::size_t count = aliases.size();
    for (std::size_t i = 0; i < count; ++i) {
      const std::string alias = aliases[i];
      const std::size_t host_start = alias.find("://");
      if (host_start == std::string::npos) continue;
      const std::size_t begin = host_start + 3;
      const std::size_t host_end = FindFirstOf(alias, "/:?#", begin);
      const std::string_view host = std::string_view(alias).substr(begin, host_end - begin);
      if (StartsWithNoCase(host, "www.")) {
        add(alias.substr(0, begin) + alias.substr(begin + 4));
      } else if (!host.empty() && std::count(host.begin(), host.end(), '.') <= 1) {
        add(alias.substr(0, begin) + "www." + alias.substr(begin));
      }
    }
  }
  if (options.FixURLsWithIncorrectProtocol) {
    const std::size_t count = aliases.size();
    for (std::size_t i = 0; i < count; ++i) {
      const std::string alias = aliases[i];
      if (StartsWithNoCase(alias, "http://")) {
        add("https://" + alias.substr(7));
      } else if (StartsWithNoCase(alias, "https://")) {
        add("http://" + alias.substr(8));
      }
    }
  }
  if (options.FixURLsWithDefPortDefined) {
    const std::size_t count = aliases.size();
    for (std::size_t i = 0; i < count; ++i) {
      std::string alias = aliases[i];
      if (UriGetPort(alias) >= 0 || !UriGetPortText(alias).empty()) continue;
      const int port = StartsWithNoCase(alias, "https://") ? 443 : 80;
      if (UriInsertPort(alias, port)) add(std::move(alias));
    }
  }
}

bool RootAddressIsDisk(std::string_view typed_root) {
  const std::string_view root = TrimBlanks(typed_root);
  if (root.starts_with('/') || root.starts_with("~/") || StartsWithNoCase(root, "file://") ||
      root.starts_with("\\\\")) {
    return true;
  }
  return root.size() >= 3 && std::isalpha(static_cast<unsigned char>(root[0])) && root[1] == ':' &&
         (root[2] == '\\' || root[2] == '/');
}

std::string PrepareRootAddress(std::string_view typed_root, TkxScannerEngine engine) {
  std::string root(TrimBlanks(typed_root));
  if (engine != TkxScannerEngine::Disk) {
    if (!StartsWithNoCase(root, "http://") && !StartsWithNoCase(root, "https://")) root = "http://" + root;
    return CanonicalAddress(root);
  }
  if (root.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    root = std::string(home != nullptr ? home : "") + root.substr(1);
  }
  if (root.starts_with('/')) root = "file://" + UriPercentEncode(root, 1);
  if (StartsWithNoCase(root, "file://")) {
    root = CanonicalAddress(root);
    if (root.back() != '/') root += '/';
  }
  return root;
}

}  // namespace velmora
