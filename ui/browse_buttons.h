#pragma once

// The browse buttons beside path fields: which fields have one and what it does.

#include <optional>
#include <string>
#include <string_view>

#include "project/project_options.h"

namespace velmora {

enum class TBrowseKind : uint8_t {
  Address,  // a root, alias, start or login address: a folder dialog or the web browser
  Folder,   // always a folder dialog
  Program,  // a file dialog for a program in the "external-tools" folder
};

// The browse kind of a key or list section; nullopt for fields without a button.
std::optional<TBrowseKind> BrowseKindOf(std::string_view key);

// An address field's button: the engine choice decides, and under "Auto detect" the
// trimmed text does, as the scan preparation decides the engine.
bool AddressBrowseIsFolder(TProjectScannerEngine engine, std::string_view text);
// True when `text` begins with "http://" or "https://" (any letter case).
bool IsWebAddress(std::string_view text);
// The page the web browser opens for an address field: the text when it begins with
// "http://" or "https://" (any letter case), else "about:blank".
std::string BrowserAddressFor(std::string_view text);

}  // namespace velmora
