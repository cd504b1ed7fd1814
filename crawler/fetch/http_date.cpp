/*
 * Parses an HTTP date in RFC 1123, RFC 850 or asctime form into a local date-time value, and
 * returns 0 for text that fits none of them or names an impossible date. DateScanner is a cursor
 * over the text that skips spaces, commas, hyphens and tabs before each word, number or time.
 * ParseHttpDate picks the form by whether a number or a word follows the optional weekday. It then
 * builds UTC seconds from std::chrono days since the epoch minus the zone offset, and hands them
 * to LocalDateTimeFromUtc.
 */
#include "crawler/fetch/http_date.h"

#include <chrono>
#include <ctime>
#include <string>

#include "foundation/date_time.h"
#include "foundation/text_mode.h"

namespace velmora {

namespace {

// A cursor over the date text that skips the separators the three forms use.
class DateScanner {
 public:
  explicit DateScanner(std::string_view text) : text_(text) {}

  void SkipSeparators() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == ',' || text_[pos_] == '-' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  bool AtEnd() {
    SkipSeparators();
    return pos_ >= text_.size();
  }
  // A run of letters, lower-cased.
  std::string Word() {
    SkipSeparators();
    std::string word;
    while (pos_ < text_.size() && IsLetter(text_[pos_])) word.push_back(LowerChar(text_[pos_++]));
    return word;
  }
  // A run of digits; -1 when there is none. `digits` receives how many were read.
  int Number(int* digits = nullptr) {
    SkipSeparators();
    int value = 0;
    int count = 0;
    // Reading stops after 9 digits, so the value stays below 1,000,000,000 and fits an int.
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9' && count < 9) {
      value = value * 10 + (text_[pos_++] - '0');
      ++count;
    }
    if (digits != nullptr) *digits = count;
    return count == 0 ? -1 : value;
  }
  // "hh:mm:ss" (seconds optional).
  bool Time(int& hour, int& minute, int& second) {
    hour = Number();
    if (hour < 0 || !Take(':')) return false;
    minute = Number();
    if (minute < 0) return false;
    second = Take(':') ? Number() : 0;
    return second >= 0;
  }
  // A zone: "+hhmm"/"-hhmm" or a name; the offset from GMT in minutes. False for an
  // unknown name.
  bool Zone(int& offset_minutes) {
    offset_minutes = 0;
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    // Text that ends before a zone counts as GMT, offset 0.
    if (pos_ >= text_.size()) return true;
    const char sign = text_[pos_];
    if (sign == '+' || sign == '-') {
      ++pos_;
      int digits = 0;
      const int value = Number(&digits);
      if (value < 0 || digits != 4) return false;
      // The four digits are hhmm: "+0130" reads 130, giving 1*60 + 30 = 90 minutes.
      offset_minutes = (value / 100) * 60 + value % 100;
      if (sign == '-') offset_minutes = -offset_minutes;
      return true;
    }
    const std::string name = Word();
    static constexpr struct {
      std::string_view name;
      int hours;
    } kZones[] = {{"gmt", 0},  {"ut", 0},   {"utc", 0},  {"z", 0},    {"est", -5}, {"edt", -4},
                  {"cst", -6}, {"cdt", -5}, {"mst", -7}, {"mdt", -6}, {"pst", -8}, {"pdt", -7}};
    for (const auto& zone : kZones) {
      if (zone.name == name) {
        offset_minutes = zone.hours * 60;
        return true;
      }
    }
    // A name missing from the table fails. An empty word succeeds as no zone, and ParseHttpDate's
    // AtEnd check then rejects any leftover text.
    return name.empty();
  }

 private:
  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  bool Take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// 1-12 for an English month name or its three-letter form, else 0.
int MonthNumber(std::string_view word) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  if (word.size() < 3) return 0;
  for (int i = 0; i < 12; ++i) {
    // Only the first three letters count, so both "January" and "Jan" give 1.
    if (word.substr(0, 3) == kMonths[i]) return i + 1;
  }
  return 0;
}

bool IsWeekday(std::string_view word) {
  static constexpr std::string_view kDays[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
  if (word.size() < 3) return false;
  for (std::string_view day : kDays) {
    if (word.substr(0, 3) == day) return true;
  }
  return false;
}

int FullYear(int year, int digits) {
  // Two-digit years pivot at 70: "94" becomes 1994 and "05" becomes 2005. Three or more digits are
  // taken as written.
  if (digits <= 2) return year < 70 ? 2000 + year : 1900 + year;
  return year;
}

double ToLocalDateTime(int year, int month, int day, int hour, int minute, int second, int zone_minutes) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // date.ok() rejects days such as February 30. A second of 60 is allowed for a leap second.
  // Failures return 0, the same value ParseHttpDate uses for unreadable text.
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return 0;
  // Subtracting the zone offset turns zone time into UTC: 12:00 at -0500 gives 17:00 UTC.
  const long long utc_seconds = static_cast<long long>(sys_days(date).time_since_epoch().count()) * 86400 +
                                hour * 3600 + minute * 60 + second - zone_minutes * 60LL;
  return LocalDateTimeFromUtc(static_cast<time_t>(utc_seconds));
}

}  // namespace

double ParseHttpDate(std::string_view text) {
  DateScanner scan(text);
  std::string word = scan.Word();
  // The weekday is optional, but any other leading word rejects the text.
  if (!word.empty() && !IsWeekday(word)) return 0;
  int day = 0;
  int month = 0;
  int year = 0;
  int year_digits = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  // A number here is the day of RFC 1123/850, and no number means the asctime form starting with
  // the month. This count is overwritten when the year is read.
  const int first = scan.Number(&year_digits);
  if (first >= 0) {
    // RFC 1123 or RFC 850: day, month name, year, time, zone.
    day = first;
    month = MonthNumber(scan.Word());
    year = scan.Number(&year_digits);
    if (year < 0 || !scan.Time(hour, minute, second)) return 0;
    year = FullYear(year, year_digits);
  } else {
    // asctime: month name, day, time, year.
    month = MonthNumber(scan.Word());
    day = scan.Number();
    if (day < 0 || !scan.Time(hour, minute, second)) return 0;
    year = scan.Number(&year_digits);
    if (year < 0) return 0;
    year = FullYear(year, year_digits);
  }
  if (month == 0) return 0;
  int zone = 0;
  // The zone must be the last item; anything after it besides separators rejects the date.
  if (!scan.Zone(zone) || !scan.AtEnd()) return 0;
  return ToLocalDateTime(year, month, day, hour, minute, second, zone);
}

}  // namespace velmora
