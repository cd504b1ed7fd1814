#pragma once

// The process-wide text mode: how every 8-bit string of the program is lower-cased,
// compared and stepped through, and the system code page those strings are in.
//
// Mode 0 folds only A-Z and compares bytes. Mode 1 follows the code page's letters.
// Mode 2 is mode 1 plus multi-byte stepping: here the code page is the locale's
// character set, a "C"/"POSIX" locale counting as UTF-8, so mode 2 steps over whole
// UTF-8 sequences. Lower-casing never changes a string's length, so byte offsets
// taken before lower-casing stay valid after it: in UTF-8 only ASCII letters fold.
//
// The mode and the code page are read by every thread and changed only at start-up
// or by tests (before any other thread runs).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

enum class TextMode : uint8_t { Ascii = 0, SingleByte = 1, MultiByte = 2 };

TextMode CurrentTextMode();
void SetTextMode(TextMode mode);

// The system code page as an iconv name ("UTF-8", "WINDOWS-1252", ...).
const std::string& SystemCodePage();
// Switches the code page (tests use "windows-1252" for examples written for it) and
// picks the matching start mode: MultiByte for UTF-8, SingleByte otherwise.
void SetSystemCodePage(std::string_view iconv_name);
bool SystemCodePageIsUtf8();

// Lower-cases one byte in the current mode; a UTF-8 code page folds ASCII only.
char LowerChar(char c);
std::string LowerCase(std::string_view text);
void LowerCaseInPlace(std::string& text);

// LowerCase of a name, without allocating when the name is short: the name of every
// element and attribute of every page analysed or converted is looked up this way.
class TkxLowerCaseName {
 public:
  explicit TkxLowerCaseName(std::string_view name);
  TkxLowerCaseName(const TkxLowerCaseName&) = delete;
  TkxLowerCaseName& operator=(const TkxLowerCaseName&) = delete;
  std::string_view View() const { return view_; }

 private:
  std::array<char, 24> short_;
  std::string long_;
  std::string_view view_;
};

// Locale comparison in the current mode: case-sensitive, <0, 0 or >0.
int CompareStr(std::string_view a, std::string_view b);
// Comparison of the lower-cased forms.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// Byte length of the character that starts at `pos` (1 unless mode 2 sees a complete
// multi-byte sequence there). `pos` must be inside `text`.
std::size_t CharLength(std::string_view text, std::size_t pos);

// 0-based offset of `needle` at or after `from`, stepping whole characters, or npos.
std::size_t FindSubstring(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// Replaces every occurrence of `from` (non-empty) by `to`, scanning left to right.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Converts text between the code page and UTF-8 with iconv. Bytes that do not
// convert become the Latin-1 character of the same code (towards UTF-8) or "?"
// (from UTF-8), so the result is always complete.
std::string CodePageToUtf8(std::string_view text);
std::string Utf8ToCodePage(std::string_view text);
// Converts from any iconv character set to UTF-8 (same substitution rule); an unknown
// set is treated as Latin-1.
std::string ToUtf8(std::string_view text, std::string_view charset);
// Makes `text` valid UTF-8: a byte outside a valid sequence becomes the Latin-1
// character of that code.
std::string SanitizeUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);

}  // namespace velmora
