#include "parsing/sgml_doc_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "parsing/byte_classes.h"

// Every byte the reader reacts to is ASCII. A UTF-8 sequence (the only multi-byte form
// the text mode knows here) consists of bytes >= 128 alone, so stepping byte by byte
// visits exactly the same ASCII bytes as stepping whole characters would.

namespace velmora {

using parsing_detail::HasClass;
using parsing_detail::IsBlank;
using parsing_detail::kClassAttrFirst;
using parsing_detail::kClassAttrNext;
using parsing_detail::kClassBareStop;
using parsing_detail::kClassQuotedStop;
using parsing_detail::kClassTagName;

namespace {

constexpr int32_t kMaxLength = std::numeric_limits<int32_t>::max();

// The readable part of a text ends at its size or at its first zero byte, whichever
// comes first; the zero is tested where the scan meets it, so no read measures the text.
class Scanner {
 public:
  explicit Scanner(std::string_view text)
      : data_(text.data()), length_(static_cast<int32_t>(std::min<std::size_t>(text.size(), kMaxLength))) {}

  int32_t length() const { return length_; }
  char At(int32_t i) const { return i < length_ ? data_[i] : '\0'; }
  bool AtEnd(int32_t i) const { return i >= length_ || data_[i] == '\0'; }

  int32_t SkipBlanks(int32_t i) const {
    while (i < length_ && IsBlank(data_[i])) ++i;
    return i;
  }
  int32_t SkipWhile(int32_t i, uint8_t cls) const {
    while (i < length_ && HasClass(data_[i], cls)) ++i;
    return i;
  }
  int32_t SkipUntil(int32_t i, uint8_t cls) const {
    while (i < length_ && !HasClass(data_[i], cls)) ++i;
    return i;
  }
  int32_t SkipRun(int32_t i, char c) const {
    while (i < length_ && data_[i] == c) ++i;
    return i;
  }
  // Offset of the next `c` at or after `i`, or of the end of the readable text.
  int32_t Find(int32_t i, char c) const {
    if (i >= length_) return length_;
    const auto* hit = static_cast<const char*>(std::memchr(data_ + i, c, static_cast<std::size_t>(length_ - i)));
    const int32_t limit = hit ? static_cast<int32_t>(hit - data_) : length_;
    const auto* zero = static_cast<const char*>(std::memchr(data_ + i, '\0', static_cast<std::size_t>(limit - i)));
    return zero ? static_cast<int32_t>(zero - data_) : limit;
  }

 private:
  const char* data_;
  int32_t length_;
};

void ResetRecord(TkxElementExCore& e) {
  e.OpenStart = e.OpenMarker = e.OpenEnd = e.OpenCursor = -1;
  e.OpenValid = false;
  e.Kind = TkxElementKind::ekNone;
  e.CloseMarker = e.CloseOffset = e.CloseEnd = e.CloseCursor = -1;
  e.Closed = false;
  e.CloseStyle = kCloseStylePlain;
  // Each from the constant: copying one span into the next reads back a store still in
  // flight, which stalls every call.
  static constexpr TkxElementExSpan kNoSpan{};
  static constexpr TkxElementExAttrData kNoAttribute{};
  for (TkxElementExSpan* span : {&e.Name, &e.Text, &e.Comment, &e.Declaration, &e.Instruction}) *span = kNoSpan;
  e.Attr = kNoAttribute;
  e.Attributes.clear();
  e.Result = TkxElementExCore::Summary{};
}

TkxElementExSpan MakeSpan(int32_t start, int32_t end) {
  return TkxElementExSpan{start, end - 1, end, true, end};
}

// One attribute from `from` into the blank record `a`; false at the end of the attributes
// (">", "<" or the end of the text), in which case the tag's own cursor stays where it was.
bool ReadAttribute(const Scanner& s, int32_t from, TkxElementExAttrData& a) {
  int32_t i = from;
  for (;;) {
    i = s.SkipBlanks(i);
    const char c = s.At(i);
    if (HasClass(c, kClassAttrFirst)) break;
    if (c == '>' || c == '<' || s.AtEnd(i)) {
      a.Cursor = i;
      return false;
    }
    ++i;  // a stray byte inside the tag
  }
  a.NameStart = i;
  i = s.SkipWhile(i + 1, kClassAttrNext);
  a.NameEnd = i;
  a.NameLast = i - 1;
  i = s.SkipBlanks(i);
  if (s.At(i) != '=') {
    a.Valid = true;
    a.Cursor = i;
    return true;
  }
  a.SeparatorStart = a.SeparatorLast = i;
  a.AfterSeparator = ++i;
  i = s.SkipBlanks(i);
  const char quote = s.At(i);
  if (quote == '"' || quote == '\'') {
    a.ValueStart = ++i;
    // An unclosed quote ends at the tag's ">", unless a "<" inside the value shows that
    // markup is quoted there.
    bool seen_lt = false;
    for (;; ++i) {
      i = s.SkipUntil(i, kClassQuotedStop);
      if (s.AtEnd(i)) break;
      const char c = s.At(i);
      if (c == quote) break;
      if (c == '<') {
        seen_lt = true;
      } else if (c == '>' && !seen_lt) {
        break;
      }
    }
    a.ValueEnd = i;
    a.ValueLast = i - 1;
    if (s.At(i) == quote) ++i;
  } else {
    a.ValueStart = i;
    i = s.SkipUntil(i, kClassBareStop);
    a.ValueEnd = i;
    a.ValueLast = i - 1;
    if (IsBlank(s.At(i))) ++i;
  }
  a.Valid = true;
  a.Cursor = i;
  return true;
}

// The closing sequence of a tag or comment from `from`; returns the cursor for the next read.
int32_t ReadClosing(const Scanner& s, int32_t from, TkxElementExCore& e) {
  int32_t i = s.SkipBlanks(from);
  char c = s.At(i);
  if (c == '<') {  // cut short: the next element starts at this "<"
    e.CloseMarker = e.CloseOffset = i - 1;
    e.Closed = true;
    e.CloseEnd = e.CloseCursor = i;
    return i;
  }
  if (c == '/') {
    e.CloseMarker = i++;
    e.CloseStyle = kCloseStyleSlash;
  } else if (c == '-') {
    e.CloseMarker = i;
    i = s.SkipRun(i, '-');
  }
  i = s.SkipBlanks(i);
  if (s.At(i) == '>') {
    e.CloseOffset = i;
    if (e.CloseMarker < 0) e.CloseMarker = i;
    e.Closed = true;
    e.CloseEnd = e.CloseCursor = i + 1;
    return i + 1;
  }
  e.CloseMarker = -1;
  e.CloseStyle = kCloseStylePlain;
  e.Closed = false;
  e.CloseCursor = from;
  return from;
}

// The body of a comment from `body_start`; returns where the closing sequence begins.
int32_t ReadCommentBody(const Scanner& s, int32_t body_start) {
  if (s.At(body_start) == '>') return body_start;  // "<!-->", "<!---->": empty comment
  int32_t i = body_start;
  for (;;) {
    const int32_t dash = s.Find(i, '-');
    if (s.AtEnd(dash)) return dash;
    int32_t j = s.SkipBlanks(s.SkipRun(dash, '-'));
    if (s.At(j) == '!') ++j;
    j = s.SkipBlanks(j);
    if (s.AtEnd(j) || s.At(j) == '>') return dash;
    i = j;
  }
}

std::string_view Slice(std::string_view text, int32_t start, int32_t end) {
  if (start < 0 || end <= start || static_cast<std::size_t>(end) > text.size()) return {};
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// True when `name` lower-cased in the text mode equals `lower`.
bool EqualsLowered(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (std::size_t k = 0; k < name.size(); ++k) {
    if (LowerChar(name[k]) != lower[k]) return false;
  }
  return true;
}

void FillSummary(TkxElementExCore& e, int32_t cursor) {
  auto& r = e.Result;
  r.ElementStart = e.OpenStart;
  r.ElementEnd = std::max(e.CloseMarker, e.CloseOffset);
  if (r.ElementEnd < 0) r.ElementEnd = cursor;
  r.NextOffset = cursor;
  r.Valid = e.OpenValid;
  r.Closed = e.Closed;
  r.Kind = e.Kind;
  r.Cursor = cursor;
}

// Text up to the next "<" (or the end).
void ReadTextElement(const Scanner& s, int32_t p, TkxElementExCore& e) {
  const int32_t end = s.Find(p, '<');
  e.Kind = TkxElementKind::ekText;
  e.OpenMarker = e.OpenEnd = e.OpenCursor = p;
  e.Text = MakeSpan(p, end);
  e.CloseOffset = end - 1;
  e.Closed = true;
  e.CloseStyle = kCloseStyleText;
  e.CloseEnd = e.CloseCursor = end;
  FillSummary(e, end);
}

// The kind a markup element's opening "<" with the characters after it tells; returns
// where its name (or a comment's body) starts.
int32_t ReadOpeningMarker(const Scanner& s, int32_t p, TkxElementExCore& e) {
  int32_t cursor;
  switch (s.At(p + 1)) {
    case '/':
      e.Kind = TkxElementKind::ekEndTag;
      e.OpenMarker = p + 1;
      cursor = p + 2;
      break;
    case '!':
      e.OpenMarker = p + 1;
      cursor = p + 2;
      if (s.At(cursor) == '-') {
        e.Kind = TkxElementKind::ekComment;
        cursor = s.SkipRun(cursor, '-');
        e.OpenMarker = cursor - 1;
      } else {
        e.Kind = TkxElementKind::ekDeclaration;
      }
      break;
    case '?':
      e.Kind = TkxElementKind::ekInstruction;
      e.OpenMarker = cursor = p + 1;
      break;
    default:
      e.Kind = TkxElementKind::ekStartTag;
      e.OpenMarker = p;
      cursor = p + 1;
      break;
  }
  return cursor;
}

}  // namespace

void TkxSgmlDocReader::InitElement(std::string_view /*text*/, TkxElementExCore& element) {
  ResetRecord(element);
}

void TkxSgmlDocReader::ReadElement(std::string_view text, int32_t position, TkxElementExCore& e) {
  const Scanner s(text);
  ResetRecord(e);
  const int32_t pos = std::clamp(position, 0, s.length());
  if (s.AtEnd(pos)) {
    e.Result.Cursor = e.Result.NextOffset = pos;
    return;
  }

  // Classify.
  const int32_t p = s.SkipBlanks(pos);
  if (s.AtEnd(p)) {
    FillSummary(e, p);
    return;
  }
  e.OpenStart = p;
  e.OpenValid = true;
  if (s.At(p) != '<') {
    ReadTextElement(s, p, e);
    return;
  }
  int32_t cursor = ReadOpeningMarker(s, p, e);
  e.OpenEnd = e.OpenCursor = cursor;

  if (e.Kind == TkxElementKind::ekComment) {
    const int32_t body_end = ReadCommentBody(s, cursor);
    e.Comment = MakeSpan(cursor, body_end);
    FillSummary(e, ReadClosing(s, body_end, e));
    return;
  }

  const int32_t name_start = s.SkipBlanks(cursor);
  cursor = s.SkipWhile(name_start, kClassTagName);
  e.Name = MakeSpan(name_start, cursor);
  e.Name.Valid = cursor > name_start;

  if (e.Kind == TkxElementKind::ekDeclaration || e.Kind == TkxElementKind::ekInstruction) {
    const int32_t body_end = s.Find(cursor, '>');
    (e.Kind == TkxElementKind::ekDeclaration ? e.Declaration : e.Instruction) = MakeSpan(cursor, body_end);
    cursor = body_end;
  } else if (e.Kind == TkxElementKind::ekStartTag) {
    // Read in place: filling a record field by field and then copying it whole stalls on
    // the fresh stores.
    for (;;) {
      TkxElementExAttrData& attribute = e.Attributes.emplace_back();
      if (!ReadAttribute(s, cursor, attribute)) {
        e.Attr.Cursor = attribute.Cursor;  // all a failed read sets
        e.Attributes.pop_back();
        break;
      }
      cursor = attribute.Cursor;
    }
  }
  FillSummary(e, ReadClosing(s, cursor, e));
}

int32_t TkxSgmlDocReader::SkipBareElements(std::string_view text, int32_t position,
                                           bool (*keep)(std::string_view lower_name)) {
  const Scanner s(text);
  constexpr int32_t kLongestName = 16;
  char lower[kLongestName];
  // Whether `keep` accepts the name [start, end).
  const auto kept = [&](int32_t start, int32_t end) {
    if (end - start > kLongestName) return true;
    // Tag names are ASCII, which every text mode lower-cases alike.
    for (int32_t k = start; k < end; ++k) lower[k - start] = AsciiLower(s.At(k));
    return keep(std::string_view(lower, static_cast<std::size_t>(end - start)));
  };
  int32_t p = std::clamp(position, 0, s.length());
  for (;;) {
    p = s.SkipBlanks(p);
    if (s.AtEnd(p)) return p;
    if (s.At(p) != '<') {
      p = s.Find(p, '<');  // text
      continue;
    }
    const char marker = s.At(p + 1);
    if (marker == '!' || marker == '?') return p;
    const bool end_tag = marker == '/';
    const int32_t name_start = s.SkipBlanks(end_tag ? p + 2 : p + 1);
    const int32_t name_end = s.SkipWhile(name_start, kClassTagName);
    if (end_tag) {
      if (kept(name_start, name_end)) return p;
      // Whatever closes it, an end tag never reads past the next "<".
      p = name_end;
    } else if (name_end > name_start && s.At(name_end) == '>' && !kept(name_start, name_end)) {
      p = name_end + 1;
    } else {
      return p;
    }
  }
}

void TkxSgmlDocReader::SkipToEndTag(std::string_view text, int32_t position, TkxElementExCore& element,
                                    std::string_view lower_name) {
  int32_t pos = position;
  for (;;) {
    ReadElement(text, pos, element);
    if (element.Result.ElementStart < 0) {
      element.Result.Valid = false;
      return;
    }
    if (element.Kind == TkxElementKind::ekEndTag &&
        EqualsLowered(Slice(text, element.Name.Start, element.Name.End), lower_name)) {
      return;
    }
    pos = element.Result.Cursor;
  }
}

std::string_view TkxSgmlDocReader::ElementName(std::string_view text, const TkxElementExCore& element) {
  return Slice(text, element.Name.Start, element.Name.End);
}

std::string_view TkxSgmlDocReader::AttributeName(std::string_view text, const TkxElementExAttrData& attribute) {
  return Slice(text, attribute.NameStart, attribute.NameEnd);
}

std::string_view TkxSgmlDocReader::AttributeValueView(std::string_view text, const TkxElementExAttrData& attribute) {
  return Slice(text, attribute.ValueStart, attribute.ValueEnd);
}

std::string TkxSgmlDocReader::AttributeValue(std::string_view text, const TkxElementExAttrData& attribute) {
  return std::string(AttributeValueView(text, attribute));
}

int TkxSgmlDocReader::FindAttribute(std::string_view text, const TkxElementExAttrDataItemArray& attributes,
                                    std::string_view lower_name) {
  const int count = static_cast<int>(attributes.size());
  for (int i = 0; i < count; ++i) {
    if (Slice(text, attributes[i].NameStart, attributes[i].NameEnd) == lower_name) return i;
  }
  for (int i = 0; i < count; ++i) {
    if (EqualsLowered(Slice(text, attributes[i].NameStart, attributes[i].NameEnd), lower_name)) return i;
  }
  return -1;
}

std::optional<std::string> TkxSgmlDocReader::GetAttributeValue(std::string_view text,
                                                               const TkxElementExAttrDataItemArray& attributes,
                                                               std::string_view lower_name) {
  const int index = FindAttribute(text, attributes, lower_name);
  if (index < 0) return std::nullopt;
  return AttributeValue(text, attributes[static_cast<std::size_t>(index)]);
}

}  // namespace velmora
