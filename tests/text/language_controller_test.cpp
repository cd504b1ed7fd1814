/*
 * Tests the language controller against translation files written into a temporary folder that
 * serves as the language root, with en-us as the default language. The tests cover how lookups
 * fall back per key and per file name, how template keys pick the placeholder style, how
 * placeholders and variables resolve, how flags change missing or empty results, and how parsed
 * files are cached across language switches. The remaining tests cover metadata, message-box
 * texts, and whether the shipped English files hold every built-in message.
 */
#include "text/language_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "foundation/ini_file.h"
#include "tests/support/temp_dir.h"
#include "text/builtin_messages.h"
#include "text/language_startup.h"

namespace velmora {
namespace {

// A UTF-8 byte order mark; the first test puts it at the start of a file to show that it does not
// hide the first section.
constexpr char kBom[] = "\xEF\xBB\xBF";

class LanguageControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The third and fourth values become the LogFilePath and AppDataPath variables, as
    // GlobalVariablesAreNotOverwritten checks.
    StartLanguageController(lg_, {(dir_.path() / "trans").string(), "en-us", "/logs/program.log", "/data/"});
  }

  // Writes a language file below the language root.
  void WriteLanguageFile(const std::string& language, const std::string& file, const std::string& text) {
    dir_.Write("trans/" + language + "/" + file, text);
  }

  test::TempDir dir_;
  TkxlgLanguageController lg_;
};

TEST_F(LanguageControllerTest, PartlyTranslatedFileFallsBackPerKey) {
  WriteLanguageFile("es-us", "UTF8_general.ini",
                    std::string(kBom) + "[StrsRes__MixedText__CoreTerms]\nWorking__Value=Trabajando <#32>ahora\n");
  lg_.SetCurrentLanguage("es-us");
  EXPECT_EQ(lg_.GetMessage(kLgMsgWorking), "Trabajando  ahora");
  // Ready has no key in the Spanish file, so the built-in English text answers for that key alone.
  EXPECT_EQ(lg_.GetMessage(kLgMsgReady), "Ready");
  EXPECT_EQ(lg_.GetMessage(kLgMsgErrorOccuredDetails), "Error occurred");  // file of the language missing
  // The default language answers with its registered text when the built-in shortcut is off.
  lg_.SetCurrentLanguage("en-us");
  lg_.SetFlags(kLgFlagLenientGui);
  EXPECT_EQ(lg_.GetMessage(kLgMsgWorking), "Working");
}

TEST_F(LanguageControllerTest, FileWithoutPrefixFallsBackToPlainFile) {
  // "legacy.ini" is looked for as "UTF8_legacy.ini" first, then as named.
  WriteLanguageFile("de-de", "legacy.ini", "[StrsRes__S]\nA__Value=plain\n");
  lg_.SetCurrentLanguage("de-de");
  EXPECT_EQ(lg_.GetMessage("legacy.ini", "__S", true, "default", "A"), "plain");
  WriteLanguageFile("fr-fr", "UTF8_legacy.ini", "[StrsRes__S]\nA__Value=utf8 first\n");
  WriteLanguageFile("fr-fr", "legacy.ini", "[StrsRes__S]\nA__Value=plain\n");
  lg_.SetCurrentLanguage("fr-fr");
  EXPECT_EQ(lg_.GetMessage("legacy.ini", "__S", true, "default", "A"), "utf8 first");
}

TEST_F(LanguageControllerTest, TemplateKeyDecidesWhetherPlaceholdersAreFilled) {
  WriteLanguageFile("es-us", "UTF8_general.ini",
                    "[StrsRes__MixedText__ManageFiles]\n"
                    "SaveFileChanges__Value=Guardar \"{dynDirFilePathName}\"?\n"
                    "SaveFileChanges__Template=__curly\n"
                    "[StrsRes__MixedText__CoreTerms]\n"
                    "Working__Value={dynDirFilePathName}\n");
  lg_.SetCurrentLanguage("es-us");
  lg_.SetVariable("dynDirFilePathName", "/tmp/a.ini", true);
  // Only the message whose __Template key is __curly gets its placeholder filled; Working has no
  // template key, so its braces stay as written.
  EXPECT_EQ(lg_.GetMessage(kLgMsgSaveFileChanges), "Guardar \"/tmp/a.ini\"?");
  EXPECT_EQ(lg_.GetMessage(kLgMsgWorking), "{dynDirFilePathName}");
  // The built-in text of the default language is filled with the current style.
  lg_.SetCurrentLanguage("en-us");
  EXPECT_EQ(lg_.GetMessage(kLgMsgSaveFileChanges), "Save file \"/tmp/a.ini\" changes?");
}

TEST_F(LanguageControllerTest, ResolvesPlaceholders) {
  lg_.SetVariable("dynDirFilePathName", "/p", true);
  // Self refers to itself, and PingA and PingB refer to each other; the cases below show that a
  // variable is not expanded again inside its own expansion.
  lg_.SetVariable("Self", "again {Self} and {self}", true);
  lg_.SetVariable("PingA", "a{PingB}", true);
  lg_.SetVariable("PingB", "b{PingA}", true);
  int calls = 0;
  lg_.SetVariableProvider(
      "dynCount", [&](const std::string& name) { return name + std::to_string(++calls); }, true);
  struct Case {
    std::string style;
    std::string text;
    std::string expected;
  };
  // Traces: an unknown dyn-prefixed name loses its braces ("{dynFoo} x" gives "dynFoo x"); names
  // match without regard to case; PingA expands to a{PingB}, PingB to b{PingA}, and the inner
  // PingA stays as written; malformed or unclosed braces are left untouched; each style only sees
  // its own delimiters; an empty or unknown style changes nothing.
  const Case cases[] = {
      {"__curly", "{dynFoo} x", "dynFoo x"},
      {"__curly", "{DYNDIRFILEPATHNAME} and {dynDirFilePathName}", "/p and /p"},
      {"__curly", "{ProgramNameShort} by {CompanyNameShort}", "Velmora by Harnwick"},
      {"__curly", "{Self}", "again {Self} and {self}"},
      {"__curly", "{PingA}", "ab{PingA}"},
      {"__curly", "{dynCount} {dynCount}", "dynCount1 dynCount1"},
      {"__curly", "{not a name} {} {dynFoo", "{not a name} {} {dynFoo"},
      {"__sharp", "#dynDirFilePathName# {dynFoo}", "/p {dynFoo}"},
      {"__dollar", "$ProgramNameShort$", "Velmora"},
      {"", "{dynFoo}", "{dynFoo}"},
      {"__unknown", "{dynFoo}", "{dynFoo}"},
  };
  for (const Case& c : cases) EXPECT_EQ(lg_.ResolvePlaceholders(c.style, c.text), c.expected) << c.text;
}

TEST_F(LanguageControllerTest, GlobalVariablesAreNotOverwritten) {
  // With false, SetVariable keeps a value that already exists, and the global variables set at
  // start-up survive this later call, so the SetUp paths and the built-in program name stay.
  SetGlobalLanguageVariables(lg_, "/other.log", "/other/");
  lg_.SetVariable("ProgramNameShort", "Other", false);
  EXPECT_EQ(lg_.ResolvePlaceholders("__curly", "{LogFilePath} {AppDataPath} {ProgramNameShort}"),
            "/logs/program.log /data/ Velmora");
}

TEST_F(LanguageControllerTest, ResolvesSpanishToUsFolderOnlyWhenItExists) {
  const std::pair<const char*, const char*> without_folder[] = {{"es", "es"}, {"de", "de"}};
  for (const auto& [id, expected] : without_folder) EXPECT_EQ(lg_.ResolveLanguageId(id), expected);
  // Without an es-us folder a bare es stays es; once the folder exists, es in any case maps to
  // es-us, while a full ID and other languages are left alone.
  std::filesystem::create_directories(dir_.path() / "trans" / "es-us");
  const std::pair<const char*, const char*> with_folder[] = {
      {"es", "es-us"}, {"ES", "es-us"}, {"es-mx", "es-mx"}, {"de", "de"}};
  for (const auto& [id, expected] : with_folder) EXPECT_EQ(lg_.ResolveLanguageId(id), expected) << id;
}

TEST_F(LanguageControllerTest, GuiTextsKeepBuiltInWhileEnglishIsCurrent) {
  WriteLanguageFile("en-us", "UTF8_program.ini", "[StrsGui____Controls__FrontMain]\nbtnScan.Caption=Other\n");
  WriteLanguageFile("de-de", "UTF8_program.ini", "[StrsGui____Controls__FrontMain]\nbtnScan.Caption=Start&lt;\n");
  TkxlgLanguageController fresh;
  StartLanguageController(fresh, {(dir_.path() / "trans").string(), "en-us", "", ""});
  fresh.RegisterDefaultGuiText(kLgFileProgram, "____Controls__FrontMain", "Start scan", "btnScan.Caption");
  fresh.RegisterDefaultGuiText(kLgFileProgram, "____Controls__FrontMain", "Stop scan", "btnStop.Caption");
  // While the default language is current, the registered built-in text wins even though the en-us
  // file says Other.
  EXPECT_EQ(fresh.GetGuiText(kLgFileProgram, "____Controls__FrontMain", "Start scan", "btnScan.Caption"), "Start scan");

  fresh.SetCurrentLanguage("de-de");
  // BuiltInGuiLanguage becomes empty once a language other than the default is current.
  EXPECT_EQ(fresh.BuiltInGuiLanguage(), "");
  // The &lt; in the file is unescaped to <.
  EXPECT_EQ(fresh.GetGuiText(kLgFileProgram, "____Controls__FrontMain", "Start scan", "btnScan.Caption"), "Start<");
  // btnStop has no key in the German file, so its registered default answers; an unregistered
  // control gets back the text passed in.
  EXPECT_EQ(fresh.GetGuiText(kLgFileProgram, "____Controls__FrontMain", "Stop scan", "btnStop.Caption"), "Stop scan");
  EXPECT_EQ(fresh.GetGuiText(kLgFileProgram, "____Controls__FrontMain", "Unknown", "btnX.Caption"), "Unknown");
}

TEST_F(LanguageControllerTest, FlagsControlEmptyAndMissingTexts) {
  lg_.SetCurrentLanguage("de-de");
  // With kLgFlagRaiseMissing, a missing key throws EkxNoTranslationFound. The message names the
  // file, the prefixed section and the key, and for a GUI text it also holds the default.
  lg_.SetFlags(kLgFlagRaiseMissing);
  try {
    lg_.GetMessage(kLgFileGeneral, "__Sec", true, "d", "Missing");
    ADD_FAILURE() << "no exception";
  } catch (const EkxNoTranslationFound& e) {
    EXPECT_STREQ(e.what(), "UTF8_general.ini [StrsRes__Sec] Missing__Value");
  }
  try {
    lg_.GetGuiText(kLgFileProgram, "__Form", "Default", "btn.Caption");
    ADD_FAILURE() << "no exception";
  } catch (const EkxNoTranslationFound& e) {
    EXPECT_STREQ(e.what(), "UTF8_program.ini [StrsGui__Form] btn.Caption = Default");
  }
  lg_.SetFlags(kLgFlagRaiseMissing | kLgFlagLenientGui);
  // Adding kLgFlagLenientGui lets GUI lookups fall back to the passed text, and the built-in
  // message Ready is answered in English without a throw.
  EXPECT_EQ(lg_.GetGuiText(kLgFileProgram, "__Form", "Default", "btn.Caption"), "Default");
  EXPECT_EQ(lg_.GetMessage(kLgMsgReady), "Ready");
  lg_.SetFlags(kLgFlagAllEmpty | kLgFlagBuiltInServesDefault);
  // With kLgFlagAllEmpty, both messages and GUI texts come back empty.
  EXPECT_EQ(lg_.GetMessage(kLgMsgReady), "");
  EXPECT_EQ(lg_.GetGuiText(kLgFileProgram, "__Form", "Default", "btn.Caption"), "");
}

TEST_F(LanguageControllerTest, SwitchingLanguageClosesOtherLanguagesFiles) {
  WriteLanguageFile("de-de", "UTF8_general.ini", "[StrsRes__MixedText__CoreTerms]\nReady__Value=Bereit\n");
  lg_.SetCurrentLanguage("de-de");
  EXPECT_EQ(lg_.GetMessage(kLgMsgReady), "Bereit");
  WriteLanguageFile("de-de", "UTF8_general.ini", "[StrsRes__MixedText__CoreTerms]\nReady__Value=Fertig\n");
  EXPECT_EQ(lg_.GetMessage(kLgMsgReady), "Bereit");  // parsed once, kept while current
  lg_.SetCurrentLanguage("fr-fr");
  lg_.SetCurrentLanguage("de-de");
  // Switching away and back drops the cached file, so the rewritten value is read this time.
  EXPECT_EQ(lg_.GetMessage(kLgMsgReady), "Fertig");
}

TEST_F(LanguageControllerTest, MetaDataRoundTripsEscapedTexts) {
  TkxlgTransMetaData meta;
  meta.Lingua_ID = "de-de";
  // The leading space, the CR LF and the markup characters must all come back unchanged after
  // writing and reading.
  meta.Author_Comments = " line one\r\nline <two> & three";
  lg_.WriteMetaData("de-de", kLgFileShared, meta);
  TkxlgTransMetaData back = lg_.ReadMetaData("de-de", kLgFileShared);
  EXPECT_EQ(back.Lingua_ID, "de-de");
  EXPECT_EQ(back.Author_Comments, meta.Author_Comments);
  // No en-us file exists under the temporary root at this point, yet the description reads English
  // (US).
  EXPECT_EQ(lg_.ReadMetaData("en-us", kLgFileProgram).Lingua_Desc, "English (US)");
}

TEST_F(LanguageControllerTest, MessageBoxTextsUseCaptionKeys) {
  // The caption key drops the & and the spaces: "N&o to All" gives "NotoAll".
  EXPECT_EQ(MessageBoxButtonKey("N&o to All"), "NotoAll");
  WriteLanguageFile("de-de", "UTF8_general.ini",
                    "[StrsRes__MixedText__Dialogs__VCL__RS]\nYes__Value=&Ja\nError__Value=Fehler\n");
  lg_.SetCurrentLanguage("de-de");
  // "&Yes" is looked up as the key Yes in the dialogs section, and the translation keeps its own
  // &; "Cancel" has no key and comes back as given.
  EXPECT_EQ(MessageBoxButtonText(lg_, "&Yes"), "&Ja");
  EXPECT_EQ(MessageBoxButtonText(lg_, "Cancel"), "Cancel");
  EXPECT_EQ(MessageBoxCaptionText(lg_, "Error"), "Fehler");
  TkxlgDateTimeWords words = ReadDateTimeWords(lg_);
  EXPECT_EQ(words.Singular[5], "minute");
  EXPECT_EQ(words.Plural[7], "milliseconds");
}

// The shipped English files are what translators start from: they must hold every
// built-in message as written here. The window adds messages of its own; its test
// checks that the files hold nothing else.
TEST(ShippedLanguageFilesTest, EnglishFilesHoldTheBuiltInMessages) {
  std::filesystem::path shipped = std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/trans/en-us";
  std::map<std::string, IniFile> files;
  // Each file must load and must declare en-us in its MetaData section.
  for (std::string_view name : {kLgFileGeneral, kLgFileShared, kLgFileProgram}) {
    IniFile& file = files[std::string(name)];
    ASSERT_TRUE(file.LoadFromFile(shipped / std::string(name))) << name;
    EXPECT_EQ(file.ReadString("MetaData", "Lingua_ID", ""), "en-us");
  }
  for (const TkxlgMessage* m : BuiltInMessages()) {
    const IniFile& file = files[std::string(m->File)];
    std::string section = "StrsRes" + std::string(m->Section);
    // Every built-in message must appear in the section StrsRes plus its Section, under
    // Name__Value holding its escaped default. Its Name__Template must equal its style, and a
    // message without a style must have no template value.
    EXPECT_EQ(file.ReadString(section, std::string(m->Name) + "__Value", "<missing>"), IniEscapeValue(m->Default))
        << m->Name;
    EXPECT_EQ(file.ReadString(section, std::string(m->Name) + "__Template", ""), m->Style) << m->Name;
  }
}

}  // namespace
}  // namespace velmora
