#include "crawler/fetch/content_text.h"

#include <algorithm>
#include <cstring>

#include "foundation/ascii_text.h"
#include "foundation/code_tables.h"
#include "foundation/text_mode.h"
#include "parsing/sgml_doc_reader.h"

namespace velmora {
namespace {

constexpr uint8_t kCharsetUtf8 = 2;
constexpr uint8_t kCharsetUtf16 = 3;
constexpr uint8_t kCharsetUtf32 = 4;
constexpr uint8_t kCharsetLatin1 = 8;
constexpr uint8_t kCharsetWindows1252 = 21;
constexpr uint8_t kCharsetUsAscii = 33;

bool IsXmlContentKind(uint8_t kind) {
  return kind == 6 || kind == 10 || kind == 11;
}

std::string_view WithoutUtf8Mark(std::string_view content) {
  using namespace std::string_view_literals;
  if (content.starts_with("\xEF\xBB\xBF"sv)) content.remove_prefix(3);
  return content;
}

bool HasNonAscii(std::string_view content) {
  return std::any_of(content.begin(), content.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Nothing declared: XML is UTF-8 by definition; other content that is valid UTF-8 is
// UTF-8 (a text in an 8-bit charset with any letter above ASCII almost never is), and
// the rest is read as windows-1252, which browsers use for ISO-8859-1 too.
uint8_t UndeclaredCharset(uint8_t content_kind, std::string_view content) {
  if (IsXmlContentKind(content_kind) || IsValidUtf8(WithoutUtf8Mark(content))) return kCharsetUtf8;
  return kCharsetWindows1252;
}

// A Western 8-bit label over bytes that are valid UTF-8 with letters above ASCII is a
// server default or a copied template, not the truth: those bytes read as the label
// says would be mojibake ("GrÃ¶ÃŸe"), and a copy that declares it shows them so.
bool MislabelledUtf8(uint8_t charset, std::string_view content) {
  if (charset != kCharsetLatin1 && charset != kCharsetWindows1252 && charset != kCharsetUsAscii) return false;
  const std::string_view body = WithoutUtf8Mark(content);
  return HasNonAscii(body) && IsValidUtf8(body);
}

// Charsets whose text is the content's own bytes convert alike.
uint8_t ConversionOf(uint8_t charset) {
  return charset == kCharsetUtf8 || charset == kCharsetUtf16 || charset == kCharsetUtf32 ? charset : 0;
}

// Decodes a UTF-16 or UTF-32 text; a byte order mark chooses the byte order and is
// dropped, without one the text is read little-endian.
std::string DecodeWide(std::string_view content, std::string_view big_mark, std::string_view little_mark,
                       const char* big_name, const char* little_name) {
  if (content.starts_with(big_mark)) return Utf8ToCodePage(ToUtf8(content.substr(big_mark.size()), big_name));
  if (content.starts_with(little_mark)) {
    return Utf8ToCodePage(ToUtf8(content.substr(little_mark.size()), little_name));
  }
  return Utf8ToCodePage(ToUtf8(content, little_name));
}

// The content read in `charset`, in the code page; the bytes as they are when the
// charset is not a Unicode form or the content does not decode. A view of the content
// where that is the text, else of `storage`.
std::string_view Convert(std::string_view content, uint8_t charset, std::string& storage) {
  using namespace std::string_view_literals;
  storage.clear();
  switch (ConversionOf(charset)) {
    case kCharsetUtf8: {
      const std::string_view body = WithoutUtf8Mark(content);
      if (body.empty() || !IsValidUtf8(body)) break;
      if (SystemCodePageIsUtf8()) return body;
      storage = Utf8ToCodePage(body);
      break;
    }
    case kCharsetUtf16:
      storage = DecodeWide(content, "\xFE\xFF"sv, "\xFF\xFE"sv, "UTF-16BE", "UTF-16LE");
      break;
    case kCharsetUtf32:
      storage = DecodeWide(content, "\x00\x00\xFE\xFF"sv, "\xFF\xFE\x00\x00"sv, "UTF-32BE", "UTF-32LE");
      break;
    default:
      break;
  }
  if (storage.empty()) return content;
  return storage;
}

// The charset a byte order mark at the start of the content names, or 0.
uint8_t CharsetOfByteOrderMark(std::string_view content) {
  unsigned char first[4] = {' ', ' ', ' ', ' '};  // short content never reads as a 4-byte mark
  std::memcpy(first, content.data(), std::min<std::size_t>(4, content.size()));
  switch (ByteOrderMarkKind(first)) {
    case ByteOrderMark::Utf8:
      return kCharsetUtf8;
    case ByteOrderMark::Utf16BE:
    case ByteOrderMark::Utf16LE:
      return kCharsetUtf16;
    case ByteOrderMark::Utf32BE:
    case ByteOrderMark::Utf32LE:
      return kCharsetUtf32;
    default:
      return 0;
  }
}

// What the first declaring <meta> of the document's head says.
struct MetaDeclaration {
  bool found = false;
  bool has_content_type = false;
  std::string content_type;  // the "content" of http-equiv="content-type"
  std::string charset;       // the charset name it declares, or empty
};

std::string CharsetOfContentType(std::string_view content) {
  const std::string lower = LowerCase(content);
  const std::size_t at = lower.find("charset=");
  if (at == std::string::npos) return {};
  const std::size_t start = at + 8;
  const std::size_t end = FindFirstOfSet(lower, "\";>", start);
  return std::string(TrimBlanks(std::string_view(lower).substr(start, end == std::string::npos ? end : end - start)));
}

// Reads the elements before <body> or </head> up to the first <meta> that declares the
// content type (http-equiv) or the character set (the HTML5 charset attribute).
MetaDeclaration FindMetaDeclaration(std::string_view text) {
  MetaDeclaration meta;
  TkxElementExCore element;
  TkxSgmlDocReader::InitElement(text, element);
  int32_t position = 0;
  for (;;) {
    TkxSgmlDocReader::ReadElement(text, position, element);
    if (element.Result.ElementStart < 0) break;
    const TkxElementKind kind = element.Result.Kind;
    if (kind == TkxElementKind::ekStartTag || kind == TkxElementKind::ekEndTag) {
      const TkxLowerCaseName lower(TkxSgmlDocReader::ElementName(text, element));
      const std::string_view name = lower.View();
      if (kind == TkxElementKind::ekEndTag) {
        if (name == "head") break;
      } else if (name == "body") {
        break;
      } else if (name == "meta") {
        const auto equiv = TkxSgmlDocReader::GetAttributeValue(text, element.Attributes, "http-equiv");
        if (equiv && LowerCase(TrimBlanks(*equiv)) == "content-type") {
          meta.found = true;
          meta.has_content_type = true;
          meta.content_type = TkxSgmlDocReader::GetAttributeValue(text, element.Attributes, "content").value_or("");
          meta.charset = CharsetOfContentType(meta.content_type);
          return meta;
        }
        const auto charset = TkxSgmlDocReader::GetAttributeValue(text, element.Attributes, "charset");
        if (charset) {
          meta.found = true;
          meta.charset = std::string(TrimBlanks(*charset));
          return meta;
        }
      }
    }
    // A read always moves on; the guard only keeps a malformed text from stalling here.
    position = std::max(element.Result.Cursor, position + 1);
  }
  return meta;
}

}  // namespace

TkxContentTextKinds DecodeContentText(std::string_view content, std::string_view lower_extension,
                                      TkxContentTextKinds announced, std::string& text) {
  std::string storage;
  std::string_view view;
  const TkxContentTextKinds kinds = DecodeContentText(content, lower_extension, announced, storage, view);
  if (view.data() == storage.data()) {
    text = std::move(storage);
  } else {
    text.assign(view);
  }
  return kinds;
}

TkxContentTextKinds DecodeContentText(std::string_view content, std::string_view lower_extension,
                                      TkxContentTextKinds announced, std::string& storage, std::string_view& text) {
  uint8_t content_kind = announced.ContentKind;
  uint8_t charset = announced.CharsetKind;
  const bool content_announced = content_kind > 1;
  bool charset_known = charset != 0;

  uint8_t converted = charset;
  text = Convert(content, charset, storage);
  const auto reconvert = [&] {
    if (ConversionOf(charset) != ConversionOf(converted)) text = Convert(content, charset, storage);
    converted = charset;
  };

  const bool page_like = lower_extension.empty() || IsPageExtension(lower_extension);
  bool byte_order_mark = false;
  if (page_like) {
    const uint8_t marked = CharsetOfByteOrderMark(content);
    if (marked != 0) {
      byte_order_mark = true;
      charset_known = true;
      charset = marked;
      reconvert();
    }
  }

  if (!charset_known) {
    charset = UndeclaredCharset(content_kind, content);
    reconvert();
  }

  if (page_like && !(content_announced && charset_known)) {
    const uint8_t before_meta = charset;
    const MetaDeclaration meta = FindMetaDeclaration(text);
    if (meta.found) {
      if (!content_announced && meta.has_content_type) {
        const std::string_view mime = std::string_view(meta.content_type).substr(0, meta.content_type.find(';'));
        const uint8_t kind = ContentKindCode(mime);
        if (kind != 0) content_kind = kind;
      }
      bool declared = false;
      if (!charset_known && !meta.charset.empty()) {
        const uint8_t code = CharsetCode(meta.charset);
        if (code != 0) {
          charset = code;
          declared = true;
        }
      }
      if (!charset_known && !declared) charset = UndeclaredCharset(content_kind, content);
      // A wide charset without a byte order mark cannot be what the page's own
      // (8-bit readable) declaration was written in.
      if (declared && !byte_order_mark && (charset == kCharsetUtf16 || charset == kCharsetUtf32)) {
        charset = before_meta;
      }
    }
    reconvert();
  }

  if (MislabelledUtf8(charset, content)) {
    charset = kCharsetUtf8;
    reconvert();
  }

  if (text.find('\0') != std::string_view::npos) {
    if (text.data() != storage.data()) storage.assign(text);
    std::replace(storage.begin(), storage.end(), '\0', ' ');
    text = storage;
  }
  return {content_kind, charset};
}

}  // namespace velmora
