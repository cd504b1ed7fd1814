#pragma once

// What a rescan changed, address by address: the previous scan's answers against this
// one's (both as response facts, response_facts.h). Data for the command line's summary,
// the window's views and the "--export-changes" CSV (project/changes_export.h).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sitedata/response_facts.h"

namespace velmora {

enum class TkxAddressChange : uint8_t {
  New,        // not answered before, answers now
  Changed,    // answered both times, with another body (or code, size, time where no hash is known)
  Unchanged,  // answered both times with the same body
  Gone,       // answered with 2xx before; 404 or 410 now, or no longer linked at all
  Failed,     // any other error now
};
inline constexpr std::size_t kAddressChangeCount = 5;

// "new", "changed", "unchanged", "gone", "failed".
std::string_view AddressChangeName(TkxAddressChange change);

struct TkxAddressChangeEntry {
  std::string Address;
  TkxAddressChange Change = TkxAddressChange::New;
  TkxResponseFacts Old;  // empty (code 0) when the address is new
  TkxResponseFacts New;  // empty (code 0) when the address was not reached this time
};

struct TkxChangeReport {
  std::vector<TkxAddressChangeEntry> Entries;  // by address
  std::array<int64_t, kAddressChangeCount> Counts{};

  int64_t Count(TkxAddressChange change) const { return Counts[static_cast<std::size_t>(change)]; }
};

// Compares two scans. Addresses of `previous` missing from `current` count as gone when
// they answered 2xx before and `complete` (the scan ran to its end, so it would have
// reached them); otherwise they are left out.
TkxChangeReport CompareScans(const TkxResponseFactsTable& previous, const TkxResponseFactsTable& current,
                             bool complete);

// "12 new, 3 changed, 570 unchanged, 1 gone, 0 failed".
std::string ChangeReportCounts(const TkxChangeReport& report);

}  // namespace velmora
