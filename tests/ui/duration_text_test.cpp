/*
 * Checks how DurationText turns a millisecond count into words: each non-zero unit gets a number
 * and a singular or plural word, with the words read from the language controller.
 */
#include "ui/duration_text.h"

#include <gtest/gtest.h>

#include "text/language_controller.h"

namespace velmora {
namespace {

TEST(DurationText, NamesEachNonZeroPartWithItsSingularOrPluralWord) {
  TkxlgLanguageController language;
  const TkxlgDateTimeWords words = ReadDateTimeWords(language);
  const std::pair<int64_t, const char*> cases[] = {
      {61'000, "1 minute 1 second"},
      {120'000, "2 minutes"},
      {3'723'000, "1 hour 2 minutes 3 seconds"},
      {90'061'999, "1 day 1 hour 1 minute 1 second"},
      {999, "0 seconds"},
      {0, ""},
  };
  // For example, 90,061,999 ms is 86,400,000 + 3,600,000 + 60,000 + 1,000 ms plus 999 ms that are
  // dropped, which gives 1 day 1 hour 1 minute 1 second. 999 alone still gives "0 seconds", while
  // 0 gives empty text.
  for (const auto& [ms, text] : cases) EXPECT_EQ(DurationText(ms, words), text) << ms;
}

}  // namespace
}  // namespace velmora
