/*
 * Decides what the browse button beside a path field does. A fixed table maps field keys to a
 * browse kind. For address fields, the scanner engine, or under Auto the typed text, chooses
 * between a folder dialog and the web browser. The browser opens the typed text only when it is a
 * web address.
 */
#include "ui/browse_buttons.h"

#include <array>
#include <utility>

#include "crawler/scope/clean_link.h"
#include "foundation/ascii_text.h"

namespace velmora {
namespace {

// Keys are matched exactly, letter case included; a key not listed here has no browse button.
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

}  // namespace

std::optional<TBrowseKind> BrowseKindOf(std::string_view key) {
  for (const auto& [field, kind] : kBrowseFields) {
    if (field == key) return kind;
  }
  return std::nullopt;
}

bool AddressBrowseIsFolder(TProjectScannerEngine engine, std::string_view text) {
  if (engine == TProjectScannerEngine::Auto) return RootAddressIsDisk(TrimBlanks(text));
  return engine == TProjectScannerEngine::Disk;
}

bool IsWebAddress(std::string_view text) {
  return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
}

std::string BrowserAddressFor(std::string_view typed) {
  const std::string_view text = TrimBlanks(typed);
  return IsWebAddress(text) ? std::string(text) : "about:blank";
}

}  // namespace velmora
