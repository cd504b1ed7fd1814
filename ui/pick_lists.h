#pragma once

// The pick lists beside some option fields (ready-made values offered in a menu) and
// the rule of the dictionary edit button.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class TPickList : uint8_t {
  UserAgents,    // the user-agent field and the alternative user-agent list
  ContentTypes,  // the analysis and output content-type lists
  FlashTool,     // pages about the tools beside the tool paths: chosen ones open in
  TidyTool,      // the web browser instead of filling the field
  OpenSslTool,
};

// A tool pick list's values open in the browser; its "-" lines are separators and its
// lines that are not web addresses are shown disabled.
bool OpensInBrowser(TPickList list);

// The pick list of a key or list section; nullopt for fields without one.
std::optional<TPickList> PickListOf(std::string_view key);

// The system web browser's user-agent text (a current desktop Chromium).
std::string_view SystemBrowserUserAgent();

// The lines of `file_path` ("user-agent.txt"; missing: none), then "<DefaultApp>" and
// "<DefaultIE>". Lines beginning with ";" are dropped; "<DefaultApp>" becomes
// `default_agent`, "<DefaultIE>" the system browser's text; other lines are trimmed;
// exact duplicates are removed keeping the first. Empty lines are dropped too.
std::vector<std::string> UserAgentPickList(const std::string& file_path, std::string_view default_agent);

// The values of a pick list (user agents: as above, from the data root's quick lists).
std::vector<std::string> PickListValues(TPickList list, const std::string& quick_lists_folder);

// A value as a menu item's caption: "&" doubled so that it is no hotkey marker.
std::string MenuCaptionOf(std::string_view value);

// The dictionary edit button is enabled while the trimmed text is empty or names a
// user dictionary ("--custom-user.dic", any letter case).
bool DictionaryEditEnabled(std::string_view text);

}  // namespace velmora
