#pragma once

// Helpers that live with the document reader: character references, XML escaping,
// address-scheme tests and page-source tidying.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class TkxSgmlDocUtilities {
 public:
  // Decodes "&#233;" (one to three digits) and the named references of XML and of
  // HTML's Latin-1 set. `charset` is the page's character-set code: codes 32-127 are
  // decoded only for the ASCII-compatible sets (UTF-8, ISO-646, ISO-8859, windows-125x);
  // 160-255 always; other codes, "&#x..;" and longer numbers never. A decoded character
  // is written as one byte, or in its UTF-8 form when the page is UTF-8.
  static std::string DecodeEntities(std::string_view text, uint8_t charset);

  // Escapes & < > " ' as XML references; UnescapeXml undoes exactly that.
  static std::string EscapeXml(std::string_view text);
  static std::string UnescapeXml(std::string_view text);

  // True when reading the text finds any element other than a text run.
  static bool ContainsMarkup(std::string_view text);

  // "mailto:" (any case, blanks allowed around the ":"); `address` receives the rest
  // without trailing blanks.
  static bool IsMailtoLink(std::string_view text, std::string* address = nullptr);
  static bool IsNewsLink(std::string_view text);
  static bool IsFtpLink(std::string_view text);  // "ftp:" or "ftps:"
  static bool IsTelnetLink(std::string_view text);

  // Collapses tabs, doubled blanks and empty lines; line breaks come out as CR LF.
  static std::string CompactWhiteSpace(std::string_view text);
  // Removes comments, keeping those inside style and script elements.
  static std::string StripComments(std::string_view text);
};

}  // namespace velmora
