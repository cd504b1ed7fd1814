// Values read out of address-related texts: content type codes and dates in addresses.

#include <charconv>

#include "foundation/ascii_text.h"
#include "foundation/code_tables.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

constexpr auto npos = std::string_view::npos;

// A date field of `length_a` or `length_b` digits with a value in [low, high]; 0 when not.
int DateField(std::string_view field, std::size_t length_a, std::size_t length_b, int low, int high) {
  if (field.size() != length_a && field.size() != length_b) return 0;
  int value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size() || value < low || value > high) return 0;
  return value;
}

std::chrono::year_month_day DateOfRun(std::string_view run) {
  std::string text(run);
  for (char& c : text)
    if (c == '/') c = '-';
  text = ReplaceAll(text, "--", "-");
  std::string_view fields[3];
  std::string_view rest = text;
  for (std::string_view& field : fields) {
    const std::size_t dash = rest.find('-');
    field = rest.substr(0, dash);
    rest = dash == npos ? std::string_view{} : rest.substr(dash + 1);
  }
  const int year = DateField(fields[0], 2, 4, 1, 2099);
  const int month = DateField(fields[1], 1, 2, 1, 12);
  const int day = DateField(fields[2], 1, 2, 1, 31);
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  return year != 0 && date.ok() ? date : std::chrono::year_month_day{};
}

std::string_view TrimBlanksAndQuotes(std::string_view text) {
  text = TrimBlanks(text);
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    text = TrimBlanks(text.substr(1, text.size() - 2));
  return text;
}

}  // namespace

uint16_t ContentTypeDecode(std::string_view value) {
  const std::string lower = LowerCase(value);
  const std::string_view text = lower;
  const std::size_t semicolon = text.find(';');
  const uint8_t kind = ContentKindCode(TrimBlanks(text.substr(0, semicolon)));
  uint8_t charset = 0;
  const std::size_t name = text.find("charset=", semicolon == npos ? 0 : semicolon + 1);
  if (name != npos) {
    const std::string_view after = text.substr(name + 8);
    // charset="utf-8" and trailing blanks are common on the wire and name the same set.
    charset = CharsetCode(TrimBlanksAndQuotes(after.substr(0, after.find(';'))));
  }
  return static_cast<uint16_t>(kind | (charset << 8));
}

std::chrono::year_month_day UriFindDate(std::string_view address) {
  std::size_t i = 0;
  while (i < address.size()) {
    if (!IsAsciiDigit(address[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    std::size_t digits = 0;
    for (; end < address.size(); ++end) {
      const char c = address[end];
      if (IsAsciiDigit(c)) {
        ++digits;
      } else if (c != '/' && c != '-') {
        break;
      }
    }
    if (digits > 6) return DateOfRun(address.substr(i, end - i));
    i = end;
  }
  return {};
}

}  // namespace velmora
