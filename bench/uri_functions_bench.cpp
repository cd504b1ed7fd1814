// Address functions run for every link a crawl finds: splitting, resolving a relative
// link against its page, bringing an address into canonical form, percent-encoding.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "sitedata/uri_address.h"

namespace velmora {
namespace {

// A mix of what pages link to: plain pages, directories, queries, fragments, encoded and
// raw non-ASCII paths (UTF-8), user information and ports.
const std::vector<std::string>& AbsoluteAddresses() {
  static const std::vector<std::string> addresses = {
      "http://www.example.com/",
      "https://www.example.com/products/garden/tools/spade-deluxe.html",
      "https://shop.example.co.uk/catalog/index.php?category=12&page=3&sort=price#reviews",
      "HTTP://WWW.Example.COM/About/Team.HTML",
      "https://blog.example.org/2021/07/15/a-long-post-title-with-many-words/",
      "http://www.example.com/search?q=garden tools&lang=en",
      "https://example.net/wiki/Caf%C3%A9_au_lait",
      "https://example.net/wiki/Stra\xC3\x9F"
      "e Name/Seite.html",
      "http://user:secret@intranet.example.com:8080/reports/q3.pdf",
      "https://cdn.example.com/assets/v2/css/main.min.css?v=1699999999",
      "http://www.example.com/images/photos/2019/holiday/IMG_0042.JPG",
      "https://example.com/a/b/c/d/e/f/g/h/deep.html",
  };
  return addresses;
}

struct RelativeLink {
  std::string base;
  std::string link;
};

const std::vector<RelativeLink>& RelativeLinks() {
  static const std::vector<RelativeLink> links = {
      {"https://www.example.com/products/garden/tools/spade.html", "../pots/clay-pot.html"},
      {"https://www.example.com/products/garden/tools/spade.html", "rake.html"},
      {"https://www.example.com/products/garden/", "./shovels/index.html?page=2"},
      {"https://www.example.com/a/b/c/d/page.html", "../../../x/y.html#top"},
      {"http://example.org/docs/guide/intro", "chapter%201/section.html"},
      {"http://example.org/", "images/logo.png"},
  };
  return links;
}

// Resolves a relative link the way link cleaning does.
std::string Resolve(const RelativeLink& relative) {
  return UriResolveReference(relative.base, relative.link);
}

void BM_SplitRoot(benchmark::State& state) {
  const auto& addresses = AbsoluteAddresses();
  for (auto _ : state)
    for (const std::string& address : addresses) benchmark::DoNotOptimize(UriSplitRoot(address, true, true));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_SplitRoot);

void BM_FindRoot(benchmark::State& state) {
  const auto& addresses = AbsoluteAddresses();
  for (auto _ : state)
    for (const std::string& address : addresses) benchmark::DoNotOptimize(UriFindRoot(address, true));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_FindRoot);

void BM_ResolveRelative(benchmark::State& state) {
  const auto& links = RelativeLinks();
  for (auto _ : state)
    for (const RelativeLink& link : links) benchmark::DoNotOptimize(Resolve(link));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * links.size()));
}
BENCHMARK(BM_ResolveRelative);

void BM_CanonicalForm(benchmark::State& state) {
  const auto& addresses = AbsoluteAddresses();
  for (auto _ : state)
    for (const std::string& address : addresses)
      benchmark::DoNotOptimize(UriEncodePathAndQuery(UriLowerCaseRoot(address), 1));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_CanonicalForm);

void BM_PercentEncode(benchmark::State& state) {
  const auto& addresses = AbsoluteAddresses();
  const auto level = static_cast<UriEncodeLevel>(state.range(0));
  for (auto _ : state)
    for (const std::string& address : addresses) benchmark::DoNotOptimize(UriPercentEncode(address, level));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_PercentEncode)->Arg(1)->Arg(2);

void BM_PercentDecode(benchmark::State& state) {
  std::vector<std::string> encoded;
  for (const std::string& address : AbsoluteAddresses()) encoded.push_back(UriPercentEncode(address, 2));
  for (auto _ : state)
    for (const std::string& address : encoded) benchmark::DoNotOptimize(UriPercentDecode(address));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(BM_PercentDecode);

void BM_KindAndExtension(benchmark::State& state) {
  const auto& addresses = AbsoluteAddresses();
  for (auto _ : state) {
    for (const std::string& address : addresses) {
      benchmark::DoNotOptimize(UriIsAbsolute(address));
      benchmark::DoNotOptimize(UriIsWebAddress(address));
      benchmark::DoNotOptimize(UriGetExtension(address));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_KindAndExtension);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
