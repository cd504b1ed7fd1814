/*
 * Builds and writes the per-scan log. ScanLogFileName derives the file name from the start time
 * and the root field, and ScanLogEntry formats one entry. TScanLogFile owns one descriptor guarded
 * by a mutex, so Create must run before Append has anywhere to write. Append formats the entry
 * outside the lock, then writes it whole with WriteAll. Close and the destructor release the
 * descriptor.
 */
#include "project/scan_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "crawler/workers/work_items.h"
#include "sitedata/uri_info.h"

namespace velmora {
namespace {

// The 32-byte buffer holds the 19 characters of "yyyy-mm-dd hh:mm:ss" plus the terminator.
std::string LocalTimeText(std::time_t time) {
  std::tm parts{};
  localtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// A single write may take only part of the data, so the loop advances past what was written. A
// signal interruption (EINTR) retries; any other error returns false.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string ScanLogFileName(std::time_t start, std::string_view root_field) {
  std::string name = LocalTimeText(start) + "_" + std::string(root_field) + ".log";
  // The time's colons are removed as well, for example "2020-01-02 03:04:05_x.log" becomes
  // "2020-01-02 030405_x.log".
  std::erase_if(name, [](char c) { return std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos; });
  return name;
}

std::string ScanLogEntry(std::time_t now, const TkxUriInfo* record, const TkxUriInitLinkItem* item,
                         std::string_view text) {
  std::string entry = "\r\n" + LocalTimeText(now) + "\r\nCodeArea: ";
  entry += text;
  if (item != nullptr && item->Referrer != nullptr) {
    entry += "\r\nReferencedFromUri: ";
    entry += item->Referrer->GetFullAddress();
  }
  if (item != nullptr && !item->Address.empty()) entry += "\r\nLinkToCheck: " + item->Address;
  if (record != nullptr && !record->GetFullAddress().empty()) {
    entry += "\r\nUriPath: ";
    entry += record->GetFullAddress();
  }
  entry += "\r\n";
  return entry;
}

TScanLogFile::~TScanLogFile() {
  Close();
}

bool TScanLogFile::Create(const std::string& path) {
  std::lock_guard<std::mutex> hold(lock_);
  // Calling Create again closes the previous file before opening the new path.
  if (fd_ >= 0) ::close(fd_);
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  return fd_ >= 0;
}

bool TScanLogFile::Append(const TkxUriInfo* record, const TkxUriInitLinkItem* item, std::string_view text) {
  // The entry is formatted before the lock is taken, so only the write itself is serialised.
  const std::string entry = ScanLogEntry(std::time(nullptr), record, item, text);
  std::lock_guard<std::mutex> hold(lock_);
  return fd_ >= 0 && WriteAll(fd_, entry);
}

void TScanLogFile::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace velmora
