// Where the program finds its browser view module: beside it in a build folder, in
// ../lib/velmora once installed, and nowhere else.

#include "ui/web_engine_module.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace velmora::test {
namespace {

TEST(WebEngineModule, IsFoundBesideTheProgramOrInItsInstalledFolderOnly) {
  const struct {
    const char* module;  // where the module file lies, below the temporary folder
    const char* found;   // what is found for the program in "usr/bin/"; empty for nothing
  } cases[] = {
      {"usr/bin/engine.so", "usr/bin/engine.so"},
      {"usr/lib/velmora/engine.so", "usr/bin/../lib/velmora/engine.so"},
      {"usr/lib/engine.so", ""},
      {"engine.so", ""},
      {"usr/bin/other.so", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("usr/bin/velmora", "program");
    dir.Write(c.module, "module");
    const std::string root = dir.path().string() + "/";
    const std::string found = FindWebEngineModule(root + "usr/bin/", "engine.so");
    EXPECT_EQ(found, *c.found ? root + c.found : "") << c.module;
  }
  // A module in a folder of that name is no module.
  TempDir dir;
  dir.Write("usr/bin/engine.so/file", "");
  EXPECT_EQ(FindWebEngineModule(dir.path().string() + "/usr/bin/", "engine.so"), "");
}

}  // namespace
}  // namespace velmora::test
