/*
 * Reads and writes the program's INI text and files, and holds the value escaping and date-time
 * text used in them. Parse splits the text into lines and fills Sections through SectionForWriting
 * and AddEntry. Reads go through section_index_ and each section's own index, both keyed by
 * lower-cased names. Writes change a value in place or append, and ToText and SaveToFile turn the
 * object back into text written through WriteFileAtomically. Each erase shifts positions, so it
 * rebuilds the matching map.
 */
#include "foundation/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"

namespace velmora {

namespace {

// Every form IniEscapeValue produces. Decoding in one pass keeps text such as "&lt;"
// intact, which replacing "&amp;" before "&lt;" over the whole text would turn into "<".
constexpr TextReplacement kUnescapes[] = {
    {"<NL>", "\r\n"}, {"<#13>", "\r"}, {"<#10>", "\n"},
    {"<#9>", "\t"},   {"<#32>", " "},  {"<#0>", std::string_view("\0", 1)},
    {"&amp;", "&"},   {"&lt;", "<"},   {"&gt;", ">"},
};

// The whole trimmed text must be one number, with at most one leading "+". For example " +12 "
// gives 12, while "12x" and a value beyond int64 range both give false.
bool ParseInteger(std::string_view text, int64_t& out) {
  text = TrimSpaceTab(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Reads exactly count ASCII digits, with no sign. pos moves only on success, so "07" with count 2
// gives 7 and pos + 2.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t count, int& out) {
  if (pos + count > text.size()) return false;
  out = 0;
  for (std::size_t i = 0; i < count; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  pos += count;
  return true;
}

// Advances past c only when it is the next character.
bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::string IniEscapeValue(std::string_view value) {
  static constexpr TextReplacement kEscapes[] = {
      {"&", "&amp;"},
      {"<", "&lt;"},
      {">", "&gt;"},
      {"\r\n", "<NL>"},
      {"\r", "<#13>"},
      {"\n", "<#10>"},
      {std::string_view("\0", 1), "<#0>"},
  };
  // "&" and "<" are escaped too, so every "<" in the output starts an escape form. For example a
  // value "a<NL>" becomes "a&lt;NL&gt;" and unescapes back to "<NL>", not to a line break.
  std::string out = ReplaceInOnePass(value, kEscapes);
  // Only the first character needs this, because readers strip leading blanks and tabs while inner
  // and trailing ones survive.
  if (!out.empty() && out.front() == '\t')
    out.replace(0, 1, "<#9>");
  else if (!out.empty() && out.front() == ' ')
    out.replace(0, 1, "<#32>");
  return out;
}

std::string IniUnescapeValue(std::string_view text) {
  // Example: "&lt;NL&gt;" gives "<NL>", not CR LF, because each spot of the text is replaced once.
  return ReplaceInOnePass(text, kUnescapes);
}

std::string DateTimeToFileText(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  char buffer[96];
  // Six int fields need at most 71 characters, so 96 bytes never truncate.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return buffer;
}

std::time_t FileTextToDateTime(std::string_view text) {
  // Drops a zone suffix such as "+02:00" before parsing.
  text = text.substr(0, text.find('+'));
  text = TrimSpaceTab(text);
  std::tm parts{};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::size_t pos = 0;
  if (!ReadDigits(text, pos, 4, year) || !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, month) ||
      !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, day)) {
    return 0;
  }
  // The time part is optional, so "yyyy-mm-dd" alone gives local midnight.
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') return 0;
    ++pos;
    if (!ReadDigits(text, pos, 2, hour) || !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, minute) ||
        !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, second) || pos != text.size()) {
      return 0;
    }
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return 0;
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // -1 lets mktime find out whether daylight saving time applies.
  parts.tm_isdst = -1;
  std::time_t result = std::mktime(&parts);
  return result == static_cast<std::time_t>(-1) ? 0 : result;
}

std::string AtomicWriteTemporaryTemplate(const std::filesystem::path& path) {
  // mkstemp needs the six trailing X characters, which it replaces with unique ones.
  return path.string() + ".tmp-" + std::to_string(::getpid()) + "-XXXXXX";
}

// The temporary file shares the folder of path, so the rename stays on one file system. It gets
// mode, and fsync puts its bytes on disk before the rename points the name at it.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content, unsigned mode) {
  std::string temp = AtomicWriteTemporaryTemplate(path);
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = fchmod(fd, static_cast<mode_t>(mode)) == 0;
  std::size_t written = 0;
  while (ok && written < content.size()) {
    ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    // A call cut short by a signal is retried. A write of 0 bytes counts as failure so the loop
    // cannot spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      written += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  // close comes first in the expression, so it runs even after a failure and the descriptor is
  // never leaked.
  ok = (::close(fd) == 0) && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Binary mode keeps CR LF unchanged, and an empty file gives an empty string.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
}

IniFile IniFile::Parse(std::string_view text) {
  IniFile file;
  // Editors that save UTF-8 often put a byte-order mark first; it is no part of the text.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Section* current = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // A CR, an LF or a CR LF pair each end a line. For "a\r\nb" the LF after the CR is skipped, so
    // no empty line is read.
    pos = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++pos;

    while (!line.empty() && IsSpaceOrTab(line.front())) line.remove_prefix(1);
    // Only leading blanks were removed, so a value keeps its trailing blanks.
    if (line.empty() || line.front() == ';') continue;
    std::string_view trimmed = TrimSpaceTab(line);
    // Brackets and the name are both trimmed: "[ Main ]" opens section "Main". A header met again
    // reopens the existing section, so its keys merge.
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      current = &file.SectionForWriting(TrimSpaceTab(trimmed.substr(1, trimmed.size() - 2)));
      continue;
    }
    std::size_t equals = line.find('=');
    // Keys before the first header have no section and are dropped.
    if (current == nullptr || equals == std::string_view::npos) continue;
    std::string_view value = line.substr(equals + 1);
    while (!value.empty() && IsSpaceOrTab(value.front())) value.remove_prefix(1);
    // The key is trimmed on both sides, the value only at the start. For example "  Name = x  "
    // gives key "Name" and value "x  ".
    AddEntry(*current, std::string(TrimSpaceTab(line.substr(0, equals))), std::string(value));
  }
  return file;
}

bool IniFile::LoadFromFile(const std::filesystem::path& path) {
  std::optional<std::string> text = ReadWholeFile(path);
  *this = text ? Parse(*text) : IniFile();
  return text.has_value();
}

std::string IniFile::ToText() const {
  std::string out;
  for (const Section& section : sections_) {
    // Every section writes its header, so this adds one blank line before each header but the
    // first. Two sections give "[A]\nk=v\n\n[B]\n".
    if (!out.empty()) out += '\n';
    out += '[';
    out += section.name;
    out += "]\n";
    // Duplicate keys are all written back, not only the indexed first one.
    for (const Entry& entry : section.entries) {
      out += entry.key;
      out += '=';
      // A line break would split the value and could forge keys or sections.
      for (char c : entry.value) out += (c == '\r' || c == '\n') ? ' ' : c;
      out += '\n';
    }
  }
  return out;
}

bool IniFile::SaveToFile(const std::filesystem::path& path, unsigned mode) const {
  return WriteFileAtomically(path, ToText(), mode);
}

const IniFile::Section* IniFile::FindSection(std::string_view section) const {
  // The pointer goes into sections_ and is invalidated by any later append or erase.
  auto it = section_index_.find(LowerCase(section));
  return it == section_index_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section& IniFile::SectionForWriting(std::string_view section) {
  // The current size is the position a new section gets. When the name exists, the stored spelling
  // is kept, so writing "MAIN" reaches "Main" unchanged.
  auto [it, inserted] = section_index_.try_emplace(LowerCase(section), sections_.size());
  if (inserted) sections_.push_back(Section{std::string(section), {}, {}});
  return sections_[it->second];
}

void IniFile::AddEntry(Section& section, std::string key, std::string value) {
  // try_emplace leaves an existing mapping alone, so a duplicate key is appended but lookups still
  // find the first one.
  section.index.try_emplace(LowerCase(key), section.entries.size());
  section.entries.push_back(Entry{std::move(key), std::move(value)});
}

void IniFile::ReindexSection(Section& section) {
  // Erasing shifts positions, so the index is rebuilt, and again the first occurrence of a key
  // wins.
  section.index.clear();
  for (std::size_t i = 0; i < section.entries.size(); ++i) {
    section.index.try_emplace(LowerCase(section.entries[i].key), i);
  }
}

bool IniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindValue(section, key).has_value();
}

std::optional<std::string> IniFile::FindValue(std::string_view section, std::string_view key) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return std::nullopt;
  auto it = found->index.find(LowerCase(key));
  if (it == found->index.end()) return std::nullopt;
  return found->entries[it->second].value;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view default_value) const {
  std::optional<std::string> value = FindValue(section, key);
  return value ? std::move(*value) : std::string(default_value);
}

int64_t IniFile::ReadInteger(std::string_view section, std::string_view key, int64_t default_value) const {
  std::optional<std::string> value = FindValue(section, key);
  int64_t number = 0;
  // " 42 " gives 42, while "4.2" or an out-of-range number gives the default.
  return (value && ParseInteger(*value, number)) ? number : default_value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool default_value) const {
  std::optional<std::string> value = FindValue(section, key);
  int64_t number = 0;
  // "2" gives true and "true" gives the default, because only integers count.
  return (value && ParseInteger(*value, number)) ? number != 0 : default_value;
}

std::time_t IniFile::ReadDateTime(std::string_view section, std::string_view key, std::time_t default_value) const {
  std::optional<std::string> value = FindValue(section, key);
  // A present value that does not parse gives 0, not the default.
  return value ? FileTextToDateTime(*value) : default_value;
}

std::vector<std::string> IniFile::ReadList(std::string_view section) const {
  std::vector<std::string> items;
  for (std::size_t n = 1;; ++n) {
    // std::to_string makes keys "1", "2" and so on. Keys "1", "2", "4" give two items, and a key
    // "01" is never read.
    std::optional<std::string> value = FindValue(section, std::to_string(n));
    if (!value) break;
    items.push_back(std::move(*value));
  }
  return items;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // A missing section is appended at the end.
  Section& target = SectionForWriting(section);
  auto it = target.index.find(LowerCase(key));
  if (it != target.index.end()) {
    // Only the first of duplicate keys is changed, and the key keeps the spelling of its first
    // write.
    target.entries[it->second].value.assign(value);
  } else {
    AddEntry(target, std::string(key), std::string(value));
  }
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteDateTime(std::string_view section, std::string_view key, std::time_t value) {
  WriteString(section, key, DateTimeToFileText(value));
}

void IniFile::WriteList(std::string_view section, const std::vector<std::string>& items) {
  // The erase also drops any other keys of the section, and a non-empty list re-creates the
  // section at the end of the file.
  EraseSection(section);
  for (std::size_t i = 0; i < items.size(); ++i) WriteString(section, std::to_string(i + 1), items[i]);
}

void IniFile::EraseSection(std::string_view section) {
  auto it = section_index_.find(LowerCase(section));
  if (it == section_index_.end()) return;
  // Later sections move down one position, so the whole name index is rebuilt.
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
  section_index_.clear();
  for (std::size_t i = 0; i < sections_.size(); ++i) section_index_.emplace(LowerCase(sections_[i].name), i);
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  auto sit = section_index_.find(LowerCase(section));
  if (sit == section_index_.end()) return;
  Section& target = sections_[sit->second];
  std::string lower = LowerCase(key);
  // Every entry with that key is removed, whatever its case, and not only the indexed first one.
  std::erase_if(target.entries, [&](const Entry& e) { return LowerCase(e.key) == lower; });
  ReindexSection(target);
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  if (const Section* found = FindSection(section)) {
    for (const Entry& entry : found->entries) names.push_back(entry.key);
  }
  return names;
}

}  // namespace velmora
