#include "project/leftover_files.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <string_view>

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr auto kWriteSurelyOver = std::chrono::minutes(1);

// "<stem>.tmp-" and the six characters mkstemp puts in.
bool IsAtomicWriteTemporary(std::string_view name, std::string_view stem) {
  const std::string_view marker = ".tmp-";
  return name.size() == stem.size() + marker.size() + 6 && name.starts_with(stem) &&
         name.substr(stem.size(), marker.size()) == marker;
}

// ".~PID-N-<name>.tmp" of a process that no longer runs.
bool IsOrphanedSaveTemporary(std::string_view name) {
  if (!name.starts_with(".~") || !name.ends_with(".tmp")) return false;
  const char* begin = name.data() + 2;
  const char* end = name.data() + name.size();
  pid_t pid = 0;
  const auto [after_pid, error] = std::from_chars(begin, end, pid);
  if (error != std::errc() || after_pid == begin || after_pid == end || *after_pid != '-' || pid <= 0) return false;
  unsigned long counter = 0;
  const auto [after_counter, counter_error] = std::from_chars(after_pid + 1, end, counter);
  if (counter_error != std::errc() || after_counter == after_pid + 1 || *after_counter != '-') return false;
  if (pid == ::getpid()) return false;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool OldEnough(const fs::directory_entry& entry) {
  std::error_code error;
  const fs::file_time_type written = entry.last_write_time(error);
  return !error && fs::file_time_type::clock::now() - written > kWriteSurelyOver;
}

bool RemoveRegular(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.is_regular_file(error) && !entry.is_symlink(error) && fs::remove(entry.path(), error);
}

int RemoveAtomicWriteTemporaries(const fs::path& folder, bool (*matches)(std::string_view name, std::string_view stem),
                                 std::string_view stem) {
  int removed = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (matches(name, stem) && OldEnough(*it) && RemoveRegular(*it)) ++removed;
  }
  return removed;
}

bool IsDataFileTemporary(std::string_view name, std::string_view) {
  const std::size_t marker = name.rfind(".xml.tmp-");
  return marker != std::string_view::npos && IsAtomicWriteTemporary(name, name.substr(0, marker + 4));
}

}  // namespace

int RemoveLeftoverTemporaryFiles(const std::string& project_file, const std::string& data_folder,
                                 const std::string& save_folder) {
  int removed = 0;
  if (!project_file.empty()) {
    std::error_code error;
    const fs::path project = fs::absolute(project_file, error);
    removed += RemoveAtomicWriteTemporaries(project.parent_path(), IsAtomicWriteTemporary,
                                            project.filename().string());
  }
  if (!data_folder.empty()) removed += RemoveAtomicWriteTemporaries(data_folder, IsDataFileTemporary, {});
  if (save_folder.empty()) return removed;
  std::error_code error;
  fs::recursive_directory_iterator it(save_folder, fs::directory_options::skip_permission_denied, error);
  for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    if (IsOrphanedSaveTemporary(it->path().filename().string()) && RemoveRegular(*it)) ++removed;
  }
  return removed;
}

}  // namespace velmora
