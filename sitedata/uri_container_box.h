#pragma once

// Scan-wide values kept beside the two address trees, and the combined list that the
// importance and change-frequency computations run over.

#include <memory>
#include <vector>

#include "sitedata/uri_list.h"

namespace velmora {

class TkxUriContainerBox {
 public:
  TkxUriContainerBox() = default;
  // Copies LastScanUpdate and ImportanceScaleFactor only.
  TkxUriContainerBox(const TkxUriContainerBox& other);
  TkxUriContainerBox& operator=(const TkxUriContainerBox& other);

  // Builds CombinedList from `lists` (sharing their records, not owning them), by
  // whole address (compare mode 2), sorted.
  TkxUriList& MergeLists(const std::vector<TkxUriList*>& lists);
  void FreeCombinedList() { CombinedList.reset(); }

  std::unique_ptr<TkxUriList> CombinedList;  // only while the scores are computed
  double LastScanUpdate = 0;                 // days since 30 Dec 1899
  double ImportanceScaleFactor = 0;
};

}  // namespace velmora
