// Arbitrary bytes parsed as an INI file, and used as a value that goes through the
// escaping. Besides the sanitizers' checks, the promises of the INI file are asserted:
// its text reads back as the same sections, keys and values, and an escaped value
// survives one line of a file unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/ini_file.h"
#include "fuzz/fuzz_check.h"

using velmora::IniFile;

namespace {

void CheckSameContent(const IniFile& a, const IniFile& b) {
  const auto sections = a.SectionNames();
  Check(sections == b.SectionNames());
  for (const std::string& section : sections) {
    const auto keys = a.KeyNames(section);
    Check(keys == b.KeyNames(section));
    for (const std::string& key : keys) Check(a.FindValue(section, key) == b.FindValue(section, key));
  }
}

void CheckParsing(std::string_view text) {
  const IniFile parsed = IniFile::Parse(text);
  const std::string tidy = parsed.ToText();
  const IniFile again = IniFile::Parse(tidy);
  CheckSameContent(parsed, again);
  Check(again.ToText() == tidy);

  for (const std::string& section : parsed.SectionNames()) {
    Check(parsed.SectionExists(section));
    for (const std::string& key : parsed.KeyNames(section)) {
      Check(parsed.ValueExists(section, key));
      parsed.ReadInteger(section, key, 0);
      parsed.ReadBool(section, key, false);
      parsed.ReadDateTime(section, key, 0);
    }
    parsed.ReadList(section);
  }
}

void CheckEscaping(std::string_view value) {
  const std::string escaped = velmora::IniEscapeValue(value);
  Check(escaped.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
  Check(escaped.empty() || (escaped.front() != ' ' && escaped.front() != '\t'));
  Check(velmora::IniUnescapeValue(escaped) == value);

  // Through a whole file: written, turned into text, parsed and unescaped again.
  IniFile file;
  file.WriteString("Section", "Key", escaped);
  const IniFile read = IniFile::Parse(file.ToText());
  Check(velmora::IniUnescapeValue(read.ReadString("Section", "Key", "missing")) == value);

  velmora::IniUnescapeValue(value);
  velmora::FileTextToDateTime(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckParsing(text);
  CheckEscaping(text);
  return 0;
}
