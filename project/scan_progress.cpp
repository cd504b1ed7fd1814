/*
 * Turns the crawl's progress counters into status lines on a stream. On a terminal one line is
 * rewritten in place; elsewhere a full summary line is written per interval. TScanProgress
 * throttles Step by elapsed time, and End closes a line left open. Since Start sets the mark to
 * zero, a scan's first line appears only after one full interval.
 */
#include "project/scan_progress.h"

#include <cstdio>
#include <ostream>

namespace velmora {
namespace {

// Least gap between two written lines; Step writes nothing until this many milliseconds have
// passed since the last one.
constexpr int64_t kPlainEveryMs = 3000;
constexpr int64_t kTerminalEveryMs = 250;

}  // namespace

std::string ScanProgressPlainLine(const TkxFetchProgressCounters& c, int64_t elapsed_ms) {
  return "velmora: scan: " + std::to_string(c[3]) + " internal addresses, " + std::to_string(c[0]) +
         " pages analysed, " + std::to_string(c[2]) + " complete, " + std::to_string(c[5]) + " external addresses, " +
         std::to_string(elapsed_ms / 1000) + " s";
}

std::string ScanProgressTerminalLine(const TkxFetchProgressCounters& c, int64_t elapsed_ms) {
  // Internal addresses not yet complete, held at zero should the complete count pass the address
  // count; 18 addresses with 13 complete give 5 queued.
  const int32_t queued = c[3] > c[2] ? c[3] - c[2] : 0;
  // Pages analysed per second; 12 pages in 4000 ms give 3.0, and a zero elapsed time gives 0.0.
  const double rate = elapsed_ms > 0 ? c[0] * 1000.0 / static_cast<double>(elapsed_ms) : 0.0;
  // Whole seconds shown as minutes and seconds; 65000 ms gives "1:05".
  const int64_t seconds = elapsed_ms / 1000;
  char text[128];
  std::snprintf(text, sizeof text, "velmora: %d done, %d queued, %.1f pages/s, %lld:%02lld", c[2], queued, rate,
                static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
  return text;
}

void TScanProgress::Step(const TkxFetchProgressCounters& counters, int64_t elapsed_ms) {
  if (elapsed_ms - last_ms_ < (terminal_ ? kTerminalEveryMs : kPlainEveryMs)) return;
  last_ms_ = elapsed_ms;
  if (!terminal_) {
    out_ << ScanProgressPlainLine(counters, elapsed_ms) << std::endl;
    return;
  }
  // Back to the line's start, the new text, then clear what a longer line left.
  out_ << '\r' << ScanProgressTerminalLine(counters, elapsed_ms) << "\x1b[K" << std::flush;
  // Marks that the cursor sits after in-place text, so End knows it must move to a new line.
  line_open_ = true;
}

void TScanProgress::End() {
  if (line_open_) out_ << '\n';
  line_open_ = false;
}

}  // namespace velmora
