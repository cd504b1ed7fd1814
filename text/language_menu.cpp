/*
 * Builds the "Lingua" menu from the folders below the language root. Each sub-folder becomes an
 * entry whose caption may carry a display name from its "display.txt" and whose flag picture is
 * looked up beside or inside the folder. The entries are sorted with the current language first.
 * LanguageIdFromMenuCaption turns a chosen caption back into the id, which only works because the
 * id is always the caption's text before the first blank.
 */
#include "text/language_menu.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/code_tables.h"
#include "foundation/text_mode.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// Only the first line counts: with no line break, find_first_of gives npos and substr keeps the
// whole text. Blanks and tabs are then trimmed at both ends.
std::string DisplayName(const fs::path& folder) {
  std::string text = LoadUtf8TextFile((folder / "display.txt").string());
  std::size_t end = text.find_first_of("\r\n");
  text = text.substr(0, end);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  return text;
}

}  // namespace

std::vector<TkxlgLanguageMenuEntry> ListLanguageMenuEntries(const std::string& language_root,
                                                            std::string_view current_language) {
  std::vector<TkxlgLanguageMenuEntry> entries;
  std::error_code ec;
  fs::path root(language_root);
  // A root that cannot be opened gives an empty list, and a failed step of the walk ends it with
  // the entries found so far.
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec)) continue;
    TkxlgLanguageMenuEntry entry;
    entry.LanguageId = it->path().filename().string();
    entry.Caption = entry.LanguageId;
    if (std::string display = DisplayName(it->path()); !display.empty()) entry.Caption += " (" + display + ")";
    // The picture beside the folder is tried first and wins over one inside it.
    for (const fs::path& picture : {root / (entry.LanguageId + ".bmp"), it->path() / (entry.LanguageId + ".bmp")}) {
      if (fs::is_regular_file(picture, ec)) {
        entry.FlagPicture = picture.string();
        break;
      }
    }
    entry.Current = SameText(entry.LanguageId, current_language);
    entries.push_back(std::move(entry));
  }
  // The current entry sorts before all others; the rest compare by plain byte order, so letter
  // case matters there.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    if (a.Current != b.Current) return a.Current;
    return a.LanguageId < b.LanguageId;
  });
  return entries;
}

// Example: "&es-us (Spanish)" gives "es-us"; every "&" is removed, and a caption with no blank is
// taken whole.
std::string LanguageIdFromMenuCaption(std::string_view caption) {
  std::string id(caption.substr(0, caption.find(' ')));
  std::erase(id, '&');
  return id;
}

}  // namespace velmora
