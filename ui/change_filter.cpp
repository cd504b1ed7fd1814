/*
 * Filters address records by the change a report found for them. SetReport indexes the report's
 * entries by address, and Accepts then answers for each record from that index alone.
 */
#include "ui/change_filter.h"

#include "sitedata/uri_info.h"

namespace velmora {

void TChangeLookup::SetReport(const TkxChangeReport* report) {
  changes_.clear();
  has_report_ = report != nullptr;
  // A null report leaves the index empty, so afterwards only the All filter accepts any record.
  if (report == nullptr) return;
  for (const TkxAddressChangeEntry& entry : report->Entries) {
    // Only new, changed and gone entries are indexed; an address with any other change kind is
    // treated as unchanged.
    if (entry.Change == TkxAddressChange::New || entry.Change == TkxAddressChange::Changed ||
        entry.Change == TkxAddressChange::Gone) {
      changes_.emplace(entry.Address, entry.Change);
    }
  }
}

bool TChangeLookup::Accepts(TChangeFilter filter, const TkxUriInfo* record) const {
  if (filter == TChangeFilter::All) return true;
  // Without a record, every filter but All rejects it.
  if (record == nullptr) return false;
  const auto found = changes_.find(record->GetFullAddress());
  if (found == changes_.end()) return false;
  switch (filter) {
    case TChangeFilter::AnyChange:
      return true;
    case TChangeFilter::New:
      return found->second == TkxAddressChange::New;
    case TChangeFilter::Changed:
      return found->second == TkxAddressChange::Changed;
    case TChangeFilter::Gone:
      return found->second == TkxAddressChange::Gone;
    default:
      return false;
  }
}

}  // namespace velmora
