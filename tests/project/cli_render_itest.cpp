// `velmora --mirror --render` end to end, with the real executable, nginx on loopback
// and headless Chromium: the pages and pictures that only scripts name are copied, the
// CSV export tells which pages were rendered and what only the render found, and no
// browser outlives the run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/project/cli_sandbox.h"
#include "tests/support/browser_probe.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// The CSV row of `address` (without its line end), or an empty text.
std::string CsvRow(const std::string& csv, const std::string& address) {
  const std::size_t start = csv.find("\r\n" + address + ",");
  if (start == std::string::npos) return {};
  const std::size_t end = csv.find("\r\n", start + 2);
  return csv.substr(start + 2, end - start - 2);
}

TEST(CliRenderTest, AMirrorWithRenderCopiesWhatScriptsMakeAndLeavesNoBrowser) {
  if (!test::ChromiumAvailable()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
  test::NginxServer site(fs::path(VELMORA_SOURCE_DIR) / "tests/fixtures/script-pages");
  const std::string root = site.base_url();
  test::TempDir profiles;
  for (const bool render : {false, true}) {
    SCOPED_TRACE(render ? "--render" : "without --render");
    Sandbox box;
    box.environment = {"TMPDIR=" + profiles.path().string()};
    std::vector<std::string> args = {"--mirror", root + "index.html", "mirror", "--export-csv", "site.csv"};
    if (render) args.emplace_back("--render");
    const RunResult run = box.Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* made : {"products/one.html", "products/two.html"}) {
      EXPECT_EQ(fs::exists(box.Path("mirror/copy") / made), render) << made;
    }
    // The lazy pictures' "data-src" is read without a browser too, and the render must
    // not lose them.
    for (const char* picture : {"lazy/first.png", "lazy/second.png"}) {
      EXPECT_TRUE(fs::exists(box.Path("mirror/copy") / picture)) << picture;
    }
    const std::string csv = box.Read("site.csv");
    if (!render) {
      EXPECT_EQ(csv.find("only render found"), std::string::npos);
      EXPECT_EQ(run.err.find("rendered with scripts"), std::string::npos);
      continue;
    }
    // The root and index.html (the mirror's start) are two pages; the busy one fails.
    EXPECT_NE(run.err.find("velmora: rendered with scripts: 8 pages, 1 failed"), std::string::npos) << run.err;
    EXPECT_NE(csv.find(",rendered,render failure,only render found,render ms\r\n"), std::string::npos);
    const std::string app = CsvRow(csv, root + "app.html");
    EXPECT_NE(app.find(",1,,"), std::string::npos) << app;
    const std::string loop = CsvRow(csv, root + "loop.html");
    EXPECT_NE(loop.find(",0,the page did not settle within 10000 ms,"), std::string::npos) << loop;
  }
  // The bracket keeps the shell that runs pgrep from matching itself.
  const std::string profile = (profiles.path() / "velmora-render-").string();
  const std::string pattern = "[" + profile.substr(0, 1) + "]" + profile.substr(1);
  EXPECT_NE(std::system(("pgrep -f -- '" + pattern + "' >/dev/null 2>&1").c_str()), 0)
      << "a browser with a profile of the test is left";
  for (const auto& entry : fs::directory_iterator(profiles.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("velmora-render-")) << entry.path();
  }
}

}  // namespace
}  // namespace velmora
