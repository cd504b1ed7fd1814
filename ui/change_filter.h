#pragma once

// The "Changes" quick filter of the data views: the addresses the last scan found new,
// changed or gone since the scan before it (change_report.h), looked up by full address.
// An address no longer linked at all has no record, so no row shows it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "sitedata/change_report.h"

namespace velmora {

class TkxUriInfo;

// In the order the page offers them.
enum class TChangeFilter : uint8_t { All, AnyChange, New, Changed, Gone };
inline constexpr int kChangeFilterCount = 5;

class TChangeLookup {
 public:
  // Takes the changes of `report` (null: the last scan had nothing to compare with).
  void SetReport(const TkxChangeReport* report);
  bool HasReport() const { return has_report_; }
  // Whether `record` passes `filter`; a node without a record passes only All.
  bool Accepts(TChangeFilter filter, const TkxUriInfo* record) const;

 private:
  bool has_report_ = false;
  // New, changed and gone addresses only: the others pass no filter but All.
  std::map<std::string, TkxAddressChange, std::less<>> changes_;
};

}  // namespace velmora
