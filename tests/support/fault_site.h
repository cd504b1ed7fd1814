#pragma once

// A synthetic site of numbered pages behind a server that fails some of its answers on
// purpose, for the soak: 2 % "500 Internal Server Error", 1 % a connection reset after
// the head, 1 % a stall past the client's read time-out, 0.5 % a body cut short. Which
// fault an address gets follows from the address alone, so a retry or a later resume
// meets the same one, and the server records what it did for every address it answered.
//
// Page i links the pages 10i+1 to 10i+10 and one page further away, so a page below a
// failing one is still reached through another.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "tests/support/script_server.h"

namespace velmora::test {

enum class Fault { None, ServerError, Reset, Stall, Truncated };

const char* FaultName(Fault fault);

class FaultSite {
 public:
  // `pages` pages; a stall lasts `stall_ms` (longer than the client's read time-out).
  FaultSite(std::size_t pages, int stall_ms);
  FaultSite(const FaultSite&) = delete;
  FaultSite& operator=(const FaultSite&) = delete;

  std::string base_url() const { return server_.base_url(); }
  // The fault of a path ("/p12.html"); the home page "/" never fails.
  static Fault FaultOf(const std::string& path);
  // Every path answered so far, with its fault.
  std::map<std::string, Fault> Decisions() const;
  // How many answers of each fault were sent (retries counted).
  std::map<Fault, std::size_t> Counts() const;
  // How many times a path was answered.
  std::size_t AnswersOf(const std::string& path) const;

 private:
  ScriptResponse Answer(const ScriptRequest& request);
  std::string PageBody(std::size_t index) const;

  std::size_t pages_;
  int stall_ms_;
  mutable std::mutex mutex_;
  std::map<std::string, Fault> decisions_;
  std::map<Fault, std::size_t> counts_;
  std::map<std::string, std::size_t> answers_;
  ScriptServer server_;  // last: it calls Answer until it is gone
};

}  // namespace velmora::test
