// The Debian package: cpack builds it from the install rules; it holds the program, its
// modules, desktop entry, icons, manual page and resources, and depends on the libraries
// the program and its modules are linked with.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(CliPackage, DebianPackageHoldsTheInstalledFilesAndDependsOnTheLinkedLibraries) {
  test::TempDir out;
  const std::string config = std::string(VELMORA_BINARY_DIR) + "/CPackConfig.cmake";
  const test::ShellResult pack = test::RunShell("cd " + test::ShellQuote(out.path().string()) +
                                                " && cpack -G DEB -B . --config " + test::ShellQuote(config));
  ASSERT_EQ(pack.status, 0) << pack.output;
  fs::path deb;
  for (const auto& entry : fs::directory_iterator(out.path())) {
    if (entry.path().extension() == ".deb") deb = entry.path();
  }
  ASSERT_FALSE(deb.empty()) << pack.output;

  const test::ShellResult contents = test::RunShell("dpkg-deb --contents " + test::ShellQuote(deb.string()));
  ASSERT_EQ(contents.status, 0) << contents.output;
  for (const char* file :
       {"./usr/bin/velmora", "./usr/share/applications/velmora.desktop",
        "./usr/share/metainfo/example.harnwick.Velmora.metainfo.xml",
        "./usr/share/icons/hicolor/scalable/apps/velmora.svg", "./usr/share/icons/hicolor/128x128/apps/velmora.png",
        "./usr/share/man/man1/velmora.1.gz", "./usr/share/bash-completion/completions/velmora",
        "./usr/share/velmora/trans/en-us/UTF8_general.ini",
        "./usr/share/velmora/data/dict-words/en-us--default--cpd.dic", "./usr/share/velmora/examples/site/index.html",
        "./usr/" VELMORA_WINDOW_MODULE}) {
    EXPECT_NE(contents.output.find(std::string(file) + "\n"), std::string::npos) << file;
  }

  const test::ShellResult depends = test::RunShell("dpkg-deb --field " + test::ShellQuote(deb.string()) + " Depends");
  ASSERT_EQ(depends.status, 0) << depends.output;
  // The window module brings Qt's libraries: the program loads it itself, and the package
  // still depends on what it is linked with.
  for (const char* library : {"libc6", "libcurl4", "libssl3", "libpcre2-8-0", "zlib1g", "libqt6widgets6"}) {
    EXPECT_NE(depends.output.find(library), std::string::npos) << depends.output;
  }
#ifdef VELMORA_WEB_ENGINE_MODULE
  // The program loads its browser view module itself, and the package still brings what
  // the module is linked with.
  EXPECT_NE(contents.output.find("./usr/" VELMORA_WEB_ENGINE_MODULE "\n"), std::string::npos) << contents.output;
  EXPECT_NE(depends.output.find("libqt6webenginewidgets6"), std::string::npos) << depends.output;
#endif
}

}  // namespace
}  // namespace velmora
