#include "ui/browse_buttons.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "crawler/scope/clean_link.h"
#include "foundation/string_list.h"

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

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::optional<TBrowseKind> BrowseKindOf(std::string_view key) {
  for (const auto& [field, kind] : kBrowseFields) {
    if (field == key) return kind;
  }
  return std::nullopt;
}

bool AddressBrowseIsFolder(TProjectScannerEngine engine, std::string_view text) {
  if (engine == TProjectScannerEngine::Auto) return RootAddressIsDisk(TrimText(text));
  return engine == TProjectScannerEngine::Disk;
}

bool IsWebAddress(std::string_view text) {
  return StartsWithIgnoringCase(text, "http://") || StartsWithIgnoringCase(text, "https://");
}

std::string BrowserAddressFor(std::string_view typed) {
  const std::string_view text = TrimText(typed);
  return IsWebAddress(text) ? std::string(text) : "about:blank";
}

}  // namespace velmora
