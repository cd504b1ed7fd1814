// The worker loop over a disk crawl: a generated tree of 20 folders of 1,000 files each,
// crawled with 1 and 4 connections. Reports addresses recorded per second. The scan is
// stopped as soon as every address is settled, so the workers' idle end is not timed.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "crawler/scope/clean_link.h"
#include "crawler/session/crawl_session.h"
#include "sitedata/uri_list.h"

namespace {

using namespace velmora;

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 1000;
constexpr int kAddresses = 1 + kFolders + kFolders * kFilesPerFolder;

// The generated tree, created once and removed at exit.
class GeneratedTree {
 public:
  GeneratedTree() {
    const char* tmp = std::getenv("TMPDIR");
    root_ = std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
            ("velmora-bench-tree-" + std::to_string(::getpid()));
    for (int folder = 0; folder < kFolders; ++folder) {
      const auto dir = root_ / ("dir" + std::to_string(folder));
      std::filesystem::create_directories(dir);
      for (int file = 0; file < kFilesPerFolder; ++file) {
        std::ofstream(dir / ("file" + std::to_string(file) + ".txt")) << "content " << file;
      }
    }
  }
  ~GeneratedTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string Path() const { return root_.string(); }

 private:
  std::filesystem::path root_;
};

const GeneratedTree& Tree() {
  static const GeneratedTree tree;
  return tree;
}

void BM_DiskCrawl(benchmark::State& state) {
  const auto connections = static_cast<int32_t>(state.range(0));
  TkxWebSiteLinksFetcher_Options options;
  options.ScannerEngine = TkxScannerEngine::Disk;
  options.ListDepthLevelPaths = -1;
  options.ScanDepthLevelPaths = -1;
  options.ConnectTryCount = 1;
  options.MaxConnections = connections;
  const std::string root = PrepareRootAddress(Tree().Path(), TkxScannerEngine::Disk);
  options.RootAliases = {root};
  options.StartPaths = {root};
  int64_t recorded = 0;
  for (auto _ : state) {
    const std::unique_ptr<TkxCrawlSession> session = MakeCrawlSession();
    session->OnProgress = [](TkxCrawlSession* sender, const TkxFetchProgressCounters& counters) {
      if (counters[kProgressInternalListedFound] == kAddresses &&
          counters[kProgressInternalAnalyzedReferences] == kAddresses)
        sender->StopFetch();
    };
    // Poll the counters often instead of the driver's 500 ms wait, so the end is seen at once.
    session->OnWait = [](TkxCrawlSession*) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    session->SetOptions(options);
    session->StartFetch(false);
    recorded += session->InternalList().Count();
    if (session->InternalList().Count() != kAddresses) state.SkipWithError("incomplete crawl");
  }
  state.counters["addresses_per_s"] = benchmark::Counter(static_cast<double>(recorded), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DiskCrawl)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
