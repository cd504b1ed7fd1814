/*
 * Connects a TCP socket without blocking, waiting with poll in short slices so that a caller's
 * interrupt hook and a deadline can both end the wait. Deadline turns the timeout in milliseconds
 * into a point in time, and Wait polls for readiness. Connect tries each resolved endpoint in turn
 * under one shared deadline.
 */
#include "crawler/fetch/polled_socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/beast/core/error.hpp>
#include <cerrno>

namespace velmora {
namespace {

// How long one wait lasts before the interrupt hook is asked again.
constexpr auto kSlice = std::chrono::milliseconds(200);

boost::system::error_code SystemError(int number) {
  return {number, boost::system::system_category()};
}

}  // namespace

// A timeout of zero or less means no deadline.
TkxPolledSocket::Clock::time_point TkxPolledSocket::Deadline() const {
  return timeout_ms_ > 0 ? Clock::now() + std::chrono::milliseconds(timeout_ms_) : Clock::time_point::max();
}

// The time left is rounded up, so 0.3 ms left still polls for 1 ms rather than 0. EINTR just loops
// again; other poll errors come back as system errors.
TkxPolledSocket::error_code TkxPolledSocket::Wait(short events, Clock::time_point deadline) {
  pollfd entry{socket_.native_handle(), events, 0};
  for (;;) {
    if (interrupted_ && interrupted_()) return boost::asio::error::operation_aborted;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return boost::beast::error::timeout;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    const int n = ::poll(&entry, 1, static_cast<int>(std::min<std::chrono::milliseconds>(left, kSlice).count()));
    if (n > 0) return {};
    if (n < 0 && errno != EINTR) return SystemError(errno);
  }
}

TkxPolledSocket::error_code TkxPolledSocket::Connect(const boost::asio::ip::tcp::resolver::results_type& endpoints) {
  const Clock::time_point deadline = Deadline();
  // Starts as host_not_found, so an empty endpoint list reports that.
  error_code ec = boost::asio::error::host_not_found;
  for (const auto& entry : endpoints) {
    error_code ignored;
    socket_.close(ignored);
    const auto endpoint = entry.endpoint();
    // An endpoint whose socket cannot be opened or made non-blocking is skipped, and its error is
    // kept.
    if (socket_.open(endpoint.protocol(), ec) || socket_.non_blocking(true, ec)) continue;
    if (::connect(socket_.native_handle(), endpoint.data(), static_cast<socklen_t>(endpoint.size())) == 0) return {};
    // EINPROGRESS is the normal non-blocking case; any other errno fails only this endpoint.
    if (errno != EINPROGRESS) {
      ec = SystemError(errno);
      continue;
    }
    ec = Wait(kWritable, deadline);
    // Out of time or stopped: the other addresses would get no time either.
    if (ec == boost::beast::error::timeout || ec == boost::asio::error::operation_aborted) break;
    if (ec) continue;
    int failure = 0;
    socklen_t size = sizeof failure;
    // Writability alone does not mean success; SO_ERROR carries the outcome of the connect.
    if (::getsockopt(socket_.native_handle(), SOL_SOCKET, SO_ERROR, &failure, &size) != 0) failure = errno;
    if (failure == 0) return {};
    ec = SystemError(failure);
  }
  // When every endpoint fails, the socket is closed and the last error is returned.
  error_code ignored;
  socket_.close(ignored);
  return ec;
}

}  // namespace velmora
