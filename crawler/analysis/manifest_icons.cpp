/*
 * Reads a web app manifest's JSON by recursive descent over one cursor, `at_`, and calls back with
 * the decoded `src` string of each object that sits directly in an `icons` or `screenshots` array.
 * `Run` skips a UTF-8 byte order mark and reads one value. `Value` dispatches on the first
 * character to `Object`, `Array`, `String` or `Scalar`. Each of these advances the shared cursor
 * and returns false on malformed text, which unwinds the whole read. `JsonStringContent` goes the
 * other way, escaping an address for writing back into a string.
 */
#include "crawler/analysis/manifest_icons.h"

#include <cstdint>

namespace velmora {

namespace {

// Nesting deeper than any manifest: a deeper text is not read on.
constexpr int kMostDepth = 64;

class ManifestReader {
 public:
  // `found_` is kept by reference, so the callback must outlive the reader; `FindManifestSources`
  // passes its own parameter, which lives for the whole read.
  ManifestReader(std::string_view text, const std::function<void(const TkxManifestSource&)>& found)
      : text_(text), found_(found) {}

  void Run() {
    // A byte order mark is no part of the JSON.
    if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    Value(false, 0);
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) {
      ++at_;
    }
  }

  bool Take(char c) {
    SkipBlanks();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  // Code points up to 0xFFFF take one to three bytes; e.g. 0xE9 gives 0xC3 0xA9.
  static void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  // A string at the cursor: its content as written and decoded; false when there is none.
  bool String(TkxManifestSource& string) {
    if (!Take('"')) return false;
    // `Position` is taken after the opening quote, so `Position` and `Length` span the content as
    // written, escapes included.
    string.Position = at_;
    string.Address.clear();
    while (at_ < text_.size() && text_[at_] != '"') {
      const char c = text_[at_++];
      if (c != '\\') {
        string.Address.push_back(c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char escaped = text_[at_++];
      switch (escaped) {
        case 'n':
          string.Address.push_back('\n');
          break;
        case 't':
          string.Address.push_back('\t');
          break;
        case 'r':
          string.Address.push_back('\r');
          break;
        case 'b':
        // `\b` and `\f` add nothing to the address.
        case 'f':
          break;
        case 'u': {
          if (at_ + 4 > text_.size()) return false;
          uint32_t code = 0;
          for (int i = 0; i < 4; ++i) {
            const char h = text_[at_++];
            code = code * 16 + static_cast<uint32_t>(h >= 'a' ? h - 'a' + 10 : h >= 'A' ? h - 'A' + 10 : h - '0');
          }
          AppendUtf8(string.Address, code & 0xFFFF);
          break;
        }
        default:  // \" \\ \/
          string.Address.push_back(escaped);
          break;
      }
    }
    // Text that ends before the closing quote holds no string.
    if (at_ >= text_.size()) return false;
    string.Length = at_ - string.Position;
    ++at_;
    return true;
  }

  // A number, true, false or null: everything up to the next delimiter.
  bool Scalar() {
    SkipBlanks();
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '}' && text_[at_] != ']' && text_[at_] != ' ' &&
           text_[at_] != '\n' && text_[at_] != '\r' && text_[at_] != '\t') {
      ++at_;
    }
    // An empty run, such as a stray ':' where a value belongs, is false and ends the read.
    return at_ > start;
  }

  // A value; `icon` when it is an entry of an icon list, whose "src" is a file.
  bool Value(bool icon, int depth) {
    // The depth limit keeps deeply nested text from recursing without bound.
    if (depth > kMostDepth) return false;
    SkipBlanks();
    if (at_ >= text_.size()) return false;
    TkxManifestSource string;
    switch (text_[at_]) {
      case '{':
        return Object(icon, depth);
      case '[':
        // A nested array passes false, so only objects directly in an icon list report a `src`.
        return Array(false, depth);
      case '"':
        return String(string);
      default:
        return Scalar();
    }
  }

  bool Array(bool icons, int depth) {
    ++at_;
    // An empty array ends at once; otherwise values follow one another, split by commas, up to
    // ']'.
    if (Take(']')) return true;
    do {
      if (!Value(icons, depth + 1)) return false;
    } while (Take(','));
    return Take(']');
  }

  bool Object(bool icon, int depth) {
    ++at_;
    if (Take('}')) return true;
    TkxManifestSource key;
    do {
      if (!String(key) || !Take(':')) return false;
      SkipBlanks();
      if (at_ >= text_.size()) return false;
      // A `src` that is no string is read as an ordinary value, and an empty one is not reported.
      if (icon && key.Address == "src" && text_[at_] == '"') {
        TkxManifestSource source;
        if (!String(source)) return false;
        if (!source.Address.empty()) found_(source);
      } else if ((key.Address == "icons" || key.Address == "screenshots") && text_[at_] == '[') {
        if (!Array(true, depth + 1)) return false;
      } else if (!Value(false, depth + 1)) {
        return false;
      }
    } while (Take(','));
    return Take('}');
  }

  std::string_view text_;
  const std::function<void(const TkxManifestSource&)>& found_;
  std::size_t at_ = 0;
};

}  // namespace

void FindManifestSources(std::string_view text, const std::function<void(const TkxManifestSource& source)>& found) {
  ManifestReader(text, found).Run();
}

std::string JsonStringContent(std::string_view address) {
  std::string content;
  content.reserve(address.size());
  for (char c : address) {
    // Only quotes and backslashes need an escape; e.g. `a"b` becomes `a\"b`.
    if (c == '"' || c == '\\') content.push_back('\\');
    content.push_back(c);
  }
  return content;
}

}  // namespace velmora
