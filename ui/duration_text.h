#pragma once

// The "Time used" text of the progress page.

#include <cstdint>
#include <string>

#include "text/builtin_messages.h"

namespace velmora {

// Whole days, hours, minutes and seconds, each part that is not zero written as the
// number, a blank and the unit word (singular for 1), parts separated by a blank;
// milliseconds are not shown (3,723,000 ms: "1 hour 2 minutes 3 seconds"); less than
// a second is "0 seconds", nothing is "".
std::string DurationText(int64_t milliseconds, const TkxlgDateTimeWords& words);

}  // namespace velmora
