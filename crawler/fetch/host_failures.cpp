/*
 * Keeps, per lower-cased "host:port", what is known about hosts that failed without an answer,
 * shared by all threads under one mutex. Examine runs ExamineHost once per key: the first caller
 * inserts the entry and examines the host outside the lock. Later callers wait on the condition
 * variable until Examined is set. KnownFailure returns the stored code, or 0 for hosts that are
 * reachable, unexamined or never seen.
 */
#include "crawler/fetch/host_failures.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "crawler/fetch/http_url.h"
#include "foundation/text_mode.h"

namespace velmora {
namespace {

bool ProxyInUse(const TkxWebSiteLinksFetcher_Options& settings) {
  if (!settings.ProxyAddress.empty()) return true;
  // Both letter cases of the usual proxy variables are checked; an empty variable counts as unset.
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// True when a connection to `address` is refused; false when it opens, times out or
// fails otherwise.
bool ConnectionRefused(const addrinfo& address, int timeout_ms) {
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
  if (fd < 0) return false;
  int error = 0;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      pollfd wait{fd, POLLOUT, 0};
      // A poll that reports nothing within the time-out, or fails, counts as a time-out. A socket
      // that becomes writable has its real connect result read through SO_ERROR.
      error = ::poll(&wait, 1, timeout_ms) == 1 ? 0 : ETIMEDOUT;
      if (error == 0) {
        socklen_t size = sizeof(error);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
      }
    }
  }
  ::close(fd);
  // An immediate successful connect leaves error at 0, so it is not a refusal.
  return error == ECONNREFUSED;
}

// "host:port" of a web address, lower-cased; false for anything else.
bool HostKey(std::string_view address, TkxHttpUrl& url, std::string& key) {
  if (!ParseHttpUrl(address, url)) return false;
  key = LowerCase(url.Host) + ":" + std::to_string(url.Port);
  return true;
}

}  // namespace

TkxHostState ExamineHost(const std::string& host, uint16_t port, int connect_timeout_ms) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int result = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  // A name server that cannot be reached (EAI_AGAIN) says nothing about the name.
  if (result == EAI_NONAME || result == EAI_FAIL || result == EAI_NODATA) return TkxHostState::Unresolvable;
  if (result != 0 || found == nullptr) return TkxHostState::Unknown;
  // Every address must refuse: the loop stops at the first one that does not, and the host is then
  // Unknown.
  bool refused = true;
  for (const addrinfo* address = found; address != nullptr && refused; address = address->ai_next) {
    refused = ConnectionRefused(*address, connect_timeout_ms);
  }
  ::freeaddrinfo(found);
  return refused ? TkxHostState::Refusing : TkxHostState::Unknown;
}

int TkxHostFailures::KnownFailure(std::string_view address) {
  TkxHttpUrl url;
  std::string key;
  if (!HostKey(address, url, key)) return 0;
  std::lock_guard hold(lock_);
  const auto entry = hosts_.find(key);
  // A host found reachable has State Unknown and yields 0, like one never seen.
  return entry == hosts_.end() || entry->second.State == TkxHostState::Unknown ? 0 : entry->second.Code;
}

TkxHostState TkxHostFailures::Examine(std::string_view address, int code,
                                      const TkxWebSiteLinksFetcher_Options& settings) {
  TkxHttpUrl url;
  std::string key;
  if (ProxyInUse(settings) || !HostKey(address, url, key)) return TkxHostState::Unknown;
  {
    std::unique_lock hold(lock_);
    const auto [found, added] = hosts_.try_emplace(key);
    if (!added) {
      // Map elements never move or go, so the entry outlives the wait's unlocked spells.
      const Entry& entry = found->second;
      examined_.wait(hold, [&entry] { return entry.Examined; });
      return entry.State;
    }
  }
  // Outside the lock: a look-up may take the resolver's whole time-out.
  const int timeout = settings.TimeOutConnect > 0 ? std::min(settings.TimeOutConnect, 5000) : 5000;
  const TkxHostState state = ExamineHost(url.Host, url.Port, timeout);
  {
    std::lock_guard hold(lock_);
    Entry& entry = hosts_[key];
    entry.State = state;
    entry.Code = code;
    // Examined is set whatever the state, so callers waiting for a reachable host wake too.
    entry.Examined = true;
  }
  examined_.notify_all();
  return state;
}

}  // namespace velmora
