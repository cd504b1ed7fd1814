#pragma once

#include <string>
#include <string_view>

namespace velmora {

struct TkxMetaRefresh {
  int Delay = 0;
  int Position = 0;  // 1-based position of the address in the content, 0 without one
  std::string Address;
};

class TkxHtmlDocUtilities {
 public:
  // Parses the content of <meta http-equiv="refresh">, e.g. "5; URL=page.html". The
  // address is taken as written (quotes are not removed).
  static TkxMetaRefresh ParseMetaRefresh(std::string_view content);
};

}  // namespace velmora
