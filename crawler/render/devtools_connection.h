#pragma once

// The DevTools protocol over one browser process: commands with their answers, and the
// events of each attached tab (its session id) kept in order until the tab's render
// reads them. A thread of its own reads the pipe, so that the tabs wait only for their
// own answers and events, and a browser that dies ends every wait at once.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "crawler/render/browser_process.h"

namespace velmora {

using TkxJson = nlohmann::json;
using TkxDeadline = std::chrono::steady_clock::time_point;

class TkxDevToolsConnection {
 public:
  explicit TkxDevToolsConnection(std::unique_ptr<TkxBrowserProcess> browser);
  ~TkxDevToolsConnection();
  TkxDevToolsConnection(const TkxDevToolsConnection&) = delete;
  TkxDevToolsConnection& operator=(const TkxDevToolsConnection&) = delete;

  // Sends a command (to the browser, or to a tab when `session` is given) and waits for
  // its answer until `deadline`. The answer's "result", or none on a time-out, an error
  // answer (its text in `error` when given) or a browser that is gone.
  std::optional<TkxJson> Call(const std::string& method, const TkxJson& params, const std::string& session,
                              TkxDeadline deadline, std::string* error = nullptr);
  // Starts and stops keeping the events of a tab.
  void Listen(const std::string& session);
  void Forget(const std::string& session);
  // The next event of a tab ({"method", "params"}), waiting until `deadline`.
  std::optional<TkxJson> NextEvent(const std::string& session, TkxDeadline deadline);
  // False once the browser has closed its pipe or was ended.
  bool Alive();
  // Ends the browser; every wait returns.
  void End();
  const TkxBrowserProcess& Browser() const { return *browser_; }

 private:
  void ReadLoop();
  void Dispatch(TkxJson message);

  std::unique_ptr<TkxBrowserProcess> browser_;
  std::mutex send_lock_;  // one message written at a time
  std::mutex lock_;
  std::condition_variable changed_;
  int64_t next_id_ = 1;                                // under lock_
  std::map<int64_t, TkxJson> answers_;                 // under lock_
  std::set<int64_t> waiting_;                          // under lock_: ids whose caller still waits
  std::map<std::string, std::deque<TkxJson>> events_;  // under lock_
  bool alive_ = true;                                  // under lock_
  std::thread reader_;
};

}  // namespace velmora
