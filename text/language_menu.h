#pragma once

// The entries of the "Lingua" menu: one per language folder below the language root.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct TkxlgLanguageMenuEntry {
  std::string LanguageId;   // the folder name
  std::string Caption;      // folder name, plus " (" display name ")" when "display.txt" has one
  std::string FlagPicture;  // "<id>.bmp" beside the folder, else inside it; empty when neither exists
  bool Current = false;     // the current language: first entry, checked, a separator follows it
};

// The current language's entry first (folder name equal ignoring case), then the others
// in folder-name order.
std::vector<TkxlgLanguageMenuEntry> ListLanguageMenuEntries(const std::string& language_root,
                                                            std::string_view current_language);

// The language id of a chosen item: the caption's text before its first blank, without
// the hotkey marker "&".
std::string LanguageIdFromMenuCaption(std::string_view caption);

}  // namespace velmora
