#pragma once

// One headless Chromium in a process group of its own, spoken to over its DevTools pipe
// (it reads commands on its fd 3 and writes answers on its fd 4, each message ended by a
// NUL byte). The profile is a fresh temporary folder, removed when the process ends. As
// root the browser's sandbox cannot start, so it is switched off then and only then.

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TkxBrowserProcess {
 public:
  // Starts `program` (a path, or a name looked up in PATH); throws std::runtime_error
  // when it cannot be started.
  explicit TkxBrowserProcess(const std::string& program);
  ~TkxBrowserProcess();
  TkxBrowserProcess(const TkxBrowserProcess&) = delete;
  TkxBrowserProcess& operator=(const TkxBrowserProcess&) = delete;

  // Writes one message; false once the browser is gone.
  bool Send(std::string_view message);
  // The next message, waiting at most `timeout_ms`; none on a time-out or once the
  // browser has closed its end (then Closed() is true).
  std::optional<std::string> Receive(int timeout_ms);
  bool Closed() const { return closed_; }
  // Ends the whole process group: SIGTERM, then SIGKILL after a short grace, and reaps
  // the browser. Safe to call more than once and from another thread than Receive's.
  void End();
  pid_t ProcessGroup() const { return pid_; }
  const std::string& ProfileFolder() const { return profile_; }

  // The command line of a browser started by this class, without the program.
  static std::vector<std::string> Arguments(const std::string& profile, bool as_root);

 private:
  pid_t pid_ = -1;
  int to_browser_ = -1;
  int from_browser_ = -1;
  std::atomic<bool> closed_{false};
  std::mutex end_lock_;
  bool ended_ = false;  // under end_lock_
  std::string profile_;
  std::string pending_;  // bytes read after the last complete message
};

}  // namespace velmora
