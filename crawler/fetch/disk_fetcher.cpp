/*
 * Answers local file and folder addresses through the fetcher interface. Request maps the address
 * to a path and sets the response code, the last-modified time and an ETag header line. It reports
 * whether a regular file may be read. Probe stops there; GetContent goes on to read the file or
 * list the folder into the extra addresses, and GetText and GetTextString decode that content into
 * text. GetContent clears the content and extra addresses first, so each call replaces the
 * previous result.
 */
#include "crawler/fetch/disk_fetcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "crawler/fetch/disk_path.h"
#include "crawler/fetch/failure_codes.h"
#include "foundation/date_time.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The response codes follow HTTP status numbers.
constexpr int kCodeOk = 200;
constexpr int kCodeNotModified = 304;
constexpr int kCodeForbidden = 403;
constexpr int kCodeNotFound = 404;

// Listed for a folder when the fetcher has no settings, in this order.
constexpr std::array<std::string_view, 18> kIndexFileNames = {
    "index.html",  "index.htm", "default.html",  "default.htm",  "main.html",    "main.htm",
    "home.html",   "home.htm",  "homepage.html", "homepage.htm", "welcome.html", "welcome.htm",
    "index.shtml", "index.php", "index.asp",     "default.asp",  "index.aspx",   "default.aspx"};

// A file time as local date-time: days since 1899-12-30.
double FileTimeToDateTime(const struct timespec& time) {
  // The nanoseconds add the fraction of a second.
  return LocalDateTimeFromUtc(time.tv_sec, static_cast<double>(time.tv_nsec) / 1e9);
}

// The file's own entity tag: its size and modification time, which change together with
// its content as far as a rescan cares, and are known without reading it.
std::string FileTag(const struct stat& info) {
  // Nanoseconds are not zero-padded: size 1024, seconds 100 and nanoseconds 250 give
  // "1024-100.250" in quotes.
  return "\"" + std::to_string(info.st_size) + "-" + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec) + "\"";
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts as a folder.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool TkxDiskFetcher::Request(const std::string& address, std::string* path) {
  SetAddress(address);
  const std::optional<std::string> mapped = DiskAddressToPath(address);
  if (!mapped) {
    // `path` is left untouched, so GetContent sees it empty and lists nothing.
    SetResponseCodeValue(kCodeNotFound);
    return false;
  }
  *path = *mapped;
  struct stat info {};
  if (stat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    SetResponseCodeValue(kCodeOk);
    const double modified = FileTimeToDateTime(info.st_mtim);
    // A time below day 1 leaves FLastModified as it was.
    if (modified >= 1) FLastModified = modified;
    const std::string tag = FileTag(info);
    FResponseHeaders = "ETag: " + tag + "\r\n";
    // A copy made from this very file has nothing to learn from reading it again.
    if (!FIfNoneMatch.empty() && FIfNoneMatch == tag) {
      // Returning false keeps GetContent from reading the file; the ETag line stays set.
      SetResponseCodeValue(kCodeNotModified);
      return false;
    }
    return true;
  }
  const std::size_t slash = path->rfind('/');
  // Checks the folder part up to and including the last slash: "/srv/site/missing.html" checks
  // "/srv/site/". A folder path "/srv/site" checks "/srv/" and answers 200, and GetContent then
  // lists it.
  SetResponseCodeValue(IsFolder(path->substr(0, slash + 1)) ? kCodeOk : kCodeNotFound);
  return false;
}

void TkxDiskFetcher::Probe(const std::string& address) {
  std::string path;
  // Only the response code, time and headers matter here; the path is dropped.
  Request(address, &path);
}

std::string& TkxDiskFetcher::GetContent(const std::string& address) {
  FContentStream.clear();
  FExtraAddresses.clear();
  std::string path;
  if (Request(address, &path)) {
    ReadFile(path);
  } else if (!path.empty() && IsFolder(path)) {
    ListFolder(path);
  }
  return FContentStream;
}

const char* TkxDiskFetcher::GetText(const std::string& address) {
  GetContent(address);
  // Decodes the content that GetContent just left in FContentStream.
  DecodeContentToText();
  return FTextStream.c_str();
}

std::string TkxDiskFetcher::GetTextString(const std::string& address) {
  GetText(address);
  // Returns a copy of the text buffer.
  return FTextStream;
}

void TkxDiskFetcher::ReadFile(const std::string& path) {
  // O_CLOEXEC keeps the descriptor out of any child process started meanwhile.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Permission errors answer 403, anything else kCommError; the content stays empty.
    SetResponseCodeValue(errno == EACCES || errno == EPERM ? kCodeForbidden : kCommError);
    return;
  }
  struct stat info {};
  // Only a capacity hint: the loop reads until end of file whatever the size is then.
  if (fstat(fd, &info) == 0 && info.st_size > 0) FContentStream.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      FContentStream.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      FContentStream.clear();
      SetResponseCodeValue(kCommError);
      break;
    }
  }
  close(fd);
  // Clamped to the int32 range: a 3 GiB file reports 2147483647.
  FContentLength =
      static_cast<int32_t>(std::min<std::size_t>(FContentStream.size(), std::numeric_limits<int32_t>::max()));
}

void TkxDiskFetcher::ListFolder(const std::string& path) {
  const std::string folder = PathAddTrailingSlash(path, false);
  const std::string base = PathToFileUrl(folder);
  // Without settings only the index names that exist as regular files are listed, in the array's
  // order.
  if (FSettings == nullptr) {
    for (std::string_view name : kIndexFileNames) {
      if (IsRegularFile(folder + std::string(name))) FExtraAddresses.push_back(base + std::string(name));
    }
    return;
  }
  std::vector<std::string> entries;
  std::error_code error;
  // The error_code overloads never throw: an error ends the listing with what was gathered so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string entry = FileUrlEncode(it->path().filename().string());
    std::error_code kind_error;
    // A failed kind check leaves the entry without the folder slash.
    if (it->is_directory(kind_error)) entry.push_back('/');
    entries.push_back(std::move(entry));
  }
  // Sorted by the encoded names, folder slash included, so the listing order does not depend on
  // the iterator.
  std::sort(entries.begin(), entries.end());
  for (const std::string& entry : entries) FExtraAddresses.push_back(base + entry);
}

}  // namespace velmora
