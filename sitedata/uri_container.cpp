/*
 * Hands out records numbered from the container's own counter and copies or resets the scan-wide
 * values that a list and a tree share. CopyScanValuesFrom and ClearTotals both work on the same
 * six page and reference totals, so a field added to those totals needs to be handled in both.
 */
#include "sitedata/uri_container.h"

#include "sitedata/uri_info.h"

namespace velmora {

TkxUriInfo* TkxUriContainer::CreateRecord(bool with_extension) {
  return new TkxUriInfo(&IdCounter, with_extension);
}

void TkxUriContainer::CopyScanValuesFrom(const TkxUriContainer& other) {
  // Name is not copied, so each container keeps its own name.
  IdCounter = other.IdCounter;
  RootPath = other.RootPath;
  SharedStrings = other.SharedStrings;
  DataExRefs = other.DataExRefs;
  DataExSres = other.DataExSres;
  AllPagesTo = other.AllPagesTo;
  MinPagesTo = other.MinPagesTo;
  MaxPagesTo = other.MaxPagesTo;
  AllRefersTo = other.AllRefersTo;
  MinRefersTo = other.MinRefersTo;
  MaxRefersTo = other.MaxRefersTo;
}

void TkxUriContainer::ClearTotals() {
  AllPagesTo = MinPagesTo = MaxPagesTo = 0;
  AllRefersTo = MinRefersTo = MaxRefersTo = 0;
}

}  // namespace velmora
