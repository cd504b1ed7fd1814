/*
 * Paces the requests sent to one validation service. Acquire waits on changed_ until active_ is
 * below limit_ or the gate is stopped, takes a slot, then waits until next_allowed_ plus a short
 * stagger. Release draws a random pause that moves next_allowed_ forward and frees the slot. All
 * state sits under lock_, and every setter that affects a waiter notifies changed_ so that waiters
 * test their condition again.
 */
#include "crawler/validation/validation_gate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace velmora {

namespace {

// Seeded once for the process; callers hold their controller's lock, so the shared
// generator gets its own.
int32_t RandomBetween(int32_t low, int32_t high) {
  // Both statics are initialized once, in a thread-safe way, on the first call. Their mutex is
  // separate from each gate's lock_.
  static std::mutex generator_lock;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard<std::mutex> hold(generator_lock);
  // Reversed bounds collapse to low: (3000, 2000) gives 3000.
  if (high < low) high = low;
  return std::uniform_int_distribution<int32_t>(low, high)(generator);
}

}  // namespace

TkxValidationGate::TkxValidationGate(std::string service_address, TkxClock& clock)
    : service_address_(std::move(service_address)), clock_(clock) {}

bool TkxValidationGate::Acquire() {
  std::unique_lock<std::mutex> hold(lock_);
  const auto slot_free = [this] { return stopped_ || active_ < limit_; };
  while (!slot_free()) {
    // Each wait is capped at poll_interval_ms_, so slot_free is tested again even when no notify
    // arrives.
    clock_.WaitUntil(hold, changed_, clock_.Now() + std::chrono::milliseconds(poll_interval_ms_), slot_free);
  }
  if (stopped_) return false;
  // `before` is the number of slots already held. With limit 3 and a shortest pause of 3000 ms, it
  // gives extras of 0, 1000 and 2000 ms.
  const int32_t before = active_++;
  // Later starts of one burst are spread over the shortest pause.
  const auto extra = std::chrono::milliseconds(
      std::lround(static_cast<double>(before) / static_cast<double>(limit_) * shortest_pause_ms_));
  const TkxClock::TimePoint start_at = std::max(next_allowed_, clock_.Now()) + extra;
  // A stop ends the wait at once rather than after the pause, which may be 50 s.
  if (clock_.WaitUntil(hold, changed_, start_at, [this] { return stopped_; })) {
    // A stop during the pause gives the slot back and wakes the other waiters, so Release is not
    // owed.
    --active_;
    changed_.notify_all();
    return false;
  }
  return true;
}

void TkxValidationGate::Release(int32_t factor) {
  std::lock_guard<std::mutex> hold(lock_);
  // With pauses of 3000 and 6000 ms, factor 1 draws between 3000 and 6000 ms, and factor 5 between
  // 15000 and 30000 ms.
  const int32_t pause = RandomBetween(factor * shortest_pause_ms_, factor * longest_pause_ms_);
  next_allowed_ = clock_.Now() + std::chrono::milliseconds(pause);
  // The count is never lowered below zero, even by a Release that had no matching Acquire.
  if (active_ > 0) --active_;
  changed_.notify_all();
}

void TkxValidationGate::SetStopped(bool stopped) {
  std::lock_guard<std::mutex> hold(lock_);
  stopped_ = stopped;
  changed_.notify_all();
}

bool TkxValidationGate::Stopped() const {
  std::lock_guard<std::mutex> hold(lock_);
  return stopped_;
}

int32_t TkxValidationGate::Limit() const {
  std::lock_guard<std::mutex> hold(lock_);
  return limit_;
}

void TkxValidationGate::SetLimit(int32_t limit) {
  std::lock_guard<std::mutex> hold(lock_);
  limit_ = limit;
  changed_.notify_all();
}

void TkxValidationGate::SetPauses(int32_t shortest_ms, int32_t longest_ms) {
  std::lock_guard<std::mutex> hold(lock_);
  shortest_pause_ms_ = shortest_ms;
  longest_pause_ms_ = longest_ms;
}

void TkxValidationGate::SetPollInterval(int32_t ms) {
  std::lock_guard<std::mutex> hold(lock_);
  poll_interval_ms_ = ms;
}

int32_t TkxValidationGate::ActiveRequests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return active_;
}

}  // namespace velmora
