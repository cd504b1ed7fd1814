#pragma once

// The three date forms HTTP allows (RFC 1123 "Sun, 06 Nov 1994 08:49:37 GMT", RFC 850
// "Sunday, 06-Nov-94 08:49:37 GMT" and asctime "Sun Nov  6 08:49:37 1994"), read leniently
// as pages write them in <meta http-equiv="last-modified">.

#include <string_view>

namespace velmora {

// The date as local date-time in days since 1899-12-30, or 0 when the text is not one of
// the three forms or names an impossible date. A numeric zone ("+0200") or a named one
// ("GMT", "UTC", "EST", ...) is honoured; without a zone the time counts as GMT. Two-digit
// years below 70 are taken as 20xx. Pure: any thread may call it.
double ParseHttpDate(std::string_view text);

}  // namespace velmora
