/*
 * Checks the scan progress reporter in both of its modes. On a terminal it redraws one line,
 * starting with a carriage return and ending with an erase-to-end-of-line escape, and a step made
 * right after Start prints nothing. End finishes that line with one newline, and a second End adds
 * nothing. Anywhere else it prints full plain lines, every 3 s in this run.
 */
#include "project/scan_progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velmora {
namespace {

// 20 internal addresses, 12 pages analysed, 8 complete, 3 external.
constexpr TkxFetchProgressCounters kCounters = {12, 0, 8, 20, 0, 3, 0, 0, 0};

TEST(ScanProgress, TerminalRewritesOneLineInPlace) {
  // The rate divides the first counter by the elapsed seconds, so 12 / 4 s gives 3.0, and a zero
  // elapsed time gives 0.0 instead of a division by zero. 3723000 ms shows as 62:03, so minutes do
  // not roll over into hours.
  EXPECT_EQ(ScanProgressTerminalLine(kCounters, 4000), "velmora: 8 done, 12 queued, 3.0 pages/s, 0:04");
  EXPECT_EQ(ScanProgressTerminalLine({0, 0, 5, 3, 0, 0, 0, 0, 0}, 0), "velmora: 5 done, 0 queued, 0.0 pages/s, 0:00");
  EXPECT_EQ(ScanProgressTerminalLine(kCounters, 3723000), "velmora: 8 done, 12 queued, 0.0 pages/s, 62:03");

  std::ostringstream out;
  TScanProgress progress(out, true);
  progress.Start();
  progress.Step(kCounters, 100);  // too soon after the start
  progress.Step(kCounters, 500);
  progress.Step(kCounters, 1000);
  progress.End();
  progress.End();  // nothing left to end
  EXPECT_EQ(out.str(),
            "\rvelmora: 8 done, 12 queued, 24.0 pages/s, 0:00\x1b[K"
            "\rvelmora: 8 done, 12 queued, 12.0 pages/s, 0:01\x1b[K\n");
}

TEST(ScanProgress, ElsewherePlainLinesEveryFewSeconds) {
  std::ostringstream out;
  TScanProgress progress(out, false);
  progress.Start();
  // Steps come every 250 ms up to 7 s, yet only the 3 s and 6 s marks print, and End adds no line
  // in this mode.
  for (int64_t ms = 250; ms <= 7000; ms += 250) progress.Step(kCounters, ms);
  progress.End();
  EXPECT_EQ(out.str(),
            "velmora: scan: 20 internal addresses, 12 pages analysed, 8 complete, 3 external addresses, 3 s\n"
            "velmora: scan: 20 internal addresses, 12 pages analysed, 8 complete, 3 external addresses, 6 s\n");
}

}  // namespace
}  // namespace velmora
