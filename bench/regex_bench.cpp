// The expression wrapper on its two busy paths: address filters (one short match per
// address) and the user's content search over page text.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "parsing/doc_custom_search.h"
#include "parsing/regex.h"

namespace {

std::vector<std::string> Addresses() {
  std::vector<std::string> addresses;
  const char* extensions[] = {".html", ".png", ".css", ".php?id=7", "/", ".JPG"};
  for (int i = 0; i < 10000; ++i) {
    addresses.push_back("https://www.example.org/section" + std::to_string(i % 37) + "/page-" + std::to_string(i) +
                        extensions[i % 6]);
  }
  return addresses;
}

void BM_RegexAddressFilter(benchmark::State& state) {
  const std::vector<std::string> addresses = Addresses();
  velmora::TkxRegex regex;
  regex.SetModifiers("gis");
  regex.SetExpression("/section1[0-9]/.*\\.(jpe?g|png|gif)$");
  int64_t bytes = 0;
  for (const std::string& address : addresses) bytes += static_cast<int64_t>(address.size());
  for (auto _ : state) {
    int matches = 0;
    for (const std::string& address : addresses) matches += regex.ExecText(address) ? 1 : 0;
    benchmark::DoNotOptimize(matches);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(addresses.size()));
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_RegexAddressFilter);

void BM_ContentSearch(benchmark::State& state) {
  std::string page;
  for (int i = 0; i < 2000; ++i) {
    page += "<p class=\"c" + std::to_string(i) + "\">Some text with a code X" + std::to_string(i % 10) +
            " and <a href=\"/x/" + std::to_string(i) + ".html\">a link</a>.</p>\n";
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(velmora::TkxDocCustomSearch::CountContentMatches(page, "code x[0-9]"));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ContentSearch);

}  // namespace

BENCHMARK_MAIN();
