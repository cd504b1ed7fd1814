#pragma once

// A read or write of a file range that the system may do in parts: repeated until the
// whole range is done, over interruptions by signals.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace velmora {

// Calls `step(done)` (one pread or pwrite from `done` bytes on) until `size` bytes are
// done; false with errno set, `short_error` when the file gave no more.
template <class Step>
bool TransferWhole(std::size_t size, int short_error, Step step) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = step(done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = short_error;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace velmora
