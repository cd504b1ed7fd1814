#include "parsing/html_doc_utilities.h"

#include <charconv>

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "parsing/byte_classes.h"

namespace velmora {

namespace {

// The reader's blanks (codes 1..32): a NUL byte is text to the document reader.
std::string_view TrimReaderBlanks(std::string_view text) {
  return TrimWhere(text, parsing_detail::IsBlank);
}

// The whole (blank-trimmed) text as a decimal integer, else 0.
int ParseDelay(std::string_view text) {
  text = TrimReaderBlanks(text);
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
  const std::size_t start = equals + 1;
  std::size_t end = content.find(';', start);
  if (end == std::string_view::npos) end = content.find('"', start);
  // Only an address cut short by a delimiter is trimmed.
  const std::string_view address =
      end == std::string_view::npos ? content.substr(start) : TrimReaderBlanks(content.substr(start, end - start));
  if (!address.empty()) {
    result.Address.assign(address);
    result.Position = static_cast<int>(address.data() - content.data()) + 1;
  }
  return result;
}

}  // namespace velmora
