#pragma once

// The broken links of a scan: every address that answered with an error (4xx, 5xx or no
// usable answer), with the pages that link to it or use it, taken from the records'
// relation lists. No Qt.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class TkxUriTree;

struct TBrokenLink {
  std::string Address;
  uint8_t ResponseCode = 0;             // response code index
  std::vector<std::string> LinkedFrom;  // pages linking here or using it, in list order
};

// The failing addresses of both trees (either may be null), internal ones first, each
// tree in its order.
std::vector<TBrokenLink> FindBrokenLinks(const TkxUriTree* internal, const TkxUriTree* external);

}  // namespace velmora
