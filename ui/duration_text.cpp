#include "ui/duration_text.h"

#include <array>
#include <utility>

namespace velmora {
namespace {

// Indexes into the date and time words.
constexpr int kDay = 3;
constexpr int kHour = 4;
constexpr int kMinute = 5;
constexpr int kSecond = 6;

}  // namespace

std::string DurationText(int64_t milliseconds, const TkxlgDateTimeWords& words) {
  const int64_t seconds = milliseconds / 1000;
  const std::array<std::pair<int64_t, int>, 4> parts{{
      {seconds / 86400, kDay},
      {seconds / 3600 % 24, kHour},
      {seconds / 60 % 60, kMinute},
      {seconds % 60, kSecond},
  }};
  std::string text;
  for (const auto& [count, word] : parts) {
    if (count == 0) continue;
    if (!text.empty()) text += ' ';
    text += std::to_string(count) + ' ' + (count == 1 ? words.Singular[word] : words.Plural[word]);
  }
  // A scan shorter than a second shows "0 seconds" rather than an empty field.
  if (text.empty() && milliseconds > 0) text = "0 " + words.Plural[kSecond];
  return text;
}

}  // namespace velmora
