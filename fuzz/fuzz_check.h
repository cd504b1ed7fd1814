#pragma once

#include <cstdlib>

// A broken property of a fuzz target: abort, so that the fuzzer keeps the input and the
// seed replay fails.
inline void Check(bool condition) {
  if (!condition) std::abort();
}
