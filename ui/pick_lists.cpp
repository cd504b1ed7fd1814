/*
 * Maps option keys to the ready-made value lists offered beside their fields, and builds those
 * lists. The user-agent list is read from a text file and merged with two placeholder lines, the
 * content-type list comes from the content-kind names, and each tool list is a fixed set of lines.
 * PickListOf picks the list for a key, PickListValues fills it, and MenuCaptionOf turns each value
 * into a menu caption. A separate check decides whether the dictionary edit button is enabled.
 */
#include "ui/pick_lists.h"

#include <algorithm>
#include <fstream>

#include "foundation/ascii_text.h"
#include "foundation/code_tables.h"
#include "foundation/text_mode.h"
#include "project/project_options.h"

namespace velmora {

// Keys are compared exactly, letter case included, so a key spelled any other way gets no pick
// list.
std::optional<TPickList> PickListOf(std::string_view key) {
  if (key == "UserAgentID" || key == "Scanner.UserAgentIDs") return TPickList::UserAgents;
  if (key == "Scanner.ScanPathMimes" || key == "Scanner.ListPathMimes") return TPickList::ContentTypes;
  if (key == "ExternalFlashTool") return TPickList::FlashTool;
  if (key == "TidyToolPath") return TPickList::TidyTool;
  if (key == "SSLToolPath") return TPickList::OpenSslTool;
  return std::nullopt;
}

bool OpensInBrowser(TPickList list) {
  // Every list except the two value lists counts as a tool list.
  return list != TPickList::UserAgents && list != TPickList::ContentTypes;
}

std::string_view SystemBrowserUserAgent() {
  return "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Safari/537.36";
}

std::vector<std::string> UserAgentPickList(const std::string& file_path, std::string_view default_agent) {
  std::vector<std::string> lines;
  std::ifstream file(file_path);
  // A file that cannot be opened leaves the stream failed, so getline reads nothing and only the
  // two placeholders follow.
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  lines.emplace_back("<DefaultApp>");
  lines.emplace_back("<DefaultIE>");

  std::vector<std::string> values;
  for (const std::string& line : lines) {
    // The comment test runs on the untrimmed line, so a ';' after leading blanks is kept as a
    // value.
    if (line.starts_with(';')) continue;
    std::string value(TrimBlanks(line));
    if (value == "<DefaultApp>") value = default_agent;
    if (value == "<DefaultIE>") value = SystemBrowserUserAgent();
    // Duplicates are checked after substitution. A file line equal to the default agent text
    // therefore hides the later "<DefaultApp>" line and keeps its own, earlier place.
    if (!value.empty() && std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
  }
  return values;
}

std::vector<std::string> PickListValues(TPickList list, const std::string& quick_lists_folder) {
  switch (list) {
    case TPickList::UserAgents:
      // The file name is appended with no separator, so quick_lists_folder must already end with
      // one.
      return UserAgentPickList(quick_lists_folder + "user-agent.txt", DefaultUserAgentText());
    case TPickList::ContentTypes:
      return ContentKindNames();
    case TPickList::FlashTool:
      return {"https://github.com/jindrapetrik/jpexs-decompiler/releases"};
    case TPickList::TidyTool:
      return {"https://www.html-tidy.org/", "https://github.com/htacg/tidy-html5/releases"};
    case TPickList::OpenSslTool:
      return {"YOUR responsibility to fully check if legal",
              "-",
              "https://en.wikipedia.org/wiki/Restrictions_on_the_import_of_cryptography",
              "-",
              "Look for OpenSSL: your distribution's package (e.g. openssl on Debian and Ubuntu)",
              "-",
              "https://www.openssl.org/source/",
              "https://packages.debian.org/stable/openssl",
              "https://github.com/openssl/openssl/releases"};
  }
  // Reached only for a value outside the enumerators, which yields an empty list.
  return {};
}

std::string MenuCaptionOf(std::string_view value) {
  std::string caption;
  for (char c : value) {
    caption += c;
    // Example: "R&D" becomes "R&&D", which the menu shows as "R&D" with no underlined hotkey.
    if (c == '&') caption += '&';
  }
  return caption;
}

bool DictionaryEditEnabled(std::string_view text) {
  const std::string_view trimmed = TrimBlanks(text);
  // The name is searched for anywhere in the lowered text, so a path such as
  // "/x/--CUSTOM-USER.DIC" also enables the button.
  return trimmed.empty() || LowerCase(trimmed).find("--custom-user.dic") != std::string::npos;
}

}  // namespace velmora
