#pragma once

// Pages per second over a scan, from the samples of its analysed-pages counter that the
// window takes on every refresh. No Qt.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace velmora {

class TPageRateHistory {
 public:
  struct Sample {
    int64_t ElapsedMs;
    double PagesPerSecond;  // over the window before this sample
  };

  // `window_ms`: how far back a rate looks; `kept`: how many samples the chart keeps.
  explicit TPageRateHistory(int64_t window_ms = 1000, std::size_t kept = 480) : window_ms_(window_ms), kept_(kept) {}

  void Clear();
  // The counter read at `elapsed_ms`; samples must come in time order (an earlier or
  // equal time is ignored).
  void Add(int64_t elapsed_ms, int64_t pages);

  // The latest rate; 0 before two samples.
  double Current() const { return rates_.empty() ? 0.0 : rates_.back().PagesPerSecond; }
  const std::deque<Sample>& Rates() const { return rates_; }
  double Highest() const;

 private:
  struct Reading {
    int64_t ElapsedMs;
    int64_t Pages;
  };
  int64_t window_ms_;
  std::size_t kept_;
  std::deque<Reading> readings_;  // the readings inside the window, and one before it
  std::deque<Sample> rates_;
};

}  // namespace velmora
