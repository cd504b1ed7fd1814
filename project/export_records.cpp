/*
 * Helpers shared by the exports: a flat list of a tree's requested records, and dates written as
 * W3C date-times in UTC.
 */
#include "project/export_records.h"

#include <cmath>
#include <ctime>

#include "foundation/date_time.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_tree.h"

namespace velmora {

std::vector<const TkxUriInfo*> ExportedRecords(const TkxUriTree* tree) {
  std::vector<const TkxUriInfo*> records;
  if (tree == nullptr) return records;
  TkxUriList list;
  TreeToList(*tree, list);
  records.reserve(static_cast<std::size_t>(list.Count()));
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TkxUriInfo* record = list.Record(i);
    // Placeholder records carry the virtual response index and are left out.
    if (record->ResponseCode != kResponseIndexVirtual) records.push_back(record);
  }
  return records;
}

std::string W3cDateTimeUtc(double days) {
  // Written as a negation so that a NaN date also counts as no date.
  if (!(days >= 1)) return {};
  // The fields of the local time, read as if they were UTC, then taken as local time.
  const auto as_if_utc = static_cast<std::time_t>(std::llround((days - kUnixEpochInDays) * kSecondsPerDay));
  std::tm fields{};
  if (gmtime_r(&as_if_utc, &fields) == nullptr) return {};
  // With -1, mktime decides summer time for that local date. In a zone two hours ahead, a local
  // 11:30 becomes 09:30Z.
  fields.tm_isdst = -1;
  const std::time_t when = std::mktime(&fields);
  std::tm utc{};
  if (when == static_cast<std::time_t>(-1) || gmtime_r(&when, &utc) == nullptr) return {};
  char text[32];
  const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string(text, size);
}

}  // namespace velmora
