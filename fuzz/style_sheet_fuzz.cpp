// Arbitrary bytes searched as a style sheet for url(), @import and image-set() addresses.
// Besides the sanitizers' checks, the search's promises are asserted: every reference is a
// resource that names something, and on a UTF-8 sheet it is the sheet's own text.
//
// The first byte picks the settings and the page's character set; the rest is the sheet.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/text_mode.h"
#include "fuzz/analyzed_page.h"
#include "fuzz/fuzz_check.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t settings = data[0];
  const std::string_view sheet(reinterpret_cast<const char*>(data + 1), size - 1);

  static fuzz::AnalyzedPage utf8_page(0), windows_1252_page(16);
  fuzz::AnalyzedPage& page = (settings & 16) != 0 ? windows_1252_page : utf8_page;
  page.Analyzer().AnalyzeStyleSheet(sheet);
  const bool own_text = (settings & 16) == 0 && IsValidUtf8(sheet);
  for (const auto& [kind, text] : page.found) {
    Check(kind == TkxRelationKind::Source);
    Check(fuzz::NamesSomething(text));
    if (own_text) Check(sheet.find(text) != std::string_view::npos);
  }
  return 0;
}
