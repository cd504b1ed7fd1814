#include "ui/browse_buttons.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "crawler/scope/clean_link.h"

namespace velmora {
namespace {

constexpr std::array<std::pair<std::string_view, TBrowseKind>, 8> kBrowseFields{{
    {"RootPath", TBrowseKind::Address},
    {"Scanner.RootAliases", TBrowseKind::Address},
    {"Scanner.StartPaths", TBrowseKind::Address},
    {"LoginPath", TBrowseKind::Address},
    {"SaveFilesPath", TBrowseKind::Folder},
    {"SSLToolPath", TBrowseKind::Folder},
    {"ExternalFlashTool", TBrowseKind::Program},
    {"TidyToolPath", TBrowseKind::Program},
}};

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::optional<TBrowseKind> BrowseKindOf(std::string_view key) {
  for (const auto& [field, kind] : kBrowseFields) {
    if (field == key) return kind;
  }
  return std::nullopt;
}

bool AddressBrowseIsFolder(TProjectScannerEngine engine, std::string_view text) {
  if (engine == TProjectScannerEngine::Auto) return RootAddressIsDisk(Trimmed(text));
  return engine == TProjectScannerEngine::Disk;
}

std::string BrowserAddressFor(std::string_view typed) {
  const std::string_view text = Trimmed(typed);
  if (StartsWithIgnoringCase(text, "http://") || StartsWithIgnoringCase(text, "https://")) return std::string(text);
  return "about:blank";
}

}  // namespace velmora
