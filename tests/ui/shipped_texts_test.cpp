// The English language files the program ships are what translators start from: they
// hold exactly what the program writes as its default language once the main window has
// registered its texts (messages, and the captions and hints of its actions, menus and
// controls, and those of the auxiliary windows). Run with VELMORA_REGENERATE_TRANS=1 to write
// them anew after a text changed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/ini_file.h"
#include "tests/ui/window_fixture.h"
#include "text/builtin_messages.h"
#include "ui/form_about.h"
#include "ui/form_check_updates.h"

namespace velmora::test {
namespace {

// Every key of `from` with its value, as `to` must hold it.
void ExpectContains(const IniFile& from, const IniFile& to, const std::string& missing_in) {
  for (const std::string& section : from.SectionNames()) {
    for (const std::string& key : from.KeyNames(section)) {
      EXPECT_EQ(to.FindValue(section, key), from.FindValue(section, key))
          << missing_in << " [" << section << "] " << key;
    }
  }
}

TEST(ShippedLanguageFiles, HoldTheWindowsTextsAndNothingElse) {
  WindowFixture fixture;
  TkxlgLanguageController& language = fixture.Window().Language();
  // The auxiliary windows register their captions when they are built; the update check
  // shows every browser button here, whatever this machine has installed.
  const TFormAbout about(fixture.Folders(), language);
  TkxSharedProgramOptions every_browser;
  every_browser.BrowserDefaultPath = every_browser.BrowserFirefoxPath = every_browser.BrowserChromiumPath = "/bin/true";
  const TkxFormCheckUpdates updates(every_browser, language);
  ASSERT_TRUE(language.SaveLanguageFiles(language.DefaultLanguage()));
  const std::filesystem::path written = std::filesystem::path(fixture.Folders().TransPath()) / "en-us";
  const std::filesystem::path shipped = std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/trans/en-us";
  const bool regenerate = std::getenv("VELMORA_REGENERATE_TRANS") != nullptr;
  for (std::string_view name : {kLgFileGeneral, kLgFileShared, kLgFileProgram}) {
    SCOPED_TRACE(name);
    IniFile own;
    ASSERT_TRUE(own.LoadFromFile(written / std::string(name)));
    if (regenerate) {
      std::filesystem::copy_file(written / std::string(name), shipped / std::string(name),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    IniFile file;
    ASSERT_TRUE(file.LoadFromFile(shipped / std::string(name)));
    ExpectContains(own, file, "missing in the shipped file:");
    ExpectContains(file, own, "not a text of the program:");
  }
  // The main window's captions are among them.
  IniFile program;
  ASSERT_TRUE(program.LoadFromFile(shipped / std::string(kLgFileProgram)));
  EXPECT_EQ(program.ReadString("StrsGui____Actions__FrontMain", "ALI_Scan_Start.Caption", ""), "Start scan");
}

}  // namespace
}  // namespace velmora::test
