// Arbitrary bytes decoded as fetched content (charset detection from byte order marks,
// <meta> declarations and the bytes themselves) and converted as page text. Besides the
// sanitizers' checks, the promises are asserted: both forms of the decoder agree, the text
// holds no zero byte, the kinds stay inside their tables, and page text converted to
// UTF-8 is valid UTF-8 whatever its declared character set.
//
// The first byte picks the extension, the announced content kind and the code page; the
// second the announced character set; the rest is the content.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "crawler/analysis/page_text.h"
#include "crawler/fetch/content_text.h"
#include "foundation/code_tables.h"
#include "foundation/text_mode.h"
#include "fuzz/fuzz_check.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static constexpr std::string_view kExtensions[] = {"", "html", "css", "xml"};
  static constexpr uint8_t kContentKinds[] = {0, 1, 2, 6};
  const std::string_view extension = kExtensions[data[0] & 3];
  const TkxContentTextKinds announced{kContentKinds[(data[0] >> 2) & 3], static_cast<uint8_t>(data[1] % kCharsetCount)};
  const bool windows_1252 = (data[0] & 0x80) != 0;
  if (windows_1252 == SystemCodePageIsUtf8()) SetSystemCodePage(windows_1252 ? "WINDOWS-1252" : "UTF-8");
  const std::string_view content(reinterpret_cast<const char*>(data + 2), size - 2);

  std::string copied;
  const TkxContentTextKinds kinds = DecodeContentText(content, extension, announced, copied);
  std::string storage;
  std::string_view viewed;
  const TkxContentTextKinds view_kinds = DecodeContentText(content, extension, announced, storage, viewed);
  Check(kinds.ContentKind == view_kinds.ContentKind && kinds.CharsetKind == view_kinds.CharsetKind);
  Check(viewed == copied);
  Check(copied.find('\0') == std::string::npos);
  Check(kinds.ContentKind < kContentKindCount && kinds.CharsetKind < kCharsetCount);

  const uint8_t charset = data[1] % kCharsetCount;
  Check(IsValidUtf8(PageTextToUtf8(content, charset)));
  std::string converted;
  Check(PageTextInCodePage(content, charset, converted) == PageTextToCodePage(content, charset));
  return 0;
}
