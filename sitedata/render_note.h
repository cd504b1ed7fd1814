#pragma once

// What rendering one page with its scripts told, kept for the exports; the data files do not hold it.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct TkxRenderNote {
  std::string Address;
  bool Rendered = false;  // the page settled and the links of its final document were read
  std::string Failure;    // why not; empty when rendered
  // Addresses the render found (asked for while loading, or linked from the final
  // document) that the page as the server sent it does not name.
  int32_t OnlyRenderFound = 0;
  int32_t Milliseconds = 0;
};

// "<n> pages, <f> failed, <a> addresses only the render found", for the end of a scan.
std::string RenderTally(const std::vector<TkxRenderNote>& notes);

}  // namespace velmora
