#pragma once

// TkxPolledSocket: a TCP socket in non-blocking mode behind synchronous calls, the lowest
// layer of the HTTP client (plain, or under TLS). A read or write that cannot go on at
// once waits for the socket with poll(), in short slices so that a running request can be
// interrupted. A transfer whose bytes are ready costs one system call: an event loop per
// request wakes several times and rearms a timer for every read, which showed as a tenth
// of a crawl's CPU time.
//
// Only the fetch sources include this header: it brings in the socket library.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/system_error.hpp>
#include <chrono>
#include <cstdint>
#include <functional>

namespace velmora {

class TkxPolledSocket {
 public:
  using socket_type = boost::asio::ip::tcp::socket;
  using executor_type = socket_type::executor_type;
  using lowest_layer_type = socket_type::lowest_layer_type;
  using error_code = boost::system::error_code;

  explicit TkxPolledSocket(boost::asio::io_context& ioc) : socket_(ioc) {}

  // How long one read or write may wait for the peer, in ms; 0 or less waits without
  // limit. A wait that passes it ends with beast's timeout error.
  void SetTimeout(int32_t ms) { timeout_ms_ = ms; }
  // Asked between waits; true ends the operation with operation_aborted.
  void SetInterrupt(std::function<bool()> interrupted) { interrupted_ = std::move(interrupted); }

  // Tries the endpoints in turn, all within one time-out.
  error_code Connect(const boost::asio::ip::tcp::resolver::results_type& endpoints);

  socket_type& socket() { return socket_; }
  lowest_layer_type& lowest_layer() { return socket_; }
  executor_type get_executor() { return socket_.get_executor(); }

  template <class MutableBufferSequence>
  std::size_t read_some(const MutableBufferSequence& buffers, error_code& ec) {
    return Transfer([&](error_code& result) { return socket_.read_some(buffers, result); }, kReadable, ec);
  }
  template <class ConstBufferSequence>
  std::size_t write_some(const ConstBufferSequence& buffers, error_code& ec) {
    return Transfer([&](error_code& result) { return socket_.write_some(buffers, result); }, kWritable, ec);
  }
  template <class MutableBufferSequence>
  std::size_t read_some(const MutableBufferSequence& buffers) {
    error_code ec;
    const std::size_t n = read_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }
  template <class ConstBufferSequence>
  std::size_t write_some(const ConstBufferSequence& buffers) {
    error_code ec;
    const std::size_t n = write_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr short kReadable = 0x001;  // POLLIN
  static constexpr short kWritable = 0x004;  // POLLOUT

  Clock::time_point Deadline() const;
  // Waits until the socket is ready for `events`, the deadline passes or the request is
  // interrupted; a peer that hung up or failed counts as ready, so the next call reports it.
  error_code Wait(short events, Clock::time_point deadline);

  template <class Fn>
  std::size_t Transfer(Fn&& once, short events, error_code& ec) {
    const Clock::time_point deadline = Deadline();
    for (;;) {
      const std::size_t n = once(ec);
      if (ec != boost::asio::error::would_block && ec != boost::asio::error::try_again) return n;
      ec = Wait(events, deadline);
      if (ec) return 0;
    }
  }

  socket_type socket_;
  int32_t timeout_ms_ = 0;
  std::function<bool()> interrupted_;
};

}  // namespace velmora
