// Decoding fetched pages into text: runs once for every page the crawler analyses.

#include <benchmark/benchmark.h>

#include <string>

#include "crawler/fetch/content_text.h"

namespace {

using velmora::DecodeContentText;
using velmora::TkxContentTextKinds;

// About 100 KB of a typical page: a head with a charset declaration, then body text.
std::string Page(const std::string& head) {
  // The head argument goes before the stylesheet link, so the variants differ only in what the
  // head declares.
  std::string page =
      "<!DOCTYPE html><html><head><title>Lamps</title>" + head + "<link rel=stylesheet href=/style.css></head><body>";
  // Whole blocks are appended until the page reaches 100,000 bytes, so it ends a little over that.
  while (page.size() < 100000) {
    page += "<div class=item><a href=\"/lamps/desk-lamp.html\">Desk lamp caf\xC3\xA9</a><p>Warm light.</p></div>\n";
  }
  return page + "</body></html>";
}

// The output buffer is reused across iterations; throughput counts input bytes, not decoded text.
void Run(benchmark::State& state, const std::string& content, TkxContentTextKinds announced) {
  std::string text;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeContentText(content, "html", announced, text));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(content.size()));
}

void BM_AnnouncedUtf8(benchmark::State& state) {
  Run(state, Page(""), {5, 2});
}
void BM_MetaCharsetOnly(benchmark::State& state) {
  Run(state, Page("<meta charset=\"utf-8\">"), {1, 0});
}
void BM_NoDeclaration(benchmark::State& state) {
  Run(state, Page(""), {1, 0});
}
void BM_Utf16WithMark(benchmark::State& state) {
  const std::string narrow = Page("");
  // A little-endian UTF-16 byte order mark, then each byte of the page followed by a zero byte:
  // the input is twice the page's length plus 2.
  std::string wide = "\xFF\xFE";
  for (char c : narrow) {
    wide.push_back(c);
    wide.push_back('\0');
  }
  Run(state, wide, {5, 0});
}

BENCHMARK(BM_AnnouncedUtf8);
BENCHMARK(BM_MetaCharsetOnly);
BENCHMARK(BM_NoDeclaration);
BENCHMARK(BM_Utf16WithMark);

}  // namespace

BENCHMARK_MAIN();
