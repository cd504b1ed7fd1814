// Throughput of the document reader against libgumbo over the same pages (the HTML of
// the Python documentation, Debian's python3.11-doc), in one run. Prints the ratio of
// the two rates at the end; only the ratio means anything on a shared machine.
//
// The corpus folder can be changed with VELMORA_BENCH_HTML_DIR.

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/text_mode.h"
#include "parsing/sgml_doc_reader.h"
#include "parsing/sgml_doc_utilities.h"
#include "parsing/symbol_table.h"

namespace {

using velmora::TkxElementExCore;
using velmora::TkxElementKind;
using velmora::TkxSgmlDocReader;

struct Corpus {
  std::vector<std::string> pages;
  int64_t bytes = 0;
};

const Corpus& Pages() {
  static const Corpus corpus = [] {
    Corpus c;
    const char* env = std::getenv("VELMORA_BENCH_HTML_DIR");
    const std::filesystem::path root = env ? env : "/usr/share/doc/python3.11/html";
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (!it->is_regular_file() || it->path().extension() != ".html") continue;
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      c.pages.push_back(text.str());
      c.bytes += static_cast<int64_t>(c.pages.back().size());
    }
    return c;
  }();
  return corpus;
}

bool NeedCorpus(benchmark::State& state) {
  if (!Pages().pages.empty()) return true;
  state.SkipWithError("no HTML pages found (install python3.11-doc or set VELMORA_BENCH_HTML_DIR)");
  return false;
}

// The elements read in every page; with `keep`, read only where SkipBareElements leads.
int64_t ReadPages(bool (*keep)(std::string_view lower_name)) {
  TkxElementExCore element;
  int64_t elements = 0;
  for (const std::string& page : Pages().pages) {
    TkxSgmlDocReader::InitElement(page, element);
    for (int32_t position = 0;; position = element.Result.Cursor) {
      if (keep != nullptr) position = TkxSgmlDocReader::SkipBareElements(page, position, keep);
      TkxSgmlDocReader::ReadElement(page, position, element);
      if (element.Result.ElementStart < 0) break;
      ++elements;
    }
  }
  return elements;
}

// Reading only: every element of every page.
void BM_DocReaderElements(benchmark::State& state) {
  if (!NeedCorpus(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(ReadPages(nullptr));
  state.SetBytesProcessed(state.iterations() * Pages().bytes);
}
BENCHMARK(BM_DocReaderElements)->Unit(benchmark::kMillisecond);

// Passing over text, end tags and bare tags, as the analysis and the link conversion
// read pages: only tags with attributes and a few named ones are read.
bool KeepsHeadBodyScriptStyle(std::string_view lower_name) {
  return lower_name == "head" || lower_name == "body" || lower_name == "script" || lower_name == "style";
}

void BM_DocReaderSkippingBare(benchmark::State& state) {
  if (!NeedCorpus(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(ReadPages(KeepsHeadBodyScriptStyle));
  state.SetBytesProcessed(state.iterations() * Pages().bytes);
}
BENCHMARK(BM_DocReaderSkippingBare)->Unit(benchmark::kMillisecond);

// What a link-extraction pass does: classify each tag through the tag table and look at
// its address attributes.
void BM_DocReaderLinks(benchmark::State& state) {
  if (!NeedCorpus(state)) return;
  velmora::TkxSymbolTable tags;
  int32_t code = 1;
  for (const char* name : {"a",    "img",  "link", "script", "style", "meta",   "base",  "frame", "iframe", "area",
                           "form", "head", "body", "title",  "embed", "object", "param", "input", "td",     "table"}) {
    tags.AddSymbol(code++, name);
  }
  TkxElementExCore element;
  std::string name;
  for (auto _ : state) {
    int64_t links = 0;
    for (const std::string& page : Pages().pages) {
      TkxSgmlDocReader::InitElement(page, element);
      for (int32_t position = 0;; position = element.Result.Cursor) {
        TkxSgmlDocReader::ReadElement(page, position, element);
        if (element.Result.ElementStart < 0) break;
        if (element.Kind != TkxElementKind::ekStartTag) continue;
        name.assign(page, static_cast<std::size_t>(element.Name.Start),
                    static_cast<std::size_t>(element.Name.End - element.Name.Start));
        velmora::LowerCaseInPlace(name);
        if (tags.FindSymbol(name) == 0) continue;
        for (const char* attribute : {"href", "src"}) {
          const int index = TkxSgmlDocReader::FindAttribute(page, element.Attributes, attribute);
          if (index >= 0) links += TkxSgmlDocReader::AttributeValueView(page, element.Attributes[index]).size();
        }
      }
    }
    benchmark::DoNotOptimize(links);
  }
  state.SetBytesProcessed(state.iterations() * Pages().bytes);
}
BENCHMARK(BM_DocReaderLinks)->Unit(benchmark::kMillisecond);

// Reference decoding over whole pages (the crawler decodes attribute values and texts).
void BM_DecodeEntities(benchmark::State& state) {
  if (!NeedCorpus(state)) return;
  for (auto _ : state) {
    for (const std::string& page : Pages().pages) {
      benchmark::DoNotOptimize(velmora::TkxSgmlDocUtilities::DecodeEntities(page, 2).size());
    }
  }
  state.SetBytesProcessed(state.iterations() * Pages().bytes);
}
BENCHMARK(BM_DecodeEntities)->Unit(benchmark::kMillisecond);

void BM_Gumbo(benchmark::State& state) {
  if (!NeedCorpus(state)) return;
  for (auto _ : state) {
    for (const std::string& page : Pages().pages) {
      GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
      benchmark::DoNotOptimize(output->root);
      gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
  }
  state.SetBytesProcessed(state.iterations() * Pages().bytes);
}
BENCHMARK(BM_Gumbo)->Unit(benchmark::kMillisecond);

// Console output plus the rates, so the ratios can be printed after the run.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto it = run.counters.find("bytes_per_second");
      if (!run.error_occurred && it != run.counters.end()) rates_[run.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    const auto gumbo = rates_.find("BM_Gumbo");
    if (gumbo == rates_.end() || gumbo->second <= 0) return;
    std::cout << "corpus: " << Pages().pages.size() << " pages, " << Pages().bytes / 1e6 << " MB\n";
    for (const auto& [name, rate] : rates_) {
      std::cout << name << ": " << rate / 1e6 << " MB/s";
      if (name.rfind("BM_DocReader", 0) == 0) std::cout << ", " << rate / gumbo->second << "x gumbo";
      std::cout << "\n";
    }
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
