#pragma once

// A running scan's progress on standard error. On a terminal one line is rewritten in
// place (addresses done and queued, pages per second, elapsed time); elsewhere (cron,
// pipes, log files) a plain line is written every few seconds, so logs stay readable.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "crawler/session/crawl_session.h"

namespace velmora {

// "velmora: scan: 18 internal addresses, 12 pages analysed, 13 complete, 0 external
// addresses, 4 s": the plain line.
std::string ScanProgressPlainLine(const TkxFetchProgressCounters& counters, int64_t elapsed_ms);
// "velmora: 13 done, 5 queued, 3.0 pages/s, 0:04": the line shown in place. Done are the
// internal pages with every reference resolved, queued the other internal addresses;
// pages per second count the pages analysed.
std::string ScanProgressTerminalLine(const TkxFetchProgressCounters& counters, int64_t elapsed_ms);

class TScanProgress {
 public:
  TScanProgress(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

  // A new scan starts.
  void Start() { last_ms_ = 0; }
  // Called at every wait step of the scan.
  void Step(const TkxFetchProgressCounters& counters, int64_t elapsed_ms);
  // Ends the line shown in place, so what follows starts on a line of its own.
  void End();

 private:
  std::ostream& out_;
  bool terminal_;
  bool line_open_ = false;
  int64_t last_ms_ = 0;
};

}  // namespace velmora
