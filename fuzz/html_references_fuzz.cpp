// Arbitrary bytes analysed as an HTML page: the reference rule table over every element,
// with the script and style searches it leads to. Besides the sanitizers' checks, the
// analysis's promises are asserted: every reference names something, and a setting that
// opens a gate (all tags, scripts, iframes as links) only adds references, never hides one
// found without it.
//
// The first byte picks the settings and the page's character set; the rest is the page.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/analyzed_page.h"
#include "fuzz/fuzz_check.h"

using namespace velmora;

namespace {

using Found = std::vector<std::pair<TkxRelationKind, std::string>>;

Found Analyze(fuzz::AnalyzedPage& page, std::string_view html) {
  page.Analyzer().AnalyzeHtml(html);
  Found found = page.found;
  for (const auto& reference : found) Check(fuzz::NamesSomething(reference.second));
  std::sort(found.begin(), found.end());
  return found;
}

// One page per setting, made once: filling the tag table is more work than a short page.
fuzz::AnalyzedPage& Page(uint8_t settings) {
  static std::unique_ptr<fuzz::AnalyzedPage> pages[32];
  if (!pages[settings]) pages[settings] = std::make_unique<fuzz::AnalyzedPage>(settings);
  return *pages[settings];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t settings = data[0] & 0x1F;
  const std::string_view html(reinterpret_cast<const char*>(data + 1), size - 1);

  const Found found = Analyze(Page(settings), html);
  const Found gates_open = Analyze(Page(settings | 7), html);
  Check(std::includes(gates_open.begin(), gates_open.end(), found.begin(), found.end()));
  return 0;
}
