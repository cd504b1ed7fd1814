/*
 * Turns a Unix time into local days since 1899-12-30 by adding that moment's zone offset and
 * scaling seconds to days.
 */
#include "foundation/date_time.h"

namespace velmora {

double LocalDateTimeFromUtc(std::time_t utc_seconds, double fraction) {
  std::tm local{};
  if (localtime_r(&utc_seconds, &local) == nullptr) return 0;
  const double local_seconds = static_cast<double>(utc_seconds) + static_cast<double>(local.tm_gmtoff) + fraction;
  // Example: utc 0, offset 3600 gives 3600 / 86400 + 25569 = 25569.041667.
  return local_seconds / kSecondsPerDay + kUnixEpochInDays;
}

double LocalDateTimeNow() {
  return LocalDateTimeFromUtc(std::time(nullptr));
}

}  // namespace velmora
