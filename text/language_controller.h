#pragma once

// The language controller: every user-visible text is looked up by language file,
// section and key. The built-in English texts are registered as the default language
// ("en-us") in memory; a lookup asks the current language's file first and falls back
// to the default language. Texts may hold placeholders such as "{ProgramNameShort}"
// that are filled from named variables.
//
// A language is a folder below the language root named by its culture id, holding the
// files "UTF8_general.ini", "UTF8_shared.ini" and "UTF8_program.ini" (UTF-8 INI files,
// values escaped with IniEscapeValue). All methods are safe to call from any thread;
// a variable provider runs under the controller's lock and may call back into it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ini_file.h"

namespace velmora {

// Raised by lookups of a missing text when kLgFlagRaiseMissing is set.
class EkxNoTranslationFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Controller flags.
inline constexpr uint8_t kLgFlagBuiltInServesDefault = 1;  // built-in texts answer for the default language
inline constexpr uint8_t kLgFlagResetDefaultFiles = 2;     // delete the default language's files before writing
inline constexpr uint8_t kLgFlagRaiseMissing = 4;          // raise EkxNoTranslationFound for missing texts
inline constexpr uint8_t kLgFlagLenientGui = 8;            // no empty GUI defaults, no raise for GUI texts
inline constexpr uint8_t kLgFlagAllEmpty = 16;             // every lookup yields ""

inline constexpr std::string_view kLgFileGeneral = "UTF8_general.ini";
inline constexpr std::string_view kLgFileShared = "UTF8_shared.ini";
inline constexpr std::string_view kLgFileProgram = "UTF8_program.ini";
inline constexpr std::string_view kLgDefaultLanguage = "en-us";
inline constexpr std::string_view kLgStyleCurly = "__curly";
inline constexpr std::string_view kLgStyleSharp = "__sharp";
inline constexpr std::string_view kLgStyleDollar = "__dollar";

// A placeholder style: the markers around a variable name.
struct TkxlgTemplateSystem {
  std::string Name;
  std::string Opening;
  std::string Closing;
};

// Answers the text of a variable; called with the variable's name.
using TkxlgVariableProvider = std::function<std::string(const std::string& name)>;

// A named variable: a fixed text, or a provider asked at every lookup.
struct TkxlgTemplateVariable {
  std::string Name;
  std::string Value;
  TkxlgVariableProvider Provider;
};

// The "MetaData" section of a language file.
struct TkxlgTransMetaData {
  std::string Lingua_ID;
  std::string Lingua_Desc;
  std::string Author_Name;
  std::string Author_Email;
  std::string Author_WebUrl;
  std::string Author_ThanksTo;
  std::string Author_Comments;
  std::string Document_LastUpdateDate;
  std::string Document_LastUpdateProgram;
  std::string Document_LastUpdateVersion;
};

// One message of the program: where it lives, its name and its built-in English text.
// `Style` is the placeholder style of the text, empty for a text without placeholders.
struct TkxlgMessage {
  std::string_view File;
  std::string_view Section;
  std::string_view Name;
  std::string_view Default;
  std::string_view Style;
};

class TkxlgLanguageController {
 public:
  // Registers the "__curly", "__sharp" and "__dollar" styles; the style stack starts
  // with one empty entry (no style).
  TkxlgLanguageController();
  TkxlgLanguageController(const TkxlgLanguageController&) = delete;
  TkxlgLanguageController& operator=(const TkxlgLanguageController&) = delete;

  // The folder holding one sub-folder per language; a trailing "/" is added.
  void SetLanguageRoot(const std::string& folder);
  std::string LanguageRoot() const;

  // "es" becomes "es-us" when the root holds an "es-us" folder; other ids are kept.
  std::string ResolveLanguageId(std::string_view id) const;
  // Switches the current language and closes the files of every other language but the
  // default one. Any id but the built-in one clears the built-in GUI language.
  void SetCurrentLanguage(std::string_view id);
  std::string CurrentLanguage() const;
  std::string DefaultLanguage() const { return std::string(kLgDefaultLanguage); }
  std::string BuiltInGuiLanguage() const;

  void SetFlags(uint8_t flags);
  uint8_t Flags() const;

  // Stores the escaped default text as "<name>__Value" (and the style, if any, as
  // "<name>__Template") in section "StrsRes<section>" of the default language's file.
  void RegisterDefaultMessage(std::string_view file, std::string_view section, std::string_view style,
                              std::string_view default_text, std::string_view name);
  void RegisterDefaultMessage(const TkxlgMessage& message);
  // The message in the current language, else the default language, else the default
  // text. With `use_default` and flag 1 the default language answers with the built-in
  // text directly (placeholders of the current style filled).
  std::string GetMessage(std::string_view file, std::string_view section, bool use_default,
                         std::string_view default_text, std::string_view name);
  std::string GetMessage(const TkxlgMessage& message);

  // Stores a control's built-in text under `key` in section "StrsGui<section>" of the
  // default language's file (not an empty text when flag 8 is set).
  void RegisterDefaultGuiText(std::string_view file, std::string_view section, std::string_view text,
                              std::string_view key);
  // The control text in the current language. While the built-in language is current
  // and flag 1 is set, the default text is the answer without any lookup.
  std::string GetGuiText(std::string_view file, std::string_view section, std::string_view default_text,
                         std::string_view key);

  // Adds a variable, or replaces an existing one (names ignore case) when `overwrite`.
  void SetVariable(std::string_view name, std::string_view value, bool overwrite);
  void SetVariableProvider(std::string_view name, TkxlgVariableProvider provider, bool overwrite);

  // Adds or replaces a placeholder style.
  void RegisterStyle(std::string_view name, std::string_view opening, std::string_view closing);
  void PushStyle(std::string_view name);
  std::string CurrentStyle() const;

  // Fills every placeholder "<opening>name<closing>" of the style (name: letters, digits
  // and "_"; case ignored) with its variable, or with the bare name when there is no
  // variable. A name is filled once per call, so a value that contains its own
  // placeholder (directly or through other variables) leaves that placeholder as it is.
  // An unknown or empty style returns the text unchanged.
  std::string ResolvePlaceholders(std::string_view style, std::string_view text);

  // The "MetaData" section of a language's file (written into the in-memory file).
  void WriteMetaData(std::string_view language, std::string_view file, const TkxlgTransMetaData& meta);
  TkxlgTransMetaData ReadMetaData(std::string_view language, std::string_view file);

  // Writes every open file of `language` to its path as UTF-8 (atomically), creating the
  // language folder. Used to give translators the default texts.
  bool SaveLanguageFiles(std::string_view language);

 private:
  struct OpenFile {
    std::string Language;
    std::string Path;
    bool Utf8 = true;  // false for a plain 8-bit file
    IniFile Ini;
  };

  OpenFile* OpenLanguageFile(std::string_view language, std::string_view file, bool for_writing);
  bool IsDefault(std::string_view language) const;
  std::string ResolveLocked(std::string_view style, std::string_view text);
  std::string VariableText(const std::string& name);

  mutable std::recursive_mutex mutex_;
  std::string builtin_gui_language_{kLgDefaultLanguage};
  std::string current_language_{kLgDefaultLanguage};
  std::string language_root_;
  uint8_t flags_ = 0;
  std::map<std::string, std::unique_ptr<OpenFile>> open_files_;  // "lang|file", lower-cased
  std::map<std::string, TkxlgTemplateSystem> styles_;            // lower-cased name
  std::map<std::string, TkxlgTemplateVariable> variables_;       // lower-cased name
  std::vector<std::string> style_stack_{std::string()};
};

}  // namespace velmora
