/*
 * Copying a box carries only the two scan values; CombinedList is never copied and is built fresh
 * by MergeLists, which replaces any earlier combined list.
 */
#include "sitedata/uri_container_box.h"

namespace velmora {

TkxUriContainerBox::TkxUriContainerBox(const TkxUriContainerBox& other)
    : LastScanUpdate(other.LastScanUpdate), ImportanceScaleFactor(other.ImportanceScaleFactor) {}

TkxUriContainerBox& TkxUriContainerBox::operator=(const TkxUriContainerBox& other) {
  LastScanUpdate = other.LastScanUpdate;
  ImportanceScaleFactor = other.ImportanceScaleFactor;
  return *this;
}

TkxUriList& TkxUriContainerBox::MergeLists(const std::vector<TkxUriList*>& lists) {
  // Assigning the new list destroys the previous combined list, so references returned by an
  // earlier MergeLists call no longer point to a live list.
  CombinedList = std::make_unique<TkxUriList>();
  velmora::MergeLists(lists, *CombinedList);
  // The mode is set while the merged index is still unsorted, so SetCompareMode runs no sort under
  // the old mode; the single ordering comes from SetSorted.
  CombinedList->SetCompareMode(kUriCompareAddressExtern);
  CombinedList->SetSorted(true);
  return *CombinedList;
}

}  // namespace velmora
