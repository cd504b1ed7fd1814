#pragma once

// The program log: a cumulative text file receiving every exception that reaches the
// top level or that a crawl step catches. Entries may come from any thread; each entry
// and its save happen under one lock. Logging never raises.

#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Who raised or reported the problem. `Name` is shown only for components (objects
// with a name of their own).
struct TkxLogSender {
  std::string ClassName;
  std::string Name;
  bool IsComponent = false;
};

// The class name of an exception as the log and the error report show it
// ("std::runtime_error"; the program's own classes without their namespace).
std::string ExceptionClassName(const std::exception& error);

class TkxLogging {
 public:
  // Path of the log file; empty disables writing (entries wait in the buffer).
  void SetLogFile(std::string path);
  std::string LogFile() const;
  // Write after every entry (default true).
  void SetAutoSaveLog(bool value);
  // Append to the existing file instead of replacing it (default true).
  void SetWriteLogCumulative(bool value);

  // Adds one entry: kind line, times, sender, working folder, ID, message, exception,
  // and an empty line. Saves it when AutoSaveLog is set.
  void Log(const TkxLogSender* sender, const std::exception* error, std::optional<std::string_view> message,
           std::optional<std::string_view> id);
  // Writes the buffered lines. Cumulatively this appends them, which yields exactly the
  // file that reading it, adding the lines and writing it whole would; otherwise the
  // buffer replaces the file. A failed write loses the buffered entries.
  void Save();

  // The lines not yet written.
  std::vector<std::string> LogStrings() const;

 private:
  void SaveLocked();

  mutable std::mutex mutex_;
  std::string log_file_;
  bool auto_save_ = true;
  bool cumulative_ = true;
  std::vector<std::string> lines_;
};

}  // namespace velmora
