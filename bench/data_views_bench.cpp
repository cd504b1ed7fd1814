// The "Analyze website" page over a million addresses, on the offscreen platform:
// filling the sitemap view, switching tree <-> list, scrolling to the end, one sort by
// response code and a filter over every row. Reports the time of each step and the heap
// bytes per address that the page adds over the tree itself (the page's fixed cost
// included, which the 100,000-address run shows ten times larger per address).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "sitedata/data_file_set.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_tree.h"
#include "text/language_controller.h"
#include "ui/data_views_page.h"

namespace velmora {
namespace {

constexpr const char* kRoot = "https://lamps.example.org/";

// Small blocks and the large ones the allocator maps on their own.
int64_t HeapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// 10 top directories of 100 subdirectories of 1,000 pages; every 13th page is missing.
std::unique_ptr<TkxUriTree> BuildTree(uint32_t count) {
  auto tree = std::make_unique<TkxUriTree>();
  tree->RootPath = kRoot;
  char path[96];
  for (uint32_t i = 0; i < count; ++i) {
    std::snprintf(path, sizeof path, "range-%02u/model-%04u/lamp-page-%07u.html", i / 100000, (i / 1000) % 100, i);
    TkxUriInfo* record = tree->CreateRecord(false);
    record->SetPath(kRoot, path);
    record->ResponseCode = ResponseCodeToIndex(i % 13 == 0 ? 404 : 200);
    record->SummaryFoundAll = 1;
    tree->Root.InsertByPath(path, record, true);
  }
  tree->RecordCount = count;
  return tree;
}

double Seconds(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  QApplication::processEvents();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SitemapView(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    WebsiteData data;
    data.Internal = BuildTree(count);
    TkxlgLanguageController language;
    const int64_t before = HeapBytesInUse();
    state.ResumeTiming();
    TDataViewsPage page(language);
    page.resize(1100, 700);
    page.show();
    auto render = [&page] { page.View(false)->viewport()->grab(); };
    state.counters["fill_s"] = Seconds([&] {
      page.SetData(&data);
      page.SetShown(true);
      render();
    });
    state.counters["to_list_s"] = Seconds([&] {
      page.PageAction("ALI_View_SideItemsMode")->trigger();
      render();
    });
    state.counters["list_bytes_per_address"] = static_cast<double>(HeapBytesInUse() - before) / count;
    state.counters["scroll_end_s"] = Seconds([&] {
      page.View(false)->scrollToBottom();
      render();
    });
    state.counters["sort_code_s"] = Seconds([&] {
      emit page.Header(false)->sectionClicked(kColumnCode);
      render();
    });
    state.counters["filter_s"] = Seconds([&] {
      page.FilterField()->setText("4");
      page.PageAction("ALI_View_SideItemsFilter")->trigger();
      render();
    });
    state.counters["filtered_rows"] = page.Model(false)->rowCount();
    page.PageAction("ALI_View_SideItemsFilter")->trigger();
    state.counters["to_tree_s"] = Seconds([&] {
      page.PageAction("ALI_View_SideItemsMode")->trigger();
      render();
    });
    state.counters["tree_bytes_per_address"] = static_cast<double>(HeapBytesInUse() - before) / count;
  }
}
BENCHMARK(BM_SitemapView)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
