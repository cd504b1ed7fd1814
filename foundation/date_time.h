#pragma once

// The one date-time form of records, data files, cookies and options: days since
// 1899-12-30 as a double, the fraction being the time of day, in local time.

#include <ctime>

namespace velmora {

inline constexpr double kUnixEpochInDays = 25569.0;  // 1970-01-01 counted from 1899-12-30
inline constexpr double kSecondsPerDay = 86400.0;

// The moment `utc_seconds` (since 1970, plus `fraction` of a second) as local date-time;
// 0 when the system cannot convert it.
double LocalDateTimeFromUtc(std::time_t utc_seconds, double fraction = 0);
// Now as local date-time.
double LocalDateTimeNow();

}  // namespace velmora
