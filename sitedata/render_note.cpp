/*
 * Builds the end-of-scan tally line from the render notes.
 */
#include "sitedata/render_note.h"

namespace velmora {

std::string RenderTally(const std::vector<TkxRenderNote>& notes) {
  int64_t failed = 0;
  int64_t only_render = 0;
  for (const TkxRenderNote& note : notes) {
    // Failures are counted from Rendered alone. OnlyRenderFound is summed over all notes in 64
    // bits.
    if (!note.Rendered) ++failed;
    only_render += note.OnlyRenderFound;
  }
  return std::to_string(notes.size()) + " pages, " + std::to_string(failed) + " failed, " +
         std::to_string(only_render) + " addresses only the render found";
}

}  // namespace velmora
