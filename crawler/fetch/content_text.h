#pragma once

// Decoding of fetched content into text in the system code page, for the link search
// and the page facts. The character set is taken, in rising priority, from what the
// content is when nothing declares it (UTF-8 for XML and for valid UTF-8, else
// windows-1252), a <meta charset> or <meta http-equiv> declaration, the response
// headers, and a byte order mark. A Western 8-bit declaration (ISO-8859-1,
// windows-1252, US-ASCII) over valid UTF-8 with letters above ASCII gives UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

struct TkxContentTextKinds {
  uint8_t ContentKind = 0;
  uint8_t CharsetKind = 0;
};

// Decodes `content` into `text` (which is replaced). `lower_extension` is the address's
// file extension without its dot, lower-cased: the content is searched for a byte order
// mark and a <meta> declaration only when it is empty or a page extension. `announced`
// holds the kinds of the response headers (content kind 0 or 1 and charset kind 0 mean
// "not announced"). Zero bytes of the text become spaces. Returns the final kinds.
TkxContentTextKinds DecodeContentText(std::string_view content, std::string_view lower_extension,
                                      TkxContentTextKinds announced, std::string& text);
// The same without a copy where the content's own bytes are the text (UTF-8 or an 8-bit
// charset, no zero bytes, the code page UTF-8): `text` then views `content`, else
// `storage`, which holds the decoded text.
TkxContentTextKinds DecodeContentText(std::string_view content, std::string_view lower_extension,
                                      TkxContentTextKinds announced, std::string& storage, std::string_view& text);

}  // namespace velmora
