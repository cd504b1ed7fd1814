#pragma once

// Paces the requests a scan sends to one online validation service: at most `Limit` at
// once, and every start waits for the common next-allowed time that each finished
// request pushes out by a random pause, so many workers still reach the service one
// after another. Any thread may use one controller.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/steady_clock.h"

namespace velmora {

class TkxValidationGate {
 public:
  // `service_address` is the service's root, ending with "/".
  explicit TkxValidationGate(std::string service_address, TkxClock& clock = SystemClock());
  TkxValidationGate(const TkxValidationGate&) = delete;
  TkxValidationGate& operator=(const TkxValidationGate&) = delete;

  // Waits for a free slot and then for the pause; false when stopped meanwhile (the
  // slot is then given back). Every true must be followed by one Release.
  bool Acquire();
  // Ends a request: the next start waits a random time between factor × shortest and
  // factor × longest pause from now (factor 1 normally, 5 after the service aborted).
  void Release(int32_t factor);
  // While set, waiting requests give up and new ones are refused.
  void SetStopped(bool stopped);
  bool Stopped() const;

  // Settings; 0 or less switches this validation off.
  int32_t Limit() const;
  void SetLimit(int32_t limit);
  void SetPauses(int32_t shortest_ms, int32_t longest_ms);
  void SetPollInterval(int32_t ms);

  const std::string& ServiceAddress() const { return service_address_; }
  // Requests under way (for the tests and the owner's display).
  int32_t ActiveRequests() const;

 private:
  const std::string service_address_;
  TkxClock& clock_;
  mutable std::mutex lock_;
  std::condition_variable changed_;  // a slot came free or the stop flag changed
  int32_t active_ = 0;
  TkxClock::TimePoint next_allowed_{};
  bool stopped_ = false;
  int32_t limit_ = 1;
  int32_t longest_pause_ms_ = 6000;
  int32_t shortest_pause_ms_ = 3000;
  int32_t poll_interval_ms_ = 1000;
};

}  // namespace velmora
