/*
 * Checks which folders may not take saved site copies. A temporary folder stands in as the home,
 * and the root, the home and system folders are refused, also when reached through doubled
 * slashes, `..` or a symbolic link.
 */
#include "project/save_folder_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

TEST(SaveFolderCheckTest, RootHomeAndSystemFoldersAreForbidden) {
  test::TempDir home;
  const std::string h = home.path().string();
  std::filesystem::create_directories(home.path() / "sites/copy");
  // The link makes a path under the home lead into /etc, so comparing the text alone would pass
  // it.
  std::filesystem::create_symlink("/etc", home.path() / "etc-link");
  // "/usrlocal" passes, so /usr matches only as a whole path component. An empty folder is not
  // forbidden.
  const struct {
    std::string folder;
    bool forbidden;
  } cases[] = {
      {"/", true},
      {"//", true},
      {h, true},
      {h + "/", true},
      {h + "/sites/..", true},
      {"/etc", true},
      {"/etc/velmora", true},
      {"/usr/share/x", true},
      {"/var", true},
      {"/var/", true},
      {"/proc/self", true},
      {h + "/etc-link/copy", true},
      {h + "/sites/copy/", false},
      {"/var/www/copy", false},
      {"/tmp/copy", false},
      {"/opt/site", false},
      {"/usrlocal", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsForbiddenSaveFolder(c.folder, h), c.forbidden) << c.folder;
}

}  // namespace
}  // namespace velmora
