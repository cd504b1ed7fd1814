// Percent-encoding and decoding of addresses and of their path and query parts.

#include <algorithm>
#include <array>

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

using KeepTable = std::array<bool, 256>;

constexpr KeepTable MakeKeepTable(std::string_view kept) {
  KeepTable table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  for (char c : kept) table[static_cast<unsigned char>(c)] = true;
  return table;
}

constexpr std::array<KeepTable, 5> kKeepTables = {
    MakeKeepTable("-._~!$()*+,/:;[]\\"), MakeKeepTable("-._~!$()*+,/:;[]"),
    MakeKeepTable("-._~!$()*+"),         MakeKeepTable("!$()*+"),
    MakeKeepTable("-._~!$()*+"),
};
// An unknown level keeps letters and digits only.
constexpr KeepTable kKeepAlphanumeric = MakeKeepTable("");

const KeepTable& KeepTableFor(UriEncodeLevel level) {
  return level >= 0 && level < static_cast<int>(kKeepTables.size()) ? kKeepTables[level] : kKeepAlphanumeric;
}

bool Kept(const KeepTable& keep, char c) {
  return keep[static_cast<unsigned char>(c)];
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

void AppendEscapes(std::string& out, std::string_view bytes, const char* hex) {
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += '%';
    out += hex[b >> 4];
    out += hex[b & 0x0F];
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = AsciiLower(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// A run of decoded escape bytes, in the code page: UTF-8 decoded into it when valid,
// the raw bytes otherwise. In a UTF-8 code page both give the bytes themselves.
void AppendDecodedRun(std::string& out, std::string_view bytes) {
  if (SystemCodePageIsUtf8() || IsAscii(bytes) || !IsValidUtf8(bytes)) {
    out += bytes;
  } else {
    out += Utf8ToCodePage(bytes);
  }
}

// True when encoding `text` at the level would change nothing and decoding would too.
bool IsCanonicalAtLevel(std::string_view text, const KeepTable& keep) {
  for (char c : text)
    if (!Kept(keep, c)) return false;  // "%" is never kept
  return true;
}

bool IsEscapeAt(std::string_view text, std::size_t i) {
  return i + 2 < text.size() && text[i] == '%' && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0;
}

// Encodes what the level does not keep but copies every valid "%XX" escape as written:
// decoding "%ff" first would turn its byte into a character of the code page and encode
// that ("%C3%BF"), which names another address.
std::string EncodeKeepingEscapes(std::string_view text, UriEncodeLevel level) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 1)) {
    if (!IsEscapeAt(text, i)) continue;
    out += UriPercentEncode(text.substr(start, i - start), level);
    out.append(text.substr(i, 3));
    start = i + 3;
    i += 2;
  }
  out += UriPercentEncode(text.substr(start), level);
  return out;
}

std::string ReencodeValue(std::string_view value, UriEncodeLevel level) {
  if (IsCanonicalAtLevel(value, KeepTableFor(level))) return std::string(value);
  return EncodeKeepingEscapes(value, level);
}

}  // namespace

std::string UriPercentEncode(std::string_view text, UriEncodeLevel level) {
  const KeepTable& keep = KeepTableFor(level);
  const char* hex = level == 3 ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + text.size() / 4 + 8);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run_end = i;
    while (run_end < text.size() && Kept(keep, text[run_end])) ++run_end;
    out.append(text.data() + i, run_end - i);
    i = run_end;
    // A run of characters to encode; it never splits a multi-byte character because all
    // of that character's bytes are 128 or above and none of them is ever kept.
    while (run_end < text.size() && !Kept(keep, text[run_end])) ++run_end;
    const std::string_view run = text.substr(i, run_end - i);
    if (IsAscii(run) || (SystemCodePageIsUtf8() && IsValidUtf8(run))) {
      AppendEscapes(out, run, hex);
    } else {
      AppendEscapes(out, CodePageToUtf8(run), hex);
    }
    i = run_end;
  }
  return out;
}

std::string UriPercentDecode(std::string_view text) {
  std::size_t percent = text.find('%');
  if (percent == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::string bytes;
  std::size_t i = 0;
  while (percent != std::string_view::npos) {
    out.append(text.data() + i, percent - i);
    i = percent;
    bytes.clear();
    // Adjacent escapes form one byte sequence (one UTF-8 character may span several).
    while (i + 2 < text.size() && text[i] == '%' && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 3;
    }
    AppendDecodedRun(out, bytes);
    if (i < text.size() && text[i] == '%') {
      // A broken escape: "%" and the (at most two) characters read after it stay as written.
      const std::size_t consumed = std::min<std::size_t>(3, text.size() - i);
      out.append(text.data() + i, consumed);
      i += consumed;
    }
    percent = text.find('%', i);
  }
  out.append(text.data() + i, text.size() - i);
  return out;
}

std::string UriEncodePath(std::string_view address, UriEncodeLevel level) {
  // The query starts at the first "?", else at the first "&"; an earlier "#" replaces it.
  std::size_t query = address.find('?');
  if (query == std::string_view::npos) query = address.find('&');
  const std::size_t hash = address.find('#');
  if (hash != std::string_view::npos && (query == std::string_view::npos || hash < query)) query = hash;
  if (query == std::string_view::npos) query = address.size();

  std::size_t path_begin = 0;
  const std::size_t scheme_end = address.find("://");
  if (scheme_end != std::string_view::npos && scheme_end < query) {
    const std::size_t slash = address.find('/', scheme_end + 3);
    // Without a "/" before the query the address has no path; its authority ("user@host")
    // must not be encoded as if it were one.
    path_begin = (slash != std::string_view::npos && slash < query) ? slash + 1 : query;
  }
  const std::string_view middle = address.substr(path_begin, query - path_begin);
  if (middle.empty() || IsCanonicalAtLevel(middle, KeepTableFor(level))) return std::string(address);

  std::string out;
  out.reserve(address.size() + 16);
  out.append(address.substr(0, path_begin));
  out += EncodeKeepingEscapes(middle, level);
  out.append(address.substr(query));
  return out;
}

std::string UriEncodeQuery(std::string_view address, UriEncodeLevel level) {
  const std::size_t question = address.find('?');
  if (question == std::string_view::npos) return std::string(address);
  const std::size_t query_begin = question + 1;
  std::size_t query_end = address.find('#', query_begin);
  if (query_end == std::string_view::npos) query_end = address.size();

  std::string out;
  out.reserve(address.size() + 16);
  out.append(address.substr(0, query_begin));
  std::size_t piece_begin = query_begin;
  while (piece_begin <= query_end) {
    std::size_t piece_end = FindFirstOfSet(address, "&;", piece_begin);
    if (piece_end == std::string_view::npos || piece_end > query_end) piece_end = query_end;
    const std::string_view piece = address.substr(piece_begin, piece_end - piece_begin);
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) {
      out.append(piece);
    } else {
      out.append(piece.substr(0, equals + 1));
      out += ReencodeValue(piece.substr(equals + 1), level);
    }
    if (piece_end == query_end) break;
    out += address[piece_end];  // the separator itself
    piece_begin = piece_end + 1;
  }
  out.append(address.substr(query_end));
  return out;
}

std::string UriEncodePathAndQuery(std::string_view address, UriEncodeLevel level) {
  return UriEncodeQuery(UriEncodePath(address, level), level);
}

std::string UriEncodeSpaces(std::string_view address) {
  const std::size_t end = std::min(FindFirstOfSet(address, "?#"), address.size());
  std::string out;
  out.reserve(address.size() + 8);
  for (std::size_t i = 0; i < end; ++i) {
    if (address[i] == ' ') {
      out += "%20";
    } else {
      out += address[i];
    }
  }
  out.append(address.substr(end));
  return out;
}

}  // namespace velmora
