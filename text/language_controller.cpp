/*
 * Manages language texts kept as parsed ini files, cached in memory per language and file pair and
 * guarded by one mutex. GetMessage and GetGuiText look a key up in the current language's file,
 * then in the default language's file, and finally return the caller's default. Resource texts can
 * carry a template style whose placeholders ResolveLocked fills from registered variables or
 * providers. Register calls and WriteMetaData write into the cached files, and SaveLanguageFiles
 * writes one language's cached files to disk. Changing the language drops cached files of other
 * non-default languages.
 */
#include "text/language_controller.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "foundation/code_tables.h"
#include "foundation/text_mode.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// Marks the UTF-8 variant of a language file. For example, a file named x.ini is first looked for
// as UTF8_x.ini.
constexpr std::string_view kUtf8Prefix = "UTF8_";
constexpr std::string_view kMetaDataSection = "MetaData";
// Upper bound of placeholders filled in one text; providers could otherwise keep
// producing new names forever.
constexpr int kMaxPlaceholderFills = 256;

// A placeholder name ends at the first character outside ASCII letters, digits and underscore.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The error_code overload makes a missing or unreadable path return false instead of throwing.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Replaces every occurrence of `what`, ignoring ASCII case, by `with`.
std::string ReplaceAllIgnoringCase(std::string_view text, std::string_view what, std::string_view with) {
  // The search runs on lowercase copies, but output slices come from the original text at the same
  // offsets. For example, "A{X}b" with "{x}" replaced by "1" gives "A1b".
  std::string lower_text = LowerCase(text);
  std::string lower_what = LowerCase(what);
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit = lower_text.find(lower_what); hit != std::string::npos;
       hit = lower_text.find(lower_what, pos)) {
    out.append(text.substr(pos, hit - pos));
    out.append(with);
    // Resumes after the whole match, so the inserted text is never searched again.
    pos = hit + what.size();
  }
  out.append(text.substr(pos));
  return out;
}

// Pairs each ini key with a field of TkxlgTransMetaData. WriteMetaData and ReadMetaData walk the
// same table, so keys and fields round-trip.
const std::pair<std::string_view, std::string TkxlgTransMetaData::*> kMetaDataKeys[] = {
    {"Lingua_ID", &TkxlgTransMetaData::Lingua_ID},
    {"Lingua_Desc", &TkxlgTransMetaData::Lingua_Desc},
    {"Author_Name", &TkxlgTransMetaData::Author_Name},
    {"Author_Email", &TkxlgTransMetaData::Author_Email},
    {"Author_WebUrl", &TkxlgTransMetaData::Author_WebUrl},
    {"Author_ThanksTo", &TkxlgTransMetaData::Author_ThanksTo},
    {"Author_Comments", &TkxlgTransMetaData::Author_Comments},
    {"Document_LastUpdateDate", &TkxlgTransMetaData::Document_LastUpdateDate},
    {"Document_LastUpdateProgram", &TkxlgTransMetaData::Document_LastUpdateProgram},
    {"Document_LastUpdateVersion", &TkxlgTransMetaData::Document_LastUpdateVersion},
};

}  // namespace

// Registers the three built-in placeholder delimiters: {name}, #name# and $name$.
TkxlgLanguageController::TkxlgLanguageController() {
  RegisterStyle(kLgStyleCurly, "{", "}");
  RegisterStyle(kLgStyleSharp, "#", "#");
  RegisterStyle(kLgStyleDollar, "$", "$");
}

void TkxlgLanguageController::SetLanguageRoot(const std::string& folder) {
  std::lock_guard lock(mutex_);
  language_root_ = folder;
  // The trailing slash lets later code build paths as root + language + "/". For example, "lang"
  // becomes "lang/". An empty root stays empty, which means no folder on disk.
  if (!language_root_.empty() && language_root_.back() != '/') language_root_ += '/';
}

std::string TkxlgLanguageController::LanguageRoot() const {
  std::lock_guard lock(mutex_);
  return language_root_;
}

std::string TkxlgLanguageController::ResolveLanguageId(std::string_view id) const {
  std::string root = LanguageRoot();
  std::error_code ec;
  // Only "es", in any case, is redirected, and only when the root folder exists and holds an es-us
  // folder. Any other id is returned unchanged.
  if (!root.empty() && fs::is_directory(root, ec) && LowerCase(id) == "es" && fs::is_directory(root + "es-us", ec)) {
    return "es-us";
  }
  return std::string(id);
}

void TkxlgLanguageController::SetCurrentLanguage(std::string_view id) {
  std::lock_guard lock(mutex_);
  current_language_ = std::string(id);
  // The built-in GUI language is cleared when switching to a different language (compared ignoring
  // case) and kept when the language stays the same.
  if (LowerCase(id) != LowerCase(builtin_gui_language_)) builtin_gui_language_.clear();
  std::string current = LowerCase(id);
  // This drops cached files of languages other than the new one and the default, discarding any
  // unsaved edits to them. For example, switching from de to fr removes every de entry.
  std::erase_if(open_files_, [&](const auto& entry) {
    std::string language = LowerCase(entry.second->Language);
    return language != current && !IsDefault(language);
  });
}

std::string TkxlgLanguageController::CurrentLanguage() const {
  std::lock_guard lock(mutex_);
  return current_language_;
}

std::string TkxlgLanguageController::BuiltInGuiLanguage() const {
  std::lock_guard lock(mutex_);
  return builtin_gui_language_;
}

void TkxlgLanguageController::SetFlags(uint8_t flags) {
  std::lock_guard lock(mutex_);
  flags_ = flags;
}

uint8_t TkxlgLanguageController::Flags() const {
  std::lock_guard lock(mutex_);
  return flags_;
}

bool TkxlgLanguageController::IsDefault(std::string_view language) const {
  // This matches only if kLgDefaultLanguage itself is lower case.
  return LowerCase(language) == kLgDefaultLanguage;
}

TkxlgLanguageController::OpenFile* TkxlgLanguageController::OpenLanguageFile(std::string_view language,
                                                                             std::string_view file, bool for_writing) {
  // The caller must hold mutex_. The cache key ignores case on both parts, and a cached entry is
  // returned whether or not for_writing is set.
  std::string key = LowerCase(language) + "|" + LowerCase(file);
  if (auto it = open_files_.find(key); it != open_files_.end()) return it->second.get();

  bool prefixed = LowerCase(file.substr(0, kUtf8Prefix.size())) == LowerCase(kUtf8Prefix);
  std::string folder = language_root_.empty() ? std::string() : language_root_ + std::string(language) + "/";
  // If the name already carries the prefix, both paths point to the same file.
  std::string utf8_path = folder + (prefixed ? "" : std::string(kUtf8Prefix)) + std::string(file);
  std::string plain_path = folder + std::string(file);

  // With the reset flag, the first write open of a file while the default language is current
  // deletes both disk variants. Later opens hit the cache, so the deletion happens only once per
  // file.
  if (for_writing && IsDefault(current_language_) && (flags_ & kLgFlagResetDefaultFiles) && !folder.empty()) {
    std::error_code ec;
    fs::remove(utf8_path, ec);
    fs::remove(plain_path, ec);
  }
  bool have_utf8 = !folder.empty() && FileExists(utf8_path);
  bool have_plain = !folder.empty() && FileExists(plain_path);
  // A read of a file missing from disk yields nullptr. A write open instead creates an empty
  // in-memory file.
  if (!for_writing && !have_utf8 && !have_plain) return nullptr;

  auto opened = std::make_unique<OpenFile>();
  opened->Language = std::string(language);
  // New files get the UTF-8 path. With no root the path is empty, so SaveLanguageFiles skips them.
  opened->Path = folder.empty() ? std::string() : utf8_path;
  if (have_utf8) {
    // When both variants exist, the UTF-8 file wins.
    opened->Ini = IniFile::Parse(LoadUtf8TextFile(utf8_path));
  } else if (have_plain) {
    opened->Ini = IniFile::Parse(ReadWholeFile(plain_path).value_or(std::string()));
    opened->Path = plain_path;
    // Plain files keep their own path, and SaveLanguageFiles writes them back without conversion.
    opened->Utf8 = false;
  }
  // The cache owns the file. The returned pointer stays usable until SetCurrentLanguage erases
  // that entry.
  return open_files_.emplace(key, std::move(opened)).first->second.get();
}

void TkxlgLanguageController::RegisterDefaultMessage(std::string_view file, std::string_view section,
                                                     std::string_view style, std::string_view default_text,
                                                     std::string_view name) {
  std::lock_guard lock(mutex_);
  OpenFile* target = OpenLanguageFile(kLgDefaultLanguage, file, true);
  std::string section_name = "StrsRes" + std::string(section);
  // For example, kLgMsgYes writes Yes__Value=&Yes under StrsRes__MixedText__Dialogs__VCL__RS.
  target->Ini.WriteString(section_name, std::string(name) + "__Value", IniEscapeValue(default_text));
  // With an empty style, any __Template key already in the file is left as it is.
  if (!style.empty()) target->Ini.WriteString(section_name, std::string(name) + "__Template", style);
}

void TkxlgLanguageController::RegisterDefaultMessage(const TkxlgMessage& message) {
  RegisterDefaultMessage(message.File, message.Section, message.Style, message.Default, message.Name);
}

std::string TkxlgLanguageController::GetMessage(std::string_view file, std::string_view section, bool use_default,
                                                std::string_view default_text, std::string_view name) {
  std::lock_guard lock(mutex_);
  if (flags_ & kLgFlagAllEmpty) return std::string();
  // With this flag, the default language never touches the files. It resolves the caller's default
  // through the top of the style stack, not the message's own style, so the stack must not be
  // empty.
  if (use_default && (flags_ & kLgFlagBuiltInServesDefault) && IsDefault(current_language_)) {
    return ResolveLocked(style_stack_.back(), default_text);
  }
  std::string section_name = "StrsRes" + std::string(section);
  std::string value_key = std::string(name) + "__Value";
  OpenFile* source = OpenLanguageFile(current_language_, file, false);
  std::optional<std::string> value = source ? source->Ini.FindValue(section_name, value_key) : std::nullopt;
  // The fallback to the default file runs only for a non-default current language. That avoids a
  // second identical lookup.
  if (!value && !IsDefault(current_language_)) {
    source = OpenLanguageFile(kLgDefaultLanguage, file, false);
    value = source ? source->Ini.FindValue(section_name, value_key) : std::nullopt;
  }
  if (!value) {
    if (flags_ & kLgFlagRaiseMissing) {
      throw EkxNoTranslationFound(std::string(file) + " [" + section_name + "] " + value_key);
    }
    // The default returned here is not passed through placeholder resolution.
    return std::string(default_text);
  }
  std::string result = IniUnescapeValue(*value);
  // The template is read from the same file the value came from.
  std::string style = source->Ini.ReadString(section_name, std::string(name) + "__Template", "");
  return style.empty() ? result : ResolveLocked(style, result);
}

std::string TkxlgLanguageController::GetMessage(const TkxlgMessage& message) {
  return GetMessage(message.File, message.Section, true, message.Default, message.Name);
}

void TkxlgLanguageController::RegisterDefaultGuiText(std::string_view file, std::string_view section,
                                                     std::string_view text, std::string_view key) {
  std::lock_guard lock(mutex_);
  // In lenient mode, empty GUI texts are never registered.
  if ((flags_ & kLgFlagLenientGui) && text.empty()) return;
  OpenFile* target = OpenLanguageFile(kLgDefaultLanguage, file, true);
  target->Ini.WriteString("StrsGui" + std::string(section), key, IniEscapeValue(text));
}

std::string TkxlgLanguageController::GetGuiText(std::string_view file, std::string_view section,
                                                std::string_view default_text, std::string_view key) {
  std::lock_guard lock(mutex_);
  if (flags_ & kLgFlagAllEmpty) return std::string();
  // Once a built-in GUI language is set and the flag is on, the caller's default is returned
  // without any lookup.
  if (!builtin_gui_language_.empty() && (flags_ & kLgFlagBuiltInServesDefault)) return std::string(default_text);
  std::string section_name = "StrsGui" + std::string(section);
  // When the current language is the default, the same file is searched twice.
  for (const std::string& language : {current_language_, std::string(kLgDefaultLanguage)}) {
    if (OpenFile* source = OpenLanguageFile(language, file, false)) {
      if (std::optional<std::string> value = source->Ini.FindValue(section_name, key)) {
        return IniUnescapeValue(*value);
      }
    }
  }
  // Lenient mode suppresses the exception even when raising is enabled.
  if (!(flags_ & kLgFlagLenientGui) && (flags_ & kLgFlagRaiseMissing)) {
    throw EkxNoTranslationFound(std::string(file) + " [" + section_name + "] " + std::string(key) + " = " +
                                std::string(default_text));
  }
  return std::string(default_text);
}

void TkxlgLanguageController::SetVariable(std::string_view name, std::string_view value, bool overwrite) {
  std::lock_guard lock(mutex_);
  // The lookup ignores case but keeps the first spelling given. For example,
  // SetVariable("Count","3") followed by SetVariable("count","4",false) keeps 3.
  auto [it, inserted] = variables_.try_emplace(LowerCase(name));
  if (inserted || overwrite) it->second = TkxlgTemplateVariable{std::string(name), std::string(value), nullptr};
}

void TkxlgLanguageController::SetVariableProvider(std::string_view name, TkxlgVariableProvider provider,
                                                  bool overwrite) {
  std::lock_guard lock(mutex_);
  auto [it, inserted] = variables_.try_emplace(LowerCase(name));
  if (inserted || overwrite) it->second = TkxlgTemplateVariable{std::string(name), std::string(), std::move(provider)};
}

void TkxlgLanguageController::RegisterStyle(std::string_view name, std::string_view opening, std::string_view closing) {
  std::lock_guard lock(mutex_);
  styles_[LowerCase(name)] = TkxlgTemplateSystem{std::string(name), std::string(opening), std::string(closing)};
}

void TkxlgLanguageController::PushStyle(std::string_view name) {
  std::lock_guard lock(mutex_);
  // Any name is accepted. ResolveLocked returns the text unchanged for a style that was never
  // registered.
  style_stack_.emplace_back(name);
}

std::string TkxlgLanguageController::CurrentStyle() const {
  std::lock_guard lock(mutex_);
  // Needs at least one pushed style.
  return style_stack_.back();
}

std::string TkxlgLanguageController::ResolvePlaceholders(std::string_view style, std::string_view text) {
  std::lock_guard lock(mutex_);
  return ResolveLocked(style, text);
}

// The caller must hold mutex_. An unknown name returns the name itself, so an unset {x} becomes x.
std::string TkxlgLanguageController::VariableText(const std::string& name) {
  auto it = variables_.find(LowerCase(name));
  if (it == variables_.end()) return name;
  if (it->second.Provider) {
    TkxlgVariableProvider provider = it->second.Provider;  // the provider may replace the variable
    return provider(name);
  }
  return it->second.Value;
}

// The caller must hold mutex_. Each round finds the first placeholder not yet filled, replaces all
// its occurrences ignoring case, and records the name. Replacement text may add new placeholders
// for later rounds, but a filled name is never filled again. For example, "{a} {b}" with a="x{b}"
// becomes "x{b} {b}" and then fills both b's.
std::string TkxlgLanguageController::ResolveLocked(std::string_view style, std::string_view text) {
  std::string result(text);
  auto style_it = style.empty() ? styles_.end() : styles_.find(LowerCase(style));
  if (style_it == styles_.end()) return result;
  const std::string opening = style_it->second.Opening;
  const std::string closing = style_it->second.Closing;
  if (opening.empty() || closing.empty()) return result;

  std::set<std::string> filled;
  for (int fills = 0; fills < kMaxPlaceholderFills; ++fills) {
    std::string name;
    std::size_t from = 0;
    while (name.empty()) {
      std::size_t start = result.find(opening, from);
      if (start == std::string::npos) return result;
      std::size_t name_start = start + opening.size();
      std::size_t name_end = name_start;
      while (name_end < result.size() && IsNameChar(result[name_end])) ++name_end;
      // A placeholder needs at least one name character and the closing delimiter directly after
      // it.
      bool closed = name_end > name_start && result.compare(name_end, closing.size(), closing) == 0;
      if (closed && !filled.contains(LowerCase(result.substr(name_start, name_end - name_start)))) {
        name = result.substr(name_start, name_end - name_start);
      } else {
        // Skips past an already filled placeholder, or one character past a stray opening. For
        // example, in "#1 #x#" the scan rejects "#1 " and then finds x.
        from = closed ? name_end + closing.size() : start + 1;
      }
    }
    filled.insert(LowerCase(name));
    // Matching ignores case, so {Count} and {COUNT} are both replaced with the text for the name
    // found first.
    result = ReplaceAllIgnoringCase(result, opening + name + closing, VariableText(name));
  }
  return result;
}

void TkxlgLanguageController::WriteMetaData(std::string_view language, std::string_view file,
                                            const TkxlgTransMetaData& meta) {
  std::lock_guard lock(mutex_);
  OpenFile* target = OpenLanguageFile(language, file, true);
  // All ten keys are written, empty fields included, into a file opened for writing.
  for (const auto& [key, field] : kMetaDataKeys) {
    target->Ini.WriteString(kMetaDataSection, key, IniEscapeValue(meta.*field));
  }
}

TkxlgTransMetaData TkxlgLanguageController::ReadMetaData(std::string_view language, std::string_view file) {
  std::lock_guard lock(mutex_);
  TkxlgTransMetaData meta;
  // With no such file, every field stays empty.
  if (OpenFile* source = OpenLanguageFile(language, file, false)) {
    for (const auto& [key, field] : kMetaDataKeys) {
      meta.*field = IniUnescapeValue(source->Ini.ReadString(kMetaDataSection, key, ""));
    }
  }
  return meta;
}

bool TkxlgLanguageController::SaveLanguageFiles(std::string_view language) {
  std::lock_guard lock(mutex_);
  if (language_root_.empty()) return false;
  std::error_code ec;
  // A failure here is ignored and surfaces when the write fails.
  fs::create_directories(language_root_ + std::string(language), ec);
  bool ok = true;
  std::string wanted = LowerCase(language);
  for (const auto& [key, file] : open_files_) {
    // Only cached files of this language that have a path are written. Files never opened are left
    // untouched.
    if (LowerCase(file->Language) != wanted || file->Path.empty()) continue;
    std::string text = file->Ini.ToText();
    // ok comes last so every file is still written after a failure. The result is false if any
    // write failed.
    ok = WriteFileAtomically(file->Path, file->Utf8 ? SanitizeUtf8(CodePageToUtf8(text)) : text) && ok;
  }
  return ok;
}

}  // namespace velmora
