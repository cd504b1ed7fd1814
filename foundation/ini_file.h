#pragma once

// INI files as the program writes them: 8-bit text, "[Section]" header lines and
// "Key=Value" lines, no quoting. Section and key names match without regard to ASCII
// case; sections keep the order in which they were first written, keys the order in
// which they were written. The text an IniFile produces is always tidy: no empty lines
// except one before every section header but the first.
//
// Also here: the value escaping used for texts that may hold line breaks or leading
// blanks, the date-time text of the program's files, and the atomic file write that
// every file the program writes goes through.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

// Escapes a value so that it survives one INI line: "&", "<", ">" become entities;
// CR LF, lone CR, lone LF and NUL become "<NL>", "<#13>", "<#10>", "<#0>"; a leading
// tab or blank becomes "<#9>" or "<#32>" (readers drop leading blanks).
std::string IniEscapeValue(std::string_view value);
// Undoes IniEscapeValue: the "<...>" forms first, then the entities, each over the
// whole text, case-sensitive.
std::string IniUnescapeValue(std::string_view text);

// "yyyy-mm-dd hh:mm:ss" in local time.
std::string DateTimeToFileText(std::time_t when);
// Reads the form above; the text is cut at the first "+" and a "T" counts as a blank.
// Text that does not parse gives the zero date (0).
std::time_t FileTextToDateTime(std::string_view text);

// Writes `content` to a temporary file in the same folder and renames it over `path`,
// so a crash never leaves a half-written file. `mode` applies to a newly created file.
// Returns false (and leaves any previous file untouched) on failure.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content, unsigned mode = 0644);
// The mkstemp template of the temporary file of an atomic write of `path`:
// "<path>.tmp-<process id>-XXXXXX". The process id tells a later run whether the file
// is the leftover of an ended process or a write under way.
std::string AtomicWriteTemporaryTemplate(const std::filesystem::path& path);
// Reads a whole file; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

class IniFile {
 public:
  IniFile() = default;

  // Parses text with any line ending; a UTF-8 byte-order mark at the start is skipped.
  // Lines are trimmed at the start; a value keeps
  // its trailing blanks. Lines before the first section, lines starting with ";" and
  // lines without "=" are ignored. Of duplicate keys the first one is read.
  static IniFile Parse(std::string_view text);
  // Parses the file; false (and an empty object) when it cannot be read.
  bool LoadFromFile(const std::filesystem::path& path);

  // The tidy text, one "\n" after every line. A CR or LF inside a value is written as a
  // blank (values that must keep them are written escaped).
  std::string ToText() const;
  // Writes ToText() atomically.
  bool SaveToFile(const std::filesystem::path& path, unsigned mode = 0644) const;

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // The raw (not unescaped) value, or nullopt when the key is missing.
  std::optional<std::string> FindValue(std::string_view section, std::string_view key) const;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view default_value) const;
  // Any decimal integer (leading and trailing blanks allowed) counts; other text gives
  // the default.
  int64_t ReadInteger(std::string_view section, std::string_view key, int64_t default_value) const;
  // An integer value: non-zero is true; other text gives the default.
  bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;
  std::time_t ReadDateTime(std::string_view section, std::string_view key, std::time_t default_value) const;
  // Items "1", "2", ... up to the first missing number.
  std::vector<std::string> ReadList(std::string_view section) const;

  // Replaces the key's value, or appends the key (and the section when missing).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int64_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteDateTime(std::string_view section, std::string_view key, std::time_t value);
  // Erases the section and writes the items as "1", "2", ...; an empty list writes no
  // section.
  void WriteList(std::string_view section, const std::vector<std::string>& items);

  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> index;  // lower-cased key -> first entry
  };

  const Section* FindSection(std::string_view section) const;
  Section& SectionForWriting(std::string_view section);
  static void AddEntry(Section& section, std::string key, std::string value);
  static void ReindexSection(Section& section);

  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> section_index_;  // lower-cased name -> position
};

}  // namespace velmora
