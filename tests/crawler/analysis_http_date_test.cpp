#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "crawler/fetch/http_date.h"

namespace velmora {
namespace {

// Sets the process's time zone for one test and puts the old one back, so the local
// date-time the parser returns can be checked to the second.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// Days since 1899-12-30 and the time of day, compared as whole seconds.
long long Seconds(long long days, int hour, int minute, int second) {
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

long long SecondsOf(double date) {
  return std::llround(date * 86400.0);
}

constexpr long long k1994_11_06 = 34644;

// Texts that all name one moment.
struct DateCase {
  long long seconds;
  std::vector<const char*> texts;
};

TEST(HttpDate, ThreeFormsTwoDigitYearsAndZonesGiveTheExactTime) {
  ScopedTimeZone utc("UTC0");
  const DateCase cases[] = {
      // The three forms, then as pages write them: any case, no weekday, no zone, full names.
      {Seconds(k1994_11_06, 8, 49, 37),
       {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
        "sun, 06 nov 1994 08:49:37 gmt", "06 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37",
        "Sunday, 06 November 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 06 Nov 1994 08:49:37 Z",
        "Sun, 06 Nov 1994 10:49:37 +0200"}},
      {Seconds(k1994_11_06, 8, 49, 0), {"Sun, 06 Nov 1994 08:49 GMT"}},
      // Two-digit years: 70 to 99 are 19xx, below 70 20xx.
      {Seconds(25569, 0, 0, 0), {"Thursday, 01-Jan-70 00:00:00 GMT"}},
      {Seconds(62093, 23, 59, 59), {"Tuesday, 31-Dec-69 23:59:59 GMT"}},
      {Seconds(36585, 12, 0, 0), {"Tuesday, 29-Feb-00 12:00:00 GMT"}},
      // Zones, named and numeric, moving the moment across midnight.
      {Seconds(k1994_11_06, 13, 49, 37), {"Sun, 06 Nov 1994 08:49:37 EST", "Sun, 06 Nov 1994 06:49:37 PDT"}},
      {Seconds(k1994_11_06, 10, 19, 37), {"Sun, 06 Nov 1994 08:49:37 -0130"}},
      {Seconds(k1994_11_06 - 1, 23, 0, 0), {"Sun, 06 Nov 1994 01:00:00 +0200"}},
      {Seconds(k1994_11_06 + 1, 0, 30, 0), {"Sun, 06 Nov 1994 22:30:00 -0200"}},
  };
  for (const DateCase& c : cases) {
    for (const char* text : c.texts) EXPECT_EQ(SecondsOf(ParseHttpDate(text)), c.seconds) << text;
  }
}

TEST(HttpDate, ResultIsInTheLocalZone) {
  // Central European time without a zone database: +1 in winter, +2 in summer.
  ScopedTimeZone central("CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(SecondsOf(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT")), Seconds(k1994_11_06, 9, 49, 37));
  EXPECT_EQ(SecondsOf(ParseHttpDate("Mon, 01 Jul 2024 23:30:00 GMT")), Seconds(45474 + 1, 1, 30, 0));
}

TEST(HttpDate, BadInputGivesZero) {
  ScopedTimeZone utc("UTC0");
  for (const char* text : {
           "", "   ", "yesterday",
           "Blursday, 06 Nov 1994 08:49:37 GMT",  // not a weekday
           "Sun, 06 Foo 1994 08:49:37 GMT",       // not a month
           "Sun, 31 Feb 1994 08:49:37 GMT",       // no such day
           "Sun, 00 Nov 1994 08:49:37 GMT",
           "Sun, 06 Nov 1994 24:00:00 GMT",  // no such hour
           "Sun, 06 Nov 1994 08:60:00 GMT",
           "Sun, 06 Nov 1994",  // no time
           "Sun, 06 Nov 1994 08 GMT",
           "Sun, 06 Nov 1994 08:49:37 XYZ",        // unknown zone
           "Sun, 06 Nov 1994 08:49:37 +02",        // numeric zones have four digits
           "Sun, 06 Nov 1994 08:49:37 GMT extra",  // trailing text
           "Sun Nov  6 08:49:37",                  // asctime without its year
       }) {
    EXPECT_EQ(ParseHttpDate(text), 0.0) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace velmora
