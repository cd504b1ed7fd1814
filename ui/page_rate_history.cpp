/*
 * Turns counter readings into windowed rates: each Add stores a reading, trims old ones, and
 * derives one rate sample.
 */
#include "ui/page_rate_history.h"

#include <algorithm>

namespace velmora {

void TPageRateHistory::Clear() {
  readings_.clear();
  rates_.clear();
}

void TPageRateHistory::Add(int64_t elapsed_ms, int64_t pages) {
  if (!readings_.empty() && elapsed_ms <= readings_.back().ElapsedMs) return;
  readings_.push_back({elapsed_ms, pages});
  // Keep one reading at or before the window's start, so the rate spans the whole window.
  while (readings_.size() > 2 && readings_[1].ElapsedMs <= elapsed_ms - window_ms_) readings_.pop_front();
  if (readings_.size() < 2) return;
  const Reading& from = readings_.front();
  const double seconds = static_cast<double>(elapsed_ms - from.ElapsedMs) / 1000.0;
  rates_.push_back({elapsed_ms, static_cast<double>(pages - from.Pages) / seconds});
  if (rates_.size() > kept_) rates_.pop_front();
}

double TPageRateHistory::Highest() const {
  double highest = 0.0;
  for (const Sample& sample : rates_) highest = std::max(highest, sample.PagesPerSecond);
  return highest;
}

}  // namespace velmora
