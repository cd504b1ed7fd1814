// The installed program: `cmake --install` into a temporary DESTDIR, then the program run
// from there finds its resources in ../share/velmora and mirrors a site; the desktop
// entry and the AppStream metainfo pass their validators.

#include <gtest/gtest.h>

#include <string>

#include "tests/project/cli_sandbox.h"
#include "tests/support/nginx_server.h"
#include "tests/support/shell_command.h"

namespace velmora {
namespace {

TEST(CliInstall, InstalledProgramFindsItsResourcesAndMirrorsASite) {
  test::TempDir destdir;
  const test::ShellResult install =
      test::RunShell("DESTDIR=" + test::ShellQuote(destdir.path().string()) + " cmake --install " +
                     test::ShellQuote(VELMORA_BINARY_DIR) + " --prefix /usr");
  ASSERT_EQ(install.status, 0) << install.output;
  const fs::path usr = destdir.path() / "usr";
  for (const char* file :
       {"bin/velmora", "share/applications/velmora.desktop", "share/metainfo/example.harnwick.Velmora.metainfo.xml",
        "share/icons/hicolor/scalable/apps/velmora.svg", "share/icons/hicolor/48x48/apps/velmora.png",
        "share/icons/hicolor/256x256/apps/velmora.png", "share/man/man1/velmora.1.gz",
        "share/bash-completion/completions/velmora", "share/velmora/trans/en-us/UTF8_program.ini",
        "share/velmora/data/dict-words/en-us--default--cpd.dic", "share/velmora/examples/harbour-lights.ini"}) {
    EXPECT_TRUE(fs::is_regular_file(usr / file)) << file;
  }
  // Where the installed program looks for its window and browser view modules.
  EXPECT_TRUE(fs::is_regular_file(usr / VELMORA_WINDOW_MODULE));
#ifdef VELMORA_WEB_ENGINE_MODULE
  EXPECT_TRUE(fs::is_regular_file(usr / VELMORA_WEB_ENGINE_MODULE));
#endif
  const test::ShellResult desktop = test::RunShell(
      "desktop-file-validate " + test::ShellQuote((usr / "share/applications/velmora.desktop").string()));
  EXPECT_EQ(desktop.status, 0) << desktop.output;
  const test::ShellResult metainfo =
      test::RunShell("appstreamcli validate --no-net " +
                     test::ShellQuote((usr / "share/metainfo/example.harnwick.Velmora.metainfo.xml").string()));
  EXPECT_EQ(metainfo.status, 0) << metainfo.output;
  const test::ShellResult manual = test::RunShell("MANWIDTH=80 man --warnings -l " +
                                                  test::ShellQuote((usr / "share/man/man1/velmora.1.gz").string()));
  EXPECT_EQ(manual.status, 0);
  EXPECT_NE(manual.output.find("--export-sitemap"), std::string::npos) << manual.output;

  Sandbox box;
  box.executable = (usr / "bin/velmora").string();
  const RunResult help = box.Run({"--help"});
  EXPECT_EQ(help.status, 0);

  test::NginxServer nginx(std::string(VELMORA_SOURCE_DIR) + "/resources/examples/site");
  const RunResult mirror = box.Run({"--mirror", nginx.base_url(), "shop"});
  ASSERT_EQ(mirror.status, 0) << mirror.err;
  EXPECT_TRUE(fs::exists(box.Path("shop/copy/products/lantern.html")));
  // The starter dictionaries came from the installed share/velmora into the user's data root.
  EXPECT_TRUE(fs::exists(box.DataRoot() + "data/dict-words/en-us--default--cpd.dic"));
  // The installed resources stay as they were installed.
  EXPECT_FALSE(fs::exists(usr / "share/velmora/tips"));

  // A window run loads the installed window module.
  box.environment = {"QT_QPA_PLATFORM=offscreen"};
  const std::string project = box.WriteProject("window.ini", nginx.base_url());
  const RunResult window = box.Run({"-scan", "-save", "-exit", ":" + project});
  EXPECT_EQ(window.status, 0) << window.err;
  EXPECT_TRUE(fs::exists(box.Path("copy/products/lantern.html"))) << window.err;
}

}  // namespace
}  // namespace velmora
