#include "parsing/html_doc_utilities.h"

#include <charconv>

#include "foundation/text_mode.h"
#include "parsing/byte_classes.h"

namespace velmora {

namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && parsing_detail::IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && parsing_detail::IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole (blank-trimmed) text as a decimal integer, else 0.
int ParseDelay(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

}  // namespace

TkxMetaRefresh TkxHtmlDocUtilities::ParseMetaRefresh(std::string_view content) {
  TkxMetaRefresh result;
  const std::size_t semicolon = content.find(';');
  if (semicolon == std::string_view::npos) {
    result.Delay = ParseDelay(content);
  } else if (semicolon >= 1 && semicolon <= 5) {
    result.Delay = ParseDelay(content.substr(0, semicolon));
  }

  const std::size_t url = LowerCase(content).find("url");
  if (url == std::string_view::npos) return result;
  const std::size_t equals = content.find('=', url + 3);
  if (equals == std::string_view::npos) return result;
  std::size_t start = equals + 1;
  std::size_t end = content.find(';', start);
  if (end == std::string_view::npos) end = content.find('"', start);
  if (end == std::string_view::npos) {
    end = content.size();
  } else {
    while (start < end && parsing_detail::IsBlank(content[start])) ++start;
    while (end > start && parsing_detail::IsBlank(content[end - 1])) --end;
  }
  if (end > start) {
    result.Address.assign(content.substr(start, end - start));
    result.Position = static_cast<int>(start) + 1;
  }
  return result;
}

}  // namespace velmora
