// Website data files at site scale: a million records (internal pages in folders of a
// hundred, external addresses, links, sources, redirects and summaries) written and
// read in normal and fast form. Reports the seconds, MB/s of file and, for a load, the
// peak resident memory against the heap the loaded trees keep. The load whose memory
// is measured runs in a fresh process of this program ("--load-child <folder> <fast>"),
// so the site built for writing does not hide the load's own peak.
//
// Argument: fast form (0 or 1).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sitedata/data_file_set.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_container_box.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_relation_record.h"
#include "sitedata/uri_tree.h"

// Passed to posix_spawn so the child runs with the same environment, including the TMPDIR that
// Folder reads.
extern char** environ;

namespace velmora {
namespace {

constexpr int kRecords = 1'000'000;
// One external address for every ten internal records: 100,000.
constexpr int kExternal = kRecords / 10;

// "VmHWM" or "VmRSS" of /proc/self/status in bytes.
int64_t StatusBytes(const char* key) {
  // Matches a line only when the key is followed directly by ':', so a longer key sharing the
  // prefix is not taken; atoll skips the spaces and stops at the " kB" unit. Returns 0 when the
  // file cannot be opened or the key is absent.
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  int64_t kb = 0;
  const std::size_t key_length = std::strlen(key);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, key, key_length) == 0 && line[key_length] == ':') {
      kb = std::atoll(line + key_length + 1);
      break;
    }
  }
  std::fclose(f);
  return kb * 1024;
}

int64_t HeapBytesInUse() {
  // Only the bytes in use from the arenas; blocks the allocator maps on their own (hblkhd) are not
  // counted.
  return static_cast<int64_t>(mallinfo2().uordblks);
}

struct Site {
  TkxUriContainerBox box;
  TkxUriTree internal;
  TkxUriTree external;
};

Site& SharedSite() {
  // Built once on first use and never freed, so both write runs save the same million records; the
  // fixed seed 11 gives the same random links on every run.
  static Site* site = [] {
    auto* s = new Site;
    std::mt19937 random(11);
    // A value in [0, n) taken by modulo of the generator's output.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    TkxUriList internal;
    TkxUriList external;
    internal.RootPath = "https://shop.example.com/";
    std::vector<TkxUriInfo*> pages;
    pages.reserve(kRecords);
    internal.PathIndex.SetCapacity(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      TkxUriInfo* r = internal.CreateRecord(true);
      // Every fifth record (i = 0, 5, 10, ...) is an image without title, description or codes;
      // the other four in five are pages.
      const bool page = i % 5 != 0;
      // Each group folder holds 100 records: for i = 123456 the path is
      // catalog-12/group-34/item-123456.html, since 123456 / 10000 = 12 and 123456 / 100 % 100 =
      // 34.
      r->SetPath(internal.RootPath, "catalog-" + std::to_string(i / 10000) + "/group-" + std::to_string(i / 100 % 100) +
                                        "/item-" + std::to_string(i) + (page ? ".html" : ".jpg"));
      if (page) {
        r->SetTitle("Item " + std::to_string(i) + " & friends <new>");
        r->SetDescription("A description of item " + std::to_string(i) + ", with \"quotes\" and caf\xC3\xA9s.");
        r->CrawlState = 0x2 | 0x8 | 0x10 | 0x20 | 0x80000 | 0x1;
        r->MimeCode = 5;
        r->CharsetCode = 2;
        r->LanguageCode = 2;
      }
      r->Extension->SetHeadersText("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(1000 + i % 9000));
      // Every 50th record answers 301 and the others 200; the same records get a redirect relation
      // below.
      r->ResponseCode = ResponseCodeToIndex(i % 50 == 0 ? 301 : 200);
      r->ResponseTime = pick(900);
      r->DownloadTime = pick(900);
      r->SizeExpected = 1000 + i % 9000;
      r->LastModified = 45000 + pick(1000);
      r->ImportanceScore = static_cast<float>(pick(1000)) / 7;
      internal.Add(r);
      pages.push_back(r);
    }
    std::vector<TkxUriInfo*> outside;
    for (int i = 0; i < kExternal; ++i) {
      TkxUriInfo* r = external.CreateRecord(true);
      r->SetAddress("https://partner" + std::to_string(i % 97) + ".example.org/page/" + std::to_string(i), 1);
      external.Add(r);
      outside.push_back(r);
    }
    // Each record gets five internal links and one source to random records, every third record an
    // external link and every 50th a redirect: about 6.35 relations per record, some 6.35 million
    // in all.
    for (int i = 0; i < kRecords; ++i) {
      TkxUriInfo* from = pages[static_cast<std::size_t>(i)];
      for (int l = 0; l < 5; ++l) {
        RecordUriRelation(from, pages[static_cast<std::size_t>(pick(kRecords))], UriReferenceKind::Link,
                          UriTargetClass::Internal, true, nullptr);
      }
      RecordUriRelation(from, pages[static_cast<std::size_t>(pick(kRecords))], UriReferenceKind::Source,
                        UriTargetClass::Internal, true, nullptr);
      if (i % 3 == 0) {
        RecordUriRelation(from, outside[static_cast<std::size_t>(pick(kExternal))], UriReferenceKind::Link,
                          UriTargetClass::External, true, nullptr);
      }
      if (i % 50 == 0) {
        RecordUriRelation(from, pages[static_cast<std::size_t>(pick(kRecords))], UriReferenceKind::Redirect,
                          UriTargetClass::Internal, true, nullptr);
      }
    }
    // Totals are computed and each list is sorted by its own compare mode before ListToTree builds
    // the site's two trees from it; the summary is then computed over the finished internal tree.
    internal.ComputeTotals();
    external.ComputeTotals();
    internal.SetCompareMode(kUriCompareStructure);
    internal.SetSorted(true);
    external.SetCompareMode(kUriCompareAddressExtern);
    external.SetSorted(true);
    ListToTree(internal, s->internal, true, nullptr, true);
    ListToTree(external, s->external, false, nullptr, true);
    s->internal.ComputeSummary(&s->internal.Root, true);
    s->box.LastScanUpdate = 46000;
    s->box.ImportanceScaleFactor = 1.25;
    return s;
  }();
  return *site;
}

// InternalOnly is off, so the external tree is written and read as well.
DataFileOptions Options(bool fast) {
  DataFileOptions options;
  options.Fast = fast;
  options.InternalOnly = false;
  return options;
}

// Separate folders for the normal and fast forms let both exist at once; BM_ReadFiles reads what
// BM_WriteFiles left there.
std::filesystem::path Folder(bool fast) {
  const char* tmp = std::getenv("TMPDIR");
  return std::filesystem::path(tmp != nullptr ? tmp : "/tmp") /
         (fast ? "velmora-datafiles-fast" : "velmora-datafiles-normal");
}

// Sums only the files directly in the folder, not in subfolders.
int64_t FolderBytes(const std::filesystem::path& folder) {
  int64_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    bytes += static_cast<int64_t>(entry.file_size());
  return bytes;
}

void BM_WriteFiles(benchmark::State& state) {
  const bool fast = state.range(0) != 0;
  Site& site = SharedSite();
  const std::filesystem::path folder = Folder(fast);
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    // A failed save marks the run as errored without leaving the loop; with Iterations(1) there is
    // one pass.
    if (!SaveWebsiteDataFiles(folder, site.box, &site.internal, &site.external, Options(fast), nullptr)) {
      state.SkipWithError("saving failed");
    }
  }
  const int64_t bytes = FolderBytes(folder);
  // The file size times the iteration count gives the write throughput in bytes.
  state.SetBytesProcessed(bytes * state.iterations());
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

// Loads in a fresh process; returns false when it could not run.
bool MeasureLoadInChild(bool fast, double& peak_mb, double& trees_mb) {
  char self[4096];
  // readlink does not add a terminating zero; one byte of the buffer is kept free for the one
  // written at self[n].
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = 0;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output becomes the pipe's write end and the read end is closed.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::string folder = Folder(fast).string();
  std::string mode = fast ? "1" : "0";
  std::string flag = "--load-child";
  char* argv[] = {self, flag.data(), folder.data(), mode.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its own write end so that read returns 0 once the child exits; with that end
  // still open the loop would wait forever.
  close(pipe_fds[1]);
  char out[256] = {};
  ssize_t got = 0;
  // Reads at most 255 bytes, keeping the zero after them for sscanf; the loop does not run when
  // the spawn failed.
  while (spawned == 0 && got < static_cast<ssize_t>(sizeof out) - 1) {
    const ssize_t r = read(pipe_fds[0], out + got, sizeof out - 1 - static_cast<std::size_t>(got));
    if (r <= 0) break;
    got += r;
  }
  close(pipe_fds[0]);
  int status = 0;
  // A failed spawn, wait or non-zero exit returns false, and BM_ReadFiles then reports no memory
  // counters.
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  return std::sscanf(out, "%lf %lf", &peak_mb, &trees_mb) == 2;
}

void BM_ReadFiles(benchmark::State& state) {
  const bool fast = state.range(0) != 0;
  const std::filesystem::path folder = Folder(fast);
  // The core file stands for the whole set: without it the write benchmark has not run for this
  // form.
  if (!std::filesystem::exists(folder / kInternalCoreFileName)) {
    state.SkipWithError("run BM_WriteFiles first");
    return;
  }
  int64_t records = 0;
  for (auto _ : state) {
    WebsiteData data = LoadWebsiteDataFiles(folder, Options(fast), nullptr, nullptr);
    // Overwritten on each pass, so the counter shows the last load's records.
    records = data.Internal->RecordCount + data.External->RecordCount;
  }
  state.SetBytesProcessed(FolderBytes(folder) * state.iterations());
  state.counters["records"] = static_cast<double>(records);
  double peak_mb = 0;
  double trees_mb = 0;
  if (MeasureLoadInChild(fast, peak_mb, trees_mb)) {
    state.counters["peak_MB"] = peak_mb;
    state.counters["trees_MB"] = trees_mb;
    state.counters["peak_per_trees"] = trees_mb > 0 ? peak_mb / trees_mb : 0;
  }
}

// Write is registered before read, so in a full run the read benchmarks find the files just
// written.
BENCHMARK(BM_WriteFiles)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ReadFiles)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The measured load: prints the peak resident growth and the heap the trees keep, in MB.
int LoadChild(const char* folder, bool fast) {
  // Peak growth is VmHWM after the load minus VmRSS before it: 20 MB resident before and a 300 MB
  // high-water mark print 280.0. The heap figure counts only what the loaded data still holds.
  const int64_t resident_before = StatusBytes("VmRSS");
  const int64_t heap_before = HeapBytesInUse();
  WebsiteData data = LoadWebsiteDataFiles(folder, Options(fast), nullptr, nullptr);
  const int64_t heap_after = HeapBytesInUse();
  const int64_t peak = StatusBytes("VmHWM");
  std::printf("%.1f %.1f\n", static_cast<double>(peak - resident_before) / 1e6,
              static_cast<double>(heap_after - heap_before) / 1e6);
  // Exits with 1 when nothing was loaded, which makes MeasureLoadInChild return false.
  return data.Internal->RecordCount > 0 ? 0 : 1;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  // Checked before benchmark::Initialize so the child's arguments are not parsed as benchmark
  // flags; only "1" selects the fast form.
  if (argc == 4 && std::strcmp(argv[1], "--load-child") == 0) {
    return velmora::LoadChild(argv[2], std::strcmp(argv[3], "1") == 0);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
