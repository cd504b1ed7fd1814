#pragma once

#include <cstdint>
#include <vector>

#include "foundation/critical_section.h"

namespace velmora {

class TkxThread;

// Worker limiter. Every field is read and written under Lock by its user. The crawler
// uses Limit as its run state: n >= 0 allows n workers (0 = none), -1 means stop.
struct TkxThreadManagerCounterLight {
  TkxCriticalSection Lock;
  int32_t Active = 0;
  int32_t Limit = 0;
};

// Worker slots. Every field is read and written under Lock by its user.
struct TkxThreadManagerListLight {
  TkxCriticalSection Lock;
  std::vector<TkxThread*> Slots;
  int32_t LastUsed = 0;
};

}  // namespace velmora
