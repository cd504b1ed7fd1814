#include "crawler/saving/storage_name.h"

#include <algorithm>

#include "crawler/saving/content_type_extension.h"
#include "crawler/scope/link_scope.h"
#include "foundation/ascii_text.h"
#include "foundation/code_tables.h"
#include "foundation/text_mode.h"

namespace velmora {

namespace {

constexpr std::string_view kFolderForbidden = ":*?\"<>|%";
constexpr std::string_view kNameForbidden = ":*?\"<>|%/\\";
constexpr std::string_view kDefaultPrefix = "KX_";
constexpr std::size_t kLongName = 256;

// Cuts `text` before the first of each character of `stops`, one after the other.
std::string_view CutBefore(std::string_view text, std::string_view stops) {
  for (char stop : stops) text = text.substr(0, text.find(stop));
  return text;
}

// Removes every character of `forbidden`; true when that changed anything.
bool RemoveForbidden(std::string& text, std::string_view forbidden) {
  const std::size_t before = text.size();
  std::erase_if(text, [forbidden](char c) { return forbidden.find(c) != std::string_view::npos; });
  return text.size() != before;
}

bool IsFlashExtension(std::string_view lower_extension) {
  return lower_extension == ".swf" || lower_extension == ".swt";
}

// Browsers type a local file by its extension: a numbered name keeps the extension of
// anything but a page (a versioned "site.css?v=2" or "banner.png?v=9" saved as ".html"
// would load and never apply or show). `analysable` tells that the address is read as a page.
bool KeepsExtensionWithQuery(std::string_view lower_extension, bool analysable) {
  if (IsFlashExtension(lower_extension) || lower_extension == ".css" || lower_extension == ".js") return true;
  return !analysable && lower_extension.size() > 1 && !IsPageExtension(lower_extension.substr(1));
}

// The work text of an address: "%20" before the query read as blanks, every "/" a
// backslash, runs of backslashes one, "&" a blank. `altered` tells whether the last three
// changed anything (the file then needs a numbered name).
std::string WorkText(std::string_view address, bool& altered) {
  const std::size_t query = FindFirstOfSet(address, "?#");
  std::string text = ReplaceAll(address.substr(0, std::min(query, address.size())), "%20", " ");
  if (query != std::string_view::npos) text.append(address.substr(query));
  std::replace(text.begin(), text.end(), '/', '\\');
  std::string collapsed;
  collapsed.reserve(text.size());
  for (char c : text) {
    if (c == '\\' && !collapsed.empty() && collapsed.back() == '\\') continue;
    collapsed.push_back(c);
  }
  altered = collapsed.size() != text.size();
  if (collapsed == "\\") {
    collapsed.clear();
    altered = true;
  }
  if (collapsed.find('&') != std::string::npos) {
    std::replace(collapsed.begin(), collapsed.end(), '&', ' ');
    altered = true;
  }
  return collapsed;
}

// Numbers of numbered names stay below this (at most 15 digits): few enough digits to
// read, and a hash collision in one folder stays unlikely for millions of names.
constexpr uint64_t kNumberRange = uint64_t{1} << 48;

// FNV-1a: the same number on every machine and in every run.
uint64_t StableHash(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// An absolute web address split for the copy: the folders of its scheme and host (see
// the header) and what follows the host's "/".
struct TkxOriginSplit {
  std::string Folder;
  std::string_view Rest;
  bool Altered = false;  // the path began with more than one "/"
};

std::optional<TkxOriginSplit> SplitOrigin(std::string_view address) {
  std::string_view scheme;
  std::string_view default_port;
  if (StartsWithNoCase(address, "http://")) {
    scheme = "http";
    default_port = "80";
  } else if (StartsWithNoCase(address, "https://")) {
    scheme = "https";
    default_port = "443";
  } else {
    return std::nullopt;
  }
  const std::string_view after = address.substr(scheme.size() + 3);
  const std::size_t end = std::min(FindFirstOfSet(after, "/?#"), after.size());
  std::string_view authority = after.substr(0, end);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  const std::size_t bracket = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  const bool has_port = colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
  std::string host = AsciiLowerCase(has_port ? authority.substr(0, colon) : authority);
  std::string_view port = has_port ? authority.substr(colon + 1) : std::string_view();
  if (port.empty()) port = default_port;
  std::replace(host.begin(), host.end(), ':', '-');
  RemoveForbidden(host, kNameForbidden);
  if (host.empty()) return std::nullopt;
  if (port != default_port || host.find('_') != std::string::npos) host.append("_").append(port);
  std::string folder(scheme);
  folder.append("\\").append(host).append("\\");
  std::string_view rest = after.substr(end);
  const std::size_t slashes = std::min(rest.find_first_not_of('/'), rest.size());
  return TkxOriginSplit{std::move(folder), rest.substr(slashes), slashes > 1};
}

// An address (or the rest of one after its origin) taken apart as the name rules need it.
struct TkxNameParts {
  std::string Folder;  // forbidden characters removed
  std::string Name;    // the last path element, before any query; may be empty
  std::string Query;   // the "?", "#", ";" or "@" part after the name ("&" read as blanks)
  bool Altered = false;
};

TkxNameParts SplitName(std::string_view address, const TkxWebSiteLinksFetcher_Options& settings) {
  TkxNameParts parts;
  const std::string work = WorkText(address, parts.Altered);

  // The folder: everything up to the last backslash (or a later colon) of the part before
  // any query, fragment or parameters.
  std::string_view cut = CutBefore(CutBefore(work, "@"), "#?;&");
  std::size_t skipped = 0;
  while (skipped < cut.size() && static_cast<unsigned char>(cut[skipped]) <= ' ') ++skipped;
  cut = TrimBlanks(cut);
  const std::size_t backslash = cut.rfind('\\');
  const std::size_t colon = cut.rfind(':');
  std::size_t rest_from = skipped;
  if (colon != std::string_view::npos && (backslash == std::string_view::npos || colon > backslash)) {
    parts.Folder.assign(cut.substr(0, colon + 1)).push_back('\\');
    rest_from += colon + 1;
  } else if (backslash != std::string_view::npos) {
    parts.Folder.assign(cut.substr(0, backslash + 1));
    rest_from += backslash + 1;
  }
  if (RemoveForbidden(parts.Folder, kFolderForbidden)) parts.Altered = true;

  // The file name and what follows it.
  const std::string_view rest = std::string_view(work).substr(std::min(rest_from, work.size()));
  const std::string_view name_part = CutBefore(rest, "#?@;&");
  std::string_view query = rest.substr(name_part.size());
  if (settings.CutoutLinksPageGetParamsPartInternal) query = query.substr(0, query.find('?'));
  parts.Query.assign(query);
  std::string_view name = TrimBlanks(name_part);
  const std::size_t last = FindLastOfSet(name, "\\:");
  if (last != std::string_view::npos) name.remove_prefix(last + 1);
  parts.Name.assign(name);
  return parts;
}

std::string ExtensionOf(std::string_view file) {
  const std::size_t dot = file.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(file.substr(dot));
}

// The file name one naming rule gives, before the table has its say.
struct TkxNameChoice {
  std::string Name;
  std::string Extension;  // of a numbered name
  bool Numbered = false;
  bool operator==(const TkxNameChoice&) const = default;
};

// `by_type` Unknown: the name the address alone gives, which a link to the file, knowing
// no response, computes as well. `page_analysable`: HTML content that is analysed.
TkxNameChoice ChooseName(const TkxNameParts& parts, const TkxContentExtensions& by_type, bool page_analysable,
                         std::string_view address, const TkxWebSiteLinksFetcher_Options& settings,
                         const TkxLinkScope& scope) {
  TkxNameChoice choice{parts.Name, ExtensionOf(parts.Name), false};
  std::string lower_extension = LowerCase(choice.Extension);
  const bool typed = by_type.Naming == TkxContentNaming::Typed || by_type.Naming == TkxContentNaming::Loose;
  const bool analysable =
      by_type.Naming == TkxContentNaming::Unknown ? scope.IsAnalysisAllowedByExtension(address) : page_analysable;
  if (choice.Name.empty()) {
    choice.Extension = typed ? std::string(by_type.Preferred) : std::string(".html");
    choice.Name = "index" + choice.Extension;
    lower_extension = LowerCase(choice.Extension);
  } else if (typed) {
    if (!ExtensionFits(by_type, lower_extension)) {
      choice.Extension = by_type.Preferred;
      choice.Name += choice.Extension;
      lower_extension = choice.Extension;
    }
  } else {
    const std::string& page_extension = settings.SaveFilesLinkExtConversionHtml;
    if (analysable && lower_extension != ".css" && lower_extension != ".js" && !IsFlashExtension(lower_extension) &&
        !page_extension.empty() && page_extension != lower_extension) {
      choice.Name += page_extension;
      choice.Extension = page_extension;
      lower_extension = LowerCase(page_extension);
    }
  }
  const bool altered = RemoveForbidden(choice.Name, kNameForbidden) || parts.Altered;
  if (!parts.Query.empty()) {
    choice.Numbered = true;
    if (by_type.Naming == TkxContentNaming::Page ||
        (by_type.Naming == TkxContentNaming::Unknown && !KeepsExtensionWithQuery(lower_extension, analysable))) {
      choice.Extension = ".html";
    }
  } else if (altered || parts.Folder.size() + choice.Name.size() >= kLongName) {
    choice.Numbered = true;
  }
  if (choice.Numbered) choice.Name.clear();
  return choice;
}

}  // namespace

std::optional<std::string> TkxStorageNameTable::Find(std::string_view key) {
  TkxReadLock hold(lock_);
  auto found = paths_.find(key);
  if (found == paths_.end()) return std::nullopt;
  return found->second;
}

std::string TkxStorageNameTable::Claim(const std::string& key, std::string_view path, std::string_view folder,
                                       std::string_view prefix, std::string_view extension) {
  TkxWriteLock hold(lock_);
  auto found = paths_.find(key);
  if (found != paths_.end()) return found->second;
  std::string chosen(path);
  if (chosen.empty() || taken_.contains(chosen)) {
    // Counting on past a number another key holds depends on which key came first, but
    // only when two addresses of one folder share a hash number.
    for (uint64_t number = StableHash(key) % kNumberRange;; number = (number + 1) % kNumberRange) {
      chosen.assign(folder).append(prefix).append(std::to_string(number)).append(extension);
      if (!taken_.contains(chosen)) break;
    }
  }
  taken_.insert(chosen);
  paths_.emplace(key, chosen);
  return chosen;
}

std::size_t TkxStorageNameTable::Count() {
  TkxReadLock hold(lock_);
  return paths_.size();
}

TkxStorageName SplitStoragePath(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) return {{}, std::string(path)};
  return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
}

TkxStorageName StorageName(std::string_view address, std::string_view content_type, bool directory,
                           const TkxWebSiteLinksFetcher_Options& settings, const TkxLinkScope& scope,
                           TkxStorageNameTable& table) {
  const std::string key = settings.CaseSensitivePaths ? std::string(address) : LowerCase(address);
  if (std::optional<std::string> stored = table.Find(key)) return SplitStoragePath(*stored);

  const std::optional<TkxOriginSplit> origin = SplitOrigin(address);
  TkxNameParts parts = SplitName(origin ? origin->Rest : address, settings);
  if (origin) {
    parts.Folder.insert(0, origin->Folder);
    parts.Altered = parts.Altered || origin->Altered;
  }
  if (directory && parts.Name.empty()) return {std::move(parts.Folder), {}};

  const TkxNameChoice plain = ChooseName(parts, {}, false, address, settings, scope);
  const TkxContentExtensions by_type = ContentExtensions(content_type);
  TkxNameChoice choice = plain;
  if (by_type.Naming != TkxContentNaming::Unknown) {
    const bool page_analysable =
        by_type.Naming == TkxContentNaming::Page &&
        scope.IsAnalysisAllowedByMime(ContentKindCode(TrimBlanks(content_type.substr(0, content_type.find(';')))));
    choice = ChooseName(parts, by_type, page_analysable, address, settings, scope);
  }
  // A name of the address alone is computed again by every call.
  if (!choice.Numbered && choice == plain) return {std::move(parts.Folder), std::move(choice.Name)};

  const std::string_view prefix =
      settings.SaveFilesDefaultName.empty() ? kDefaultPrefix : std::string_view(settings.SaveFilesDefaultName);
  const std::string path = choice.Numbered ? std::string() : parts.Folder + choice.Name;
  return SplitStoragePath(table.Claim(key, path, parts.Folder, prefix, choice.Extension));
}

TkxStorageName StorageName(std::string_view address, std::optional<uint8_t> content_kind, bool directory,
                           const TkxWebSiteLinksFetcher_Options& settings, const TkxLinkScope& scope,
                           TkxStorageNameTable& table) {
  return StorageName(address, content_kind ? ContentKindName(*content_kind) : std::string_view(), directory, settings,
                     scope, table);
}

}  // namespace velmora
