/*
 * Converts between record values and the text notation of the website data files: integers with
 * clamping, booleans by first letter, date-times as day counts turned into calendar dates, and
 * record texts made into UTF-8 with entities. The date reader moves one shared position through
 * the small ReadNumber and Expect helpers.
 */
#include "sitedata/data_file_values.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "parsing/sgml_doc_utilities.h"

namespace velmora {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr sys_days kDateZero = sys_days(year_month_day(year(1899), month(12), day(30)));
// 31 Dec 9999, the last day the four-digit year can show.
constexpr double kLastWritableDay = 2958465;

// Reads up to max_digits ASCII digits and moves pos past them. It succeeds when at least
// min_digits were read, so with max 4 the text "20245" gives 2024 and leaves pos on "5".
bool ReadNumber(std::string_view text, std::size_t& pos, std::size_t min_digits, std::size_t max_digits, int& value) {
  std::size_t digits = 0;
  value = 0;
  while (pos < text.size() && digits < max_digits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos++] - '0');
    ++digits;
  }
  return digits >= min_digits;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// Appends each run of plain characters in one go and replaces only the five special characters;
// plain marks where the pending run starts. For "a<b" it appends "a", then "&lt;", then "b" after
// the loop.
void AppendEscaped(std::string& out, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      case '\'':
        entity = "&apos;";
        break;
      default:
        continue;
    }
    out.append(text, plain, i - plain).append(entity);
    plain = i + 1;
  }
  out.append(text, plain);
}

}  // namespace

bool XmlTextToBool(std::string_view text) {
  text = TrimBlanks(text);
  // "0" is settled here. Other digits reach XmlTextToInteger, so "2" or "+5" is true and "-1" is
  // false.
  if (text.empty() || text == "0") return false;
  switch (text.front()) {
    case 'F':
    case 'N':
    case 'f':
    case 'n':
      return false;
    case 'T':
    case 'Y':
    case 't':
    case 'y':
      return true;
    default:
      break;
  }
  int64_t number = 0;
  return XmlTextToInteger(text, number) && number > 0;
}

std::string DateTimeToXmlText(double value) {
  if (!std::isfinite(value) || std::fabs(value) > kLastWritableDay + 1) value = 0;
  double whole = std::trunc(value);
  // The fraction is rounded to whole milliseconds, and a full day carries into the day count away
  // from zero. For example, 0.9999999999 gives 86400000 ms, which becomes day 1 at 00:00:00.
  int64_t ms = std::llround(std::fabs(value - whole) * 86400000.0);
  if (ms >= 86400000) {
    ms -= 86400000;
    whole += value < 0 ? -1 : 1;
  }
  // Negative values count whole days back from the zero date, while the fraction stays a positive
  // time of day: -1.25 writes 29 Dec 1899 06:00:00.
  const year_month_day date(kDateZero + std::chrono::days(static_cast<int64_t>(whole)));
  const int64_t seconds = ms / 1000;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buffer;
}

double XmlTextToDateTime(std::string_view text) {
  text = TrimBlanks(text.substr(0, text.find('+')));
  std::size_t pos = 0;
  int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
  if (!ReadNumber(text, pos, 4, 4, y) || !Expect(text, pos, '-') || !ReadNumber(text, pos, 1, 2, m) ||
      !Expect(text, pos, '-') || !ReadNumber(text, pos, 1, 2, d)) {
    return 0;
  }
  // The time is optional. When present it must follow one " " or "T" and any further blanks,
  // seconds may be left out, and nothing may trail.
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') return 0;
    ++pos;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (!ReadNumber(text, pos, 1, 2, hh) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 1, 2, mm)) return 0;
    if (pos < text.size() && (!Expect(text, pos, ':') || !ReadNumber(text, pos, 1, 2, ss))) return 0;
    if (pos != text.size()) return 0;
  }
  // ok() rejects impossible dates such as 2023-02-30, which give 0 instead of rolling over.
  const year_month_day date{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
  if (!date.ok() || hh > 23 || mm > 59 || ss > 59) return 0;
  const double days = static_cast<double>((sys_days(date) - kDateZero).count());
  const double time = (hh * 3600 + mm * 60 + ss) / 86400.0;
  // Matches the writer: "1899-12-29 06:00" reads as -1 - 0.25 = -1.25.
  return days < 0 ? days - time : days + time;
}

bool XmlTextToInteger(std::string_view text, int64_t& value) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (end != text.data() + text.size()) return false;
  // An out-of-range number has still consumed all its digits, so it is held to the int64 limit of
  // its sign instead of failing.
  if (error == std::errc::result_out_of_range) {
    number = text.front() == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  } else if (error != std::errc()) {
    return false;
  }
  value = number;
  return true;
}

int64_t XmlTextToIntegerIn(std::string_view text, int64_t default_value, int64_t low, int64_t high) {
  int64_t number = 0;
  if (!XmlTextToInteger(text, number)) return default_value;
  return number < low ? low : (number > high ? high : number);
}

void AppendXmlText(std::string& out, std::string_view text, bool escape) {
  if (text.empty()) return;
  std::string converted;
  // Text is converted on a non-UTF-8 code page. On a UTF-8 code page it is changed only when it
  // holds invalid sequences.
  if (!SystemCodePageIsUtf8()) {
    converted = CodePageToUtf8(text);
    text = converted;
  } else if (!IsValidUtf8(text)) {
    converted = SanitizeUtf8(text);
    text = converted;
  }
  if (escape) {
    AppendEscaped(out, text);
  } else {
    out.append(text);
  }
}

std::string XmlDecodeText(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  return TkxSgmlDocUtilities::UnescapeXml(text);
}

}  // namespace velmora
