#include "crawler/render/browser_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace velmora {

namespace {

constexpr int kGraceMs = 2000;
constexpr int kGroupEndMs = 5000;

std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::string ResolveProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Waits for `pid` at most `ms`; true once it is reaped.
bool ReapWithin(pid_t pid, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (true) {
    const pid_t done = waitpid(pid, nullptr, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Waits at most `ms` until no process of group `group` is left; a process that has ended
// but is not yet reaped by its new parent still counts.
bool GroupGoneWithin(pid_t group, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (kill(-group, 0) == 0) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A write to a pipe whose reader is gone raises SIGPIPE, which would end the whole
// program; here it only ends the browser's connection. The signal is held back for this
// thread during the write and a pending one taken away before the mask is restored.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_only;
  sigset_t previous;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
  const ssize_t n = write(fd, data, size);
  const int error = errno;
  if (n < 0 && error == EPIPE) {
    const timespec none{0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &none) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return n;
}

}  // namespace

std::vector<std::string> TkxBrowserProcess::Arguments(const std::string& profile, bool as_root) {
  std::vector<std::string> args = {"--headless", "--remote-debugging-pipe", "--user-data-dir=" + profile,
                                   "--disable-gpu", "--disable-quic", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                   "--mute-audio",
                                   // Every tab is a page being read, none is in the
                                   // background: their timers and scroll events run.
                                   "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                                   "--disable-backgrounding-occluded-windows"};
  if (as_root) args.emplace_back("--no-sandbox");
  args.emplace_back("about:blank");
  return args;
}

TkxBrowserProcess::TkxBrowserProcess(const std::string& program) {
  const std::string path = ResolveProgram(program);
  if (path.empty()) throw std::runtime_error("browser program not found: " + program);
  std::string pattern = TempRoot() + "/velmora-render-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder for the browser profile");
  profile_ = pattern;

  int commands[2];
  int answers[2];
  if (pipe2(commands, O_CLOEXEC) != 0) {
    std::filesystem::remove_all(profile_);
    throw std::runtime_error("no pipe for the browser");
  }
  if (pipe2(answers, O_CLOEXEC) != 0) {
    close(commands[0]);
    close(commands[1]);
    std::filesystem::remove_all(profile_);
    throw std::runtime_error("no pipe for the browser");
  }
  // Everything the child needs is made before the fork: between fork and exec only
  // async-signal-safe calls are allowed in a process that has threads.
  std::vector<std::string> args = Arguments(profile_, geteuid() == 0);
  args.insert(args.begin(), path);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    // Moved above the two fixed numbers first, so that dup2 never overwrites a pipe end
    // that is still needed.
    const int read_end = fcntl(commands[0], F_DUPFD, 10);
    const int write_end = fcntl(answers[1], F_DUPFD, 10);
    if (read_end < 0 || write_end < 0 || dup2(read_end, 3) < 0 || dup2(write_end, 4) < 0) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    execve(path.c_str(), argv.data(), environ);
    _exit(127);
  }
  close(commands[0]);
  close(answers[1]);
  if (pid < 0) {
    close(commands[1]);
    close(answers[0]);
    std::filesystem::remove_all(profile_);
    throw std::runtime_error("the browser could not be started");
  }
  // Also set from here, so that the group exists before the child has run at all.
  setpgid(pid, pid);
  pid_ = pid;
  to_browser_ = commands[1];
  from_browser_ = answers[0];
}

TkxBrowserProcess::~TkxBrowserProcess() {
  End();
  if (to_browser_ >= 0) close(to_browser_);
  if (from_browser_ >= 0) close(from_browser_);
}

bool TkxBrowserProcess::Send(std::string_view message) {
  std::string data(message);
  data.push_back('\0');
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = WriteWithoutSigpipe(to_browser_, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> TkxBrowserProcess::Receive(int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    const std::size_t end = pending_.find('\0');
    if (end != std::string::npos) {
      std::string message = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return message;
    }
    if (closed_) return std::nullopt;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd ready{from_browser_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) continue;
    char buffer[65536];
    const ssize_t n = read(from_browser_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      closed_ = true;
      continue;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

void TkxBrowserProcess::End() {
  std::lock_guard<std::mutex> hold(end_lock_);
  if (ended_ || pid_ <= 0) return;
  ended_ = true;
  kill(-pid_, SIGTERM);
  if (!ReapWithin(pid_, kGraceMs)) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // Helpers of the browser that outlived it (they share its group) go with it, and the
  // profile goes once none is left to write into it.
  kill(-pid_, SIGKILL);
  GroupGoneWithin(pid_, kGroupEndMs);
  std::error_code ignored;
  std::filesystem::remove_all(profile_, ignored);
}

}  // namespace velmora
