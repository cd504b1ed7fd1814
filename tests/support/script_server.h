#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

// One request as the server read it. Header names are kept as sent; `Header` finds
// them without regard to case.
struct ScriptRequest {
  std::string method;
  std::string target;  // as sent: "/path?q", or "http://host/path" through a proxy
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string Header(const std::string& name) const;
};

// What the server does with one request. By default it sends a complete response
// with Content-Length; the other fields script the failures real servers show.
struct ScriptResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int delay_before_ms = 0;           // wait before sending anything (read time-outs)
  int delay_inside_body_ms = 0;      // wait after half of the body (slow downloads)
  long reset_after_body_bytes = -1;  // send this much of the body, then reset the connection
  bool omit_content_length = false;  // end the body by closing the connection
  bool close_after = false;          // close instead of keeping the connection alive
  std::string raw;                   // when set, sent as is instead of all of the above
  // When set, called after the head (and `raw` or `body`) for more bytes to send, until
  // it returns false or the client goes away; the connection then closes. Endless,
  // trickling or malformed bodies are scripted with it (the head says how they end).
  std::function<bool(std::string& piece)> stream;
};

// An HTTP/1.1 server on a free loopback port, answering every request through a
// handler that the test supplies. Each connection runs on a thread of its own and
// keeps alive until the client or a response closes it. Every request is recorded.
//
// With `EnableTunnel`, a CONNECT request is answered 200 and the connection is then
// piped to the requested loopback host and port, as a proxy does for HTTPS.
class ScriptServer {
 public:
  using Handler = std::function<ScriptResponse(const ScriptRequest&)>;

  explicit ScriptServer(Handler handler);
  ~ScriptServer();
  ScriptServer(const ScriptServer&) = delete;
  ScriptServer& operator=(const ScriptServer&) = delete;

  uint16_t port() const { return port_; }
  std::string base_url() const;  // "http://127.0.0.1:<port>/"
  void EnableTunnel() { tunnel_ = true; }

  std::vector<ScriptRequest> requests() const;
  std::size_t request_count() const;

 private:
  void AcceptLoop();
  void Serve(int fd);
  // `early_bytes` arrived behind the CONNECT request and go upstream first.
  void Tunnel(int client, const std::string& authority, const std::string& early_bytes);

  Handler handler_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> tunnel_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::vector<int> open_fds_;
  std::vector<ScriptRequest> requests_;
};

// A loopback port whose listener never accepts and whose queue is already full, so a
// connection attempt hangs until the client's connect time-out: the stand-in for an
// unreachable host (traffic must stay on loopback).
class UnacceptingPort {
 public:
  UnacceptingPort();
  ~UnacceptingPort();
  UnacceptingPort(const UnacceptingPort&) = delete;
  UnacceptingPort& operator=(const UnacceptingPort&) = delete;
  uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  std::vector<int> fillers_;
  uint16_t port_ = 0;
};

}  // namespace velmora::test
