// Not a Google Benchmark: opens every saved page of a copy from disk in headless Chromium
// with the network cut (tests/support/browser_probe) and counts the pages that fail, for
// bench/modern_copy_bench.sh to compare the copies of several tools the same way.
//   modern_copy_probe COPY_FOLDER
// prints "pages N failed_load N incomplete N": pages with a resource that failed to load,
// and pages with any fault the probe sees (failed load, blank image, web font or imported
// rule missing, garbled text); each faulty page and its faults go to standard error.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/browser_probe.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += " [" + item + "]";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !fs::is_directory(argv[1])) {
    std::cerr << "usage: modern_copy_probe COPY_FOLDER\n";
    return 2;
  }
  const fs::path copy = fs::canonical(argv[1]);
  std::vector<fs::path> pages;
  for (const auto& entry : fs::recursive_directory_iterator(copy)) {
    const std::string extension = entry.path().extension().string();
    // hts-cache holds HTTrack's own bookkeeping, not pages of the copy.
    if (entry.is_regular_file() && (extension == ".html" || extension == ".htm") &&
        entry.path().string().find("/hts-cache/") == std::string::npos) {
      pages.push_back(entry.path());
    }
  }
  std::sort(pages.begin(), pages.end());
  const velmora::test::TempDir work;
  int failed_load = 0;
  int incomplete = 0;
  for (const fs::path& page : pages) {
    const velmora::test::PageProbe probe = velmora::test::ProbeSavedPage(page, copy, "", work.path());
    const bool failed = !probe.loaded || !probe.failed.empty();
    const bool faulty = failed || !probe.unshown_images.empty() || !probe.missing_fonts.empty() ||
                        !probe.missing_styles.empty() || !probe.mojibake.empty();
    failed_load += failed;
    incomplete += faulty;
    if (faulty) {
      std::cerr << fs::relative(page, copy).string() << (probe.loaded ? "" : " (probe did not finish)")
                << "\n  failed: " << probe.failed << "\n  blank images:" << Listed(probe.unshown_images)
                << "\n  fonts missing:" << Listed(probe.missing_fonts)
                << "\n  styles missing:" << Listed(probe.missing_styles) << "\n  garbled:" << Listed(probe.mojibake)
                << "\n";
    }
  }
  std::cout << "pages " << pages.size() << " failed_load " << failed_load << " incomplete " << incomplete << "\n";
  return 0;
}
