/*
 * Rejects save folders that resolve to the file-system root, the home folder or a system folder.
 * The folder and the home folder go through the same resolution, then exact matches are checked,
 * plus prefix matches for the system trees.
 */
#include "project/save_folder_check.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Nothing below these belongs to a user.
constexpr std::array<std::string_view, 12> kSystemTrees = {"/etc",   "/usr",  "/bin", "/sbin", "/lib", "/lib32",
                                                           "/lib64", "/boot", "/dev", "/proc", "/sys", "/run"};
// These themselves are the system's; folders below them may be the user's (/var/www/copy).
constexpr std::array<std::string_view, 7> kSystemFolders = {"/", "/var", "/opt", "/srv", "/home", "/mnt", "/media"};

std::string Resolved(const std::string& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  // When resolving fails, only the text is normalised, so links are not followed; trailing slashes
  // are then dropped, so "/usr/" matches "/usr" while "/" stays as it is.
  if (error) resolved = fs::path(path).lexically_normal();
  std::string text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

bool IsForbiddenSaveFolder(const std::string& folder, const std::string& home) {
  if (folder.empty()) return false;
  const std::string resolved = Resolved(folder);
  if (!home.empty() && resolved == Resolved(home)) return true;
  for (std::string_view system : kSystemFolders)
    if (resolved == system) return true;
  for (std::string_view tree : kSystemTrees) {
    // The slash test keeps "/etc2" from counting as inside "/etc"; because equality is tested
    // first, a prefix match here means resolved is longer, so the index is in range.
    if (resolved == tree || (resolved.starts_with(tree) && resolved[tree.size()] == '/')) return true;
  }
  return false;
}

}  // namespace velmora
