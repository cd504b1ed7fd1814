/*
 * Removes temporary files left behind by a process that has ended. These are atomic-write files
 * beside the project file, data-file temporaries in the data folder, and save temporaries anywhere
 * below the save folder. Each name carries the writer's process id. A file is removed only when
 * that process no longer runs and is not this one, and only when the file is a regular file.
 */
#include "project/leftover_files.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string_view>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// True when `text` starts with "<process id>-" of a process that no longer runs; `rest`
// is what follows the "-".
bool EndedProcessPrefix(std::string_view text, std::string_view& rest) {
  pid_t pid = 0;
  const auto [after, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  // The id must be positive, have at least one digit and be followed directly by "-". "4242-x"
  // passes; "4242" and "-1-x" do not.
  if (error != std::errc() || after == text.data() || after == text.data() + text.size() || *after != '-' || pid <= 0) {
    return false;
  }
  rest = text.substr(static_cast<std::size_t>(after - text.data()) + 1);
  if (pid == ::getpid()) return false;
  // Signal 0 only checks the process. ESRCH means no process has that id; EPERM, a running process
  // of another user, keeps its files.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// "<stem>.tmp-<pid>-" and the six characters mkstemp puts in, of an ended process.
bool IsAtomicWriteTemporary(std::string_view name, std::string_view stem) {
  const std::string_view marker = ".tmp-";
  if (!name.starts_with(stem) || name.substr(stem.size(), marker.size()) != marker) return false;
  std::string_view rest;
  // For example, the stem "site.ini" matches "site.ini.tmp-4242-Ab3xYz" when process 4242 has
  // ended.
  return EndedProcessPrefix(name.substr(stem.size() + marker.size()), rest) && rest.size() == 6;
}

// ".~<pid>-<n>-<name>.tmp" of an ended process.
bool IsOrphanedSaveTemporary(std::string_view name) {
  if (!name.starts_with(".~") || !name.ends_with(".tmp")) return false;
  std::string_view rest;
  if (!EndedProcessPrefix(name.substr(2), rest)) return false;
  unsigned long counter = 0;
  const auto [after, error] = std::from_chars(rest.data(), rest.data() + rest.size(), counter);
  // For example, ".~4242-7-page.html.tmp": the id, then a counter of at least one digit, then "-".
  return error == std::errc() && after != rest.data() && after != rest.data() + rest.size() && *after == '-';
}

bool RemoveRegular(const fs::directory_entry& entry) {
  std::error_code error;
  // is_regular_file follows links, so the link check keeps a link that points to a regular file
  // from being removed.
  return entry.is_regular_file(error) && !entry.is_symlink(error) && fs::remove(entry.path(), error);
}

int RemoveAtomicWriteTemporaries(const fs::path& folder, bool (*matches)(std::string_view name, std::string_view stem),
                                 std::string_view stem) {
  int removed = 0;
  std::error_code error;
  // Iteration stops at the first error; a folder that cannot be opened counts as zero removals.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (matches(name, stem) && RemoveRegular(*it)) ++removed;
  }
  return removed;
}

bool IsDataFileTemporary(std::string_view name, std::string_view) {
  const std::size_t marker = name.rfind(".xml.tmp-");
  // The stem runs through ".xml", so "tree.xml.tmp-4242-Ab3xYz" is checked with the stem
  // "tree.xml"; the stem argument is unused.
  return marker != std::string_view::npos && IsAtomicWriteTemporary(name, name.substr(0, marker + 4));
}

}  // namespace

int RemoveLeftoverTemporaryFiles(const std::string& project_file, const std::string& data_folder,
                                 const std::string& save_folder) {
  int removed = 0;
  if (!project_file.empty()) {
    std::error_code error;
    const fs::path project = fs::absolute(project_file, error);
    // The project file's own name is the stem, so only that file's temporaries in its folder are
    // matched.
    removed += RemoveAtomicWriteTemporaries(project.parent_path(), IsAtomicWriteTemporary, project.filename().string());
  }
  if (!data_folder.empty()) removed += RemoveAtomicWriteTemporaries(data_folder, IsDataFileTemporary, {});
  if (save_folder.empty()) return removed;
  std::error_code error;
  // Unreadable subfolders are skipped rather than ending the walk; any other error stops it.
  fs::recursive_directory_iterator it(save_folder, fs::directory_options::skip_permission_denied, error);
  for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    if (IsOrphanedSaveTemporary(it->path().filename().string()) && RemoveRegular(*it)) ++removed;
  }
  return removed;
}

}  // namespace velmora
