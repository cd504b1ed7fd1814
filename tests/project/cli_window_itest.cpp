// Runs that show the window: the executable loads the window from its module, and says
// what is missing, without crashing, when the module is not there or cannot be loaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/project/cli_sandbox.h"

namespace velmora {
namespace {

const char* kOffscreen = "QT_QPA_PLATFORM=offscreen";

TEST(CliWindow, AWindowRunScansSavesAndEndsWithTheScansStatus) {
  Sandbox box;
  box.environment = {kOffscreen};
  const std::string project =
      box.WriteProject("shop.ini", std::string(VELMORA_SOURCE_DIR) + "/resources/examples/site/");
  const RunResult run = box.Run({"-scan", "-save", "-exit", ":" + project});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file(box.Path("copy/products/lantern.html"))) << run.err;
  EXPECT_TRUE(fs::is_regular_file(box.Path("shop/data-shared.xml"))) << run.err;
}

TEST(CliWindow, WithoutAUsableModuleTheProgramSaysWhatIsMissingAndFails) {
  const std::string module = fs::path(VELMORA_WINDOW_MODULE).filename().string();
  const struct {
    const char* beside;  // what lies beside the program under the module's name; null for nothing
    const char* said;    // what the message names
  } cases[] = {
      {nullptr, "is not installed with the program"},
      {"not a library", "file too short"},
  };
  for (const auto& c : cases) {
    test::TempDir program;
    const fs::path executable = program.path() / "velmora";
    fs::copy_file(VELMORA_EXECUTABLE, executable);
    if (c.beside != nullptr) program.Write(module, c.beside);
    Sandbox box;
    box.executable = executable.string();
    box.environment = {kOffscreen};
    const RunResult run = box.Run({});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(module), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("run with -hide"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace velmora
