#pragma once

// The scan log: one text file per scan in the data root's "logs/misc/" folder, written
// by the crawl session's workers through the scan-log callback. Each entry is written
// whole under the log's lock and handed to the operating system at once, so a scan that
// ends abruptly keeps every entry written so far.

#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

namespace velmora {

class TkxUriInfo;
class TkxUriInitLinkItem;

// "yyyy-mm-dd hh:mm:ss" (local time) + "_" + the root address field + ".log", with every
// character of "/\:*?\"<>|" removed from the whole name.
std::string ScanLogFileName(std::time_t start, std::string_view root_field);

// One entry: CR LF, the time, CR LF, "CodeArea: " + text; then, each on a line of its
// own, "ReferencedFromUri: " + the link item's referring page, "LinkToCheck: " + the
// link item's address and "UriPath: " + the record's address, each only when present;
// then CR LF.
std::string ScanLogEntry(std::time_t now, const TkxUriInfo* record, const TkxUriInitLinkItem* item,
                         std::string_view text);

class TScanLogFile {
 public:
  TScanLogFile() = default;
  ~TScanLogFile();
  TScanLogFile(const TScanLogFile&) = delete;
  TScanLogFile& operator=(const TScanLogFile&) = delete;

  // Creates (or truncates) the file, readable by its owner only. False when it cannot.
  bool Create(const std::string& path);
  // Appends one entry; any thread. False when the write failed (or no file is open).
  bool Append(const TkxUriInfo* record, const TkxUriInitLinkItem* item, std::string_view text);
  void Close();
  const std::string& Path() const { return path_; }

 private:
  std::mutex lock_;
  int fd_ = -1;
  std::string path_;
};

}  // namespace velmora
