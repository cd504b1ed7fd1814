#pragma once

// The hosts of one scan that cannot be reached at all: a name that does not resolve, or
// a port that refuses every connection. A page (or a script the link search reads) may
// name such a host hundreds of times; each request would look the name up again and sit
// through the retry pauses. Once a request of a host has failed without any answer, the
// host is examined once (its name looked up, a connection tried); when it is unresolvable
// or refusing, every later address of that host takes the same response code at once.
//
// A failure through a proxy says nothing about the host, so with a proxy set (the
// project's, or the proxy variables of the environment) nothing is examined or kept.
//
// Thread safety: every operation may be called from any thread.

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "crawler/options/crawl_options.h"

namespace velmora {

enum class TkxHostState : uint8_t {
  Unknown,       // not examined, or answering
  Unresolvable,  // the name does not resolve: asking again is pointless
  Refusing,      // every address of the name refuses connections on the port
};

class TkxHostFailures {
 public:
  // The response code remembered for the host of `address`; 0 when none is.
  int KnownFailure(std::string_view address);

  // After a request of `address` ended with `code` and no answer: examines the host the
  // first time one of its requests fails so and remembers `code` for it when it is
  // unresolvable or refusing. Later calls for the same host return what was found, after
  // waiting for an examination under way.
  TkxHostState Examine(std::string_view address, int code, const TkxWebSiteLinksFetcher_Options& settings);

 private:
  struct Entry {
    TkxHostState State = TkxHostState::Unknown;
    int Code = 0;
    bool Examined = false;
  };

  std::mutex lock_;
  std::condition_variable examined_;
  std::unordered_map<std::string, Entry> hosts_;  // by "host:port", lower-cased
};

// What looking up `host` and connecting to `port` on each of its addresses finds; waits
// at most `connect_timeout_ms` per address.
TkxHostState ExamineHost(const std::string& host, uint16_t port, int connect_timeout_ms);

}  // namespace velmora
