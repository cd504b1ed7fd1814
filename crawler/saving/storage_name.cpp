#include "crawler/saving/storage_name.h"

#include <algorithm>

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

// The extension a known content kind must have on disk, or "" for any other kind.
std::string_view ContentKindExtension(uint8_t content_kind) {
  switch (content_kind) {
    case 22:
      return ".pdf";
    case 26:
      return ".png";
    case 27:
      return ".gif";
    case 28:
      return ".jpg";
    default:
      return {};
  }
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

}  // namespace

std::optional<std::string> TkxStorageNameTable::Find(std::string_view key) {
  TkxReadLock hold(lock_);
  auto found = paths_.find(key);
  if (found == paths_.end()) return std::nullopt;
  return found->second;
}

std::string TkxStorageNameTable::Number(const std::string& key, std::string_view folder, std::string_view prefix,
                                        std::string_view extension) {
  TkxWriteLock hold(lock_);
  auto found = paths_.find(key);
  if (found != paths_.end()) return found->second;
  std::string path(folder);
  path.append(prefix).append(std::to_string(counter_)).append(extension);
  ++counter_;
  paths_.emplace(key, path);
  return path;
}

int32_t TkxStorageNameTable::Counter() {
  TkxReadLock hold(lock_);
  return counter_;
}

TkxStorageName SplitStoragePath(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) return {{}, std::string(path)};
  return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
}

TkxStorageName StorageName(std::string_view address, std::optional<uint8_t> content_kind, bool directory,
                           const TkxWebSiteLinksFetcher_Options& settings, const TkxLinkScope& scope,
                           TkxStorageNameTable& table) {
  const std::string key = settings.CaseSensitivePaths ? std::string(address) : LowerCase(address);
  if (std::optional<std::string> stored = table.Find(key)) return SplitStoragePath(*stored);

  bool altered = false;
  const std::string work = WorkText(address, altered);

  // The folder: everything up to the last backslash (or a later colon) of the part before
  // any query, fragment or parameters.
  std::string_view cut = CutBefore(CutBefore(work, "@"), "#?;&");
  std::size_t skipped = 0;
  while (skipped < cut.size() && static_cast<unsigned char>(cut[skipped]) <= ' ') ++skipped;
  cut = TrimBlanks(cut);
  const std::size_t backslash = cut.rfind('\\');
  const std::size_t colon = cut.rfind(':');
  std::string folder;
  std::size_t rest_from = skipped;
  if (colon != std::string_view::npos && (backslash == std::string_view::npos || colon > backslash)) {
    folder.assign(cut.substr(0, colon + 1)).push_back('\\');
    rest_from += colon + 1;
  } else if (backslash != std::string_view::npos) {
    folder.assign(cut.substr(0, backslash + 1));
    rest_from += backslash + 1;
  }
  if (RemoveForbidden(folder, kFolderForbidden)) altered = true;

  // The file name and what follows it.
  const std::string_view rest = std::string_view(work).substr(std::min(rest_from, work.size()));
  const std::string_view name_part = CutBefore(rest, "#?@;&");
  std::string_view query = rest.substr(name_part.size());
  if (settings.CutoutLinksPageGetParamsPartInternal) query = query.substr(0, query.find('?'));
  std::string_view trimmed_name = TrimBlanks(name_part);
  const std::size_t last = FindLastOfSet(trimmed_name, "\\:");
  if (last != std::string_view::npos) trimmed_name.remove_prefix(last + 1);
  std::string name(trimmed_name);

  const auto extension_of = [](std::string_view file) {
    const std::size_t dot = file.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(file.substr(dot));
  };
  std::string extension = extension_of(name);
  std::string lower_extension = LowerCase(extension);

  // Decided by the address alone, so that a link to the file, which knows no content
  // kind, computes the same name as the save did.
  const bool analysable = scope.IsAnalysisAllowedByExtension(address);
  if (!name.empty()) {
    const std::string& page_extension = settings.SaveFilesLinkExtConversionHtml;
    if (analysable && lower_extension != ".css" && lower_extension != ".js" && !IsFlashExtension(lower_extension) &&
        !page_extension.empty() && page_extension != lower_extension) {
      name += page_extension;
      extension = page_extension;
      lower_extension = LowerCase(page_extension);
    }
  } else if (!directory) {
    name.assign("index.html").append(query);
    extension = lower_extension = ".html";
  }
  if (RemoveForbidden(name, kNameForbidden)) altered = true;
  const std::size_t length = folder.size() + name.size();

  const std::string_view prefix =
      settings.SaveFilesDefaultName.empty() ? kDefaultPrefix : std::string_view(settings.SaveFilesDefaultName);
  std::string_view numbered_extension;
  bool numbered = false;
  const std::string_view wanted = content_kind ? ContentKindExtension(*content_kind) : std::string_view();
  if (!wanted.empty() && wanted != lower_extension) {
    numbered = true;
    numbered_extension = wanted;
  } else if (!query.empty()) {
    numbered = true;
    numbered_extension =
        KeepsExtensionWithQuery(lower_extension, analysable) ? std::string_view(extension) : std::string_view(".html");
  } else if (altered || length >= kLongName) {
    numbered = true;
    numbered_extension = extension;
  }
  if (numbered) return SplitStoragePath(table.Number(key, folder, prefix, numbered_extension));
  return {std::move(folder), std::move(name)};
}

}  // namespace velmora
