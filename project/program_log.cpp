/*
 * Buffers log entries as text lines and writes them to the log file under one mutex. Log formats
 * an entry outside the lock, then appends its lines to the buffer and, when auto-save is on,
 * writes them at once through SaveLocked; Save does the same on demand. SaveLocked either appends
 * to the file after ending an unfinished last line or replaces the file atomically, and it clears
 * the buffer in both cases. With no file set, it only trims the buffer.
 */
#include "project/program_log.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <typeinfo>

#include "foundation/ini_file.h"

namespace velmora {

namespace {

// While no log file is set, entries wait in the buffer; beyond this many lines the
// oldest ones go, so a program without a log file cannot fill its memory.
constexpr std::size_t kMaxWaitingLines = 10000;

std::string NativeDateTime(std::time_t now) {
  std::tm parts{};
  localtime_r(&now, &parts);
  char buffer[128];
  // strftime returns 0 when the text does not fit in 128 bytes, and the result is then empty.
  std::size_t length = std::strftime(buffer, sizeof buffer, "%c", &parts);
  return std::string(buffer, length);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    // An interrupted write is retried, and a short write goes on with the rest; a write that
    // returns zero or fails gives up.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Appends `text` to the file, first ending an unfinished last line, so that the result
// equals the file's lines followed by the new ones.
bool AppendLines(const std::string& path, const std::string& text) {
  // O_APPEND places every write at the current end, while pread reads the last byte without moving
  // the file offset.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    char last = '\n';
    ok = ::pread(fd, &last, 1, st.st_size - 1) == 1;
    if (ok && last != '\n') ok = WriteAll(fd, "\n");
  }
  ok = ok && WriteAll(fd, text);
  // close always runs, and its failure also counts as a failure.
  ok = (::close(fd) == 0) && ok;
  return ok;
}

}  // namespace

std::string ExceptionClassName(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  // __cxa_demangle allocates the name, and std::free releases it; if demangling fails, the mangled
  // name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
  constexpr std::string_view kOwnNamespace = "velmora::";
  // Only a leading "velmora::" is removed, so "velmora::net::X" becomes "net::X".
  if (name.starts_with(kOwnNamespace)) name.erase(0, kOwnNamespace.size());
  return name;
}

void TkxLogging::SetLogFile(std::string path) {
  std::lock_guard lock(mutex_);
  log_file_ = std::move(path);
}

std::string TkxLogging::LogFile() const {
  std::lock_guard lock(mutex_);
  return log_file_;
}

void TkxLogging::SetAutoSaveLog(bool value) {
  std::lock_guard lock(mutex_);
  auto_save_ = value;
}

void TkxLogging::SetWriteLogCumulative(bool value) {
  std::lock_guard lock(mutex_);
  cumulative_ = value;
}

void TkxLogging::Log(const TkxLogSender* sender, const std::exception* error, std::optional<std::string_view> message,
                     std::optional<std::string_view> id) {
  try {
    // The entry is built before the lock is taken, so formatting does not hold the mutex.
    std::time_t now = std::time(nullptr);
    std::vector<std::string> entry;
    if (error == nullptr) {
      // The kind line depends on both inputs. Without an exception it is "--Message--" or
      // "--Info--", and with one it is "--Combined--" or "--Exception--", depending on whether a
      // message came with it.
      entry.emplace_back(message ? "--Message--" : "--Info--");
    } else {
      entry.emplace_back(message ? "--Combined--" : "--Exception--");
    }
    entry.push_back("DateTime (ISO): " + DateTimeToFileText(now));
    entry.push_back("DateTime (native): " + NativeDateTime(now));
    if (sender != nullptr) {
      entry.push_back("Sender Class Name: " + sender->ClassName);
      if (sender->IsComponent) entry.push_back("Sender Name: " + sender->Name);
    }
    std::error_code ec;
    entry.push_back("Current Work Directory: " + std::filesystem::current_path(ec).string());
    if (id) entry.push_back("ID: " + std::string(*id));
    if (message) entry.push_back("Message: " + std::string(*message));
    if (error != nullptr) {
      entry.push_back("Exception Class Name: " + ExceptionClassName(*error));
      entry.push_back("Exception Message: " + std::string(error->what()));
    }
    // This empty line separates one entry from the next in the file.
    entry.emplace_back();

    std::lock_guard lock(mutex_);
    lines_.insert(lines_.end(), std::make_move_iterator(entry.begin()), std::make_move_iterator(entry.end()));
    if (auto_save_) SaveLocked();
  } catch (...) {
    // Logging never raises; an entry that cannot even be built is lost.
  }
}

void TkxLogging::Save() {
  std::lock_guard lock(mutex_);
  SaveLocked();
}

void TkxLogging::SaveLocked() {
  if (log_file_.empty()) {
    // With 10005 buffered lines, the 5 oldest are erased and the newest 10000 are kept.
    if (lines_.size() > kMaxWaitingLines) {
      lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(kMaxWaitingLines));
    }
    return;
  }
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += '\n';
  }
  if (cumulative_) {
    // Neither write's result is checked, and the buffer is cleared either way.
    AppendLines(log_file_, text);
  } else {
    WriteFileAtomically(log_file_, text);
  }
  lines_.clear();
}

std::vector<std::string> TkxLogging::LogStrings() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

}  // namespace velmora
