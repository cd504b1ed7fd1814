/*
 * Keeps one lazily built state for the whole process (the code page, whether it is UTF-8, the text
 * mode and a 256-byte lower-case table), and every public function reads it through State().
 * FillLowerTable rebuilds the table whenever the mode or code page changes, and LowerChar,
 * LowerCaseInPlace and CompareText all fold through it one byte at a time. Character stepping uses
 * Utf8SequenceLength only when the mode is MultiByte and the page is UTF-8. Conversions run
 * through iconv in Convert, where a substitute callback decides what replaces input that iconv
 * rejects.
 */
#include "foundation/text_mode.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "foundation/ascii_text.h"

namespace velmora {
namespace {

// Shared state for the process. lower maps each byte to its lower-case form and depends on both
// mode and code_page, so it must be refilled after either one changes.
struct TextModeState {
  std::string code_page;
  bool utf8 = true;
  TextMode mode = TextMode::MultiByte;
  unsigned char lower[256];
};

// Lower-case letters of windows-1252 and ISO 8859-1 above 127 (the only single-byte
// pages whose letters the program folds; other pages fold ASCII only).
void FillLowerTable(TextModeState& s) {
  // Every entry starts as its ASCII fold. Ascii mode, UTF-8 and unlisted pages keep exactly this
  // table.
  for (int i = 0; i < 256; ++i) s.lower[i] = static_cast<unsigned char>(AsciiLower(static_cast<char>(i)));
  if (s.mode == TextMode::Ascii || s.utf8) return;
  const std::string page = AsciiLowerCase(s.code_page);
  const bool latin1 = page == "iso-8859-1" || page == "latin1" || page == "iso8859-1";
  const bool cp1252 = page == "windows-1252" || page == "cp1252";
  if (!latin1 && !cp1252) return;
  // Upper-case bytes 0xC0..0xDE map 0x20 higher, so 0xC9 becomes 0xE9. 0xD7 is left unchanged.
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) s.lower[c] = static_cast<unsigned char>(c + 0x20);
  // windows-1252 adds four pairs in its 0x80..0x9F range, which Latin-1 does not fold.
  if (cp1252) {
    s.lower[0x8A] = 0x9A;
    s.lower[0x8C] = 0x9C;
    s.lower[0x8E] = 0x9E;
    s.lower[0x9F] = 0xFF;
  }
}

std::string LocaleCodePage() {
  // The program never calls setlocale for LC_CTYPE elsewhere, so ask the environment's locale
  // here and restore the "C" default afterwards.
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = previous ? previous : "C";
  std::string name = "UTF-8";
  // setlocale(LC_CTYPE, "") takes the environment's locale. If that fails, or the codeset is the
  // ASCII name a "C" locale reports, the result stays "UTF-8".
  if (std::setlocale(LC_CTYPE, "")) {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && *codeset && std::strcmp(codeset, "ANSI_X3.4-1968") != 0) name = codeset;
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return name;
}

TextModeState& State() {
  // Built on the first call, with initialization made thread-safe by the language's rule for
  // function-local statics. Later calls share the same object.
  static TextModeState state = [] {
    TextModeState s;
    s.code_page = LocaleCodePage();
    std::string upper = s.code_page;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    s.utf8 = upper == "UTF-8" || upper == "UTF8";
    s.mode = s.utf8 ? TextMode::MultiByte : TextMode::SingleByte;
    FillLowerTable(s);
    return s;
  }();
  return state;
}

// Length of a well-formed UTF-8 sequence starting at `pos`, or 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  std::size_t len;
  unsigned min;
  if (b0 < 0x80) return 1;
  // Lead bytes 0x80..0xC1 and 0xF5..0xFF reach the final else and are rejected.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (pos + len > text.size()) return 0;
  // 0x7F >> len keeps the lead byte's payload bits. For E2 82 AC, len is 3 and code goes from 0xE2
  // & 0x0F = 2 to 0x82 to 0x20AC, which passes the checks below, so the result is 3.
  unsigned code = b0 & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, below min 0x800), values past U+10FFFF and
  // UTF-16 surrogates.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return len;
}

void AppendLatin1AsUtf8(std::string& out, unsigned char c) {
  // Code point c, written as UTF-8.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else {
    // Two bytes suffice because c is at most 0xFF. For example, 0xE9 gives 0xC3 0xA9.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::size_t SubstituteLatin1(std::string& out, std::string_view rest) {
  AppendLatin1AsUtf8(out, static_cast<unsigned char>(rest[0]));
  return 1;
}

// Converts with iconv. Where input does not convert, `substitute(out, rest)` appends a
// replacement and returns how many input bytes it stands for (at least 1).
template <typename Substitute>
std::string Convert(std::string_view text, const char* to, const char* from, Substitute substitute) {
  // When iconv has no such conversion the result is an empty string.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char buffer[4096];
  while (in_left > 0) {
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    // iconv advances in, in_left and dst. Whatever it wrote is kept before the error is examined.
    std::size_t rc = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    // E2BIG only means the buffer filled, so the loop runs again with an empty buffer. Any other
    // error hands the remaining input to substitute.
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      const std::size_t skip = std::max<std::size_t>(1, substitute(out, std::string_view(in, in_left)));
      in += skip;
      // The min keeps in_left from wrapping when substitute claims more bytes than remain. The
      // reset call that follows returns iconv to its initial state before conversion resumes.
      in_left -= std::min(skip, in_left);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

TextMode CurrentTextMode() {
  return State().mode;
}

void SetTextMode(TextMode mode) {
  State().mode = mode;
  FillLowerTable(State());
}

const std::string& SystemCodePage() {
  return State().code_page;
}

bool SystemCodePageIsUtf8() {
  return State().utf8;
}

void SetSystemCodePage(std::string_view iconv_name) {
  TextModeState& s = State();
  s.code_page = std::string(iconv_name);
  std::string upper = s.code_page;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  s.utf8 = upper == "UTF-8" || upper == "UTF8";
  s.mode = s.utf8 ? TextMode::MultiByte : TextMode::SingleByte;
  FillLowerTable(s);
}

char LowerChar(char c) {
  return static_cast<char>(State().lower[static_cast<unsigned char>(c)]);
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  LowerCaseInPlace(out);
  return out;
}

TkxLowerCaseName::TkxLowerCaseName(std::string_view name) {
  // Names longer than the 24-byte buffer are lower-cased into long_, which allocates.
  if (name.size() > short_.size()) {
    long_ = LowerCase(name);
    view_ = long_;
    return;
  }
  // Names are ASCII nearly always, which every mode lower-cases alike: the table (and
  // finding it) only for the rest. Six million names in a scan of 550 pages.
  unsigned char seen = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // OR of all bytes. Its high bit is set exactly when some byte is 0x80 or above.
    seen |= static_cast<unsigned char>(name[i]);
    short_[i] = AsciiLower(name[i]);
  }
  // Only then is the table, which may fold bytes above 127, applied over the ASCII result.
  if (seen >= 0x80) {
    const unsigned char* table = State().lower;
    for (std::size_t i = 0; i < name.size(); ++i)
      short_[i] = static_cast<char>(table[static_cast<unsigned char>(name[i])]);
  }
  // view_ points into this object's own buffer, so a copy would still point into the source; that
  // is why copying is deleted.
  view_ = std::string_view(short_.data(), name.size());
}

void LowerCaseInPlace(std::string& text) {
  const unsigned char* table = State().lower;
  for (char& c : text) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
}

int CompareStr(std::string_view a, std::string_view b) {
  int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CompareText(std::string_view a, std::string_view b) {
  const unsigned char* table = State().lower;
  // Compares folded bytes as unsigned values, then compares lengths. "Abc" against "abcd" matches
  // on three bytes and returns -1 because it is shorter.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = table[static_cast<unsigned char>(a[i])];
    const unsigned char y = table[static_cast<unsigned char>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) {
  // The size test comes first, so texts of different lengths are told apart without folding any
  // byte.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

std::size_t CharLength(std::string_view text, std::size_t pos) {
  // Every mode except MultiByte on a UTF-8 page steps by bytes. A malformed byte also counts as 1,
  // so a caller's loop always advances.
  if (State().mode != TextMode::MultiByte || !State().utf8) return 1;
  const std::size_t len = Utf8SequenceLength(text, pos);
  return len == 0 ? 1 : len;
}

std::size_t FindSubstring(std::string_view haystack, std::string_view needle, std::size_t from) {
  // An empty needle matches at from itself. For example, from 3 in a 3-byte text gives 3.
  if (needle.empty()) return from <= haystack.size() ? from : std::string_view::npos;
  const bool stepping = State().mode == TextMode::MultiByte && State().utf8;
  std::size_t pos = from;
  while (pos < haystack.size()) {
    const std::size_t hit = haystack.find(needle, pos);
    if (hit == std::string_view::npos) return hit;
    if (!stepping) return hit;
    // A hit inside a multi-byte character does not count: step from `pos` by whole
    // characters to see whether `hit` is a character start.
    std::size_t p = pos;
    while (p < hit) p += CharLength(haystack, p);
    if (p == hit) return hit;
    // pos moves to the character start just past hit, so the next find cannot return the rejected
    // hit. For a needle A9 in C3 A9, the hit is at 1, stepping from 0 reaches 2, and the search
    // ends with npos.
    pos = p;
  }
  return std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  // An empty pattern would match everywhere without advancing, so the text is returned unchanged.
  if (from.empty()) return std::string(text);
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = FindSubstring(text, from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos)).append(to);
    // Scanning resumes after each match, so matches never overlap. Replacing "aa" with "b" in
    // "aaa" gives "ba".
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

bool IsValidUtf8(std::string_view text) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (std::size_t i = 0; i < text.size();) {
    // Markup is mostly ASCII: runs of it are checked eight bytes at a time.
    uint64_t block;
    // An all-ASCII block is skipped whole. The first block with a high bit, and any tail shorter
    // than eight bytes, fall through to the per-sequence check below.
    while (i + sizeof block <= text.size()) {
      std::memcpy(&block, text.data() + i, sizeof block);
      if (block & kHighBits) break;
      i += sizeof block;
    }
    // The loop ends early only when the blocks used up all the input.
    if (i == text.size()) break;
    const std::size_t len = Utf8SequenceLength(text, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = Utf8SequenceLength(text, i);
    // A byte that starts no valid sequence becomes two UTF-8 bytes, so the output can be longer
    // than the input. Valid sequences are copied unchanged.
    if (len == 0) {
      AppendLatin1AsUtf8(out, static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string ToUtf8(std::string_view text, std::string_view charset) {
  const std::string from(charset);
  // This open only probes which source set to use. An unknown name falls back to ISO-8859-1, under
  // which every byte converts.
  iconv_t probe = iconv_open("UTF-8", from.c_str());
  if (probe == reinterpret_cast<iconv_t>(-1)) return Convert(text, "UTF-8", "ISO-8859-1", SubstituteLatin1);
  iconv_close(probe);
  return Convert(text, "UTF-8", from.c_str(), SubstituteLatin1);
}

std::string CodePageToUtf8(std::string_view text) {
  // With a UTF-8 page no conversion is needed; only invalid bytes are replaced.
  if (State().utf8) return SanitizeUtf8(text);
  return ToUtf8(text, State().code_page);
}

std::string Utf8ToCodePage(std::string_view text) {
  if (State().utf8) return std::string(text);
  return Convert(text, State().code_page.c_str(), "UTF-8", [](std::string& out, std::string_view rest) {
    // One "?" per character that the code page lacks.
    out.push_back('?');
    // The returned count makes Convert skip the whole unconvertible character, or one byte when
    // rest starts with no valid sequence.
    const std::size_t len = Utf8SequenceLength(rest, 0);
    return len == 0 ? std::size_t{1} : len;
  });
}

}  // namespace velmora
