#pragma once

// The fixture of the tests that render pages with their scripts: the script-pages site
// served by nginx, and the browser profiles kept in a folder of the test's own, so that
// a test can tell that no browser and no profile outlived the render.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/browser_probe.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"

namespace velmora::test {

// Whether a process other than this check names `text` on its command line (the
// bracket keeps the shell that runs pgrep from matching itself).
inline bool AnyProcessNames(const std::string& text) {
  const std::string pattern = "[" + text.substr(0, 1) + "]" + text.substr(1);
  return std::system(("pgrep -f -- '" + pattern + "' >/dev/null 2>&1").c_str()) == 0;
}

class ScriptPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ChromiumAvailable()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    const char* previous = std::getenv("TMPDIR");
    had_tmpdir_ = previous != nullptr;
    if (had_tmpdir_) previous_tmpdir_ = previous;
    setenv("TMPDIR", profiles_.path().c_str(), 1);
    site_ = std::make_unique<NginxServer>(std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/fixtures/script-pages");
  }
  void TearDown() override {
    if (had_tmpdir_) {
      setenv("TMPDIR", previous_tmpdir_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  // No process of the browser's group (when one was seen) and no process naming a
  // profile of the test is left, and every profile folder is gone.
  void ExpectNoBrowserLeft(int group) {
    if (group > 0) {
      EXPECT_EQ(kill(-group, 0), -1) << "a process of the browser's group is left";
      EXPECT_EQ(errno, ESRCH);
    }
    EXPECT_FALSE(AnyProcessNames((profiles_.path() / "velmora-render-").string()))
        << "a browser with a profile of the test is left";
    for (const auto& entry : std::filesystem::directory_iterator(profiles_.path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("velmora-render-"))
          << "a browser profile folder is left: " << entry.path();
    }
  }

  std::string Url(const std::string& path) const { return site_->base_url() + path; }

  TempDir profiles_;
  std::unique_ptr<NginxServer> site_;

 private:
  bool had_tmpdir_ = false;
  std::string previous_tmpdir_;
};

}  // namespace velmora::test
