// The script search on the largest script of a documentation site: the search index of
// the Python documentation (python3.11-doc), some megabytes of one call's arguments.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crawler/analysis/link_search_expressions.h"
#include "parsing/regex.h"

namespace {

const std::string& SearchIndex() {
  static const std::string text = [] {
    std::ifstream file("/usr/share/doc/python3.11/html/searchindex.js", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }();
  return text;
}

void BM_ScriptStatements(benchmark::State& state) {
  const std::string& text = SearchIndex();
  if (text.empty()) {
    state.SkipWithError("no search index (install python3.11-doc)");
    return;
  }
  velmora::TkxRegex statements;
  statements.SetModifiers(velmora::kLinkSearchModifiers);
  statements.SetExpression(velmora::kScriptStatementExpression);
  for (auto _ : state) {
    int found = 0;
    for (bool match = statements.ExecText(text); match; match = statements.ExecNext()) ++found;
    state.counters["statements"] = found;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScriptStatements)->Unit(benchmark::kMillisecond);

// The strings of every statement part, as the second phase searches them.
void BM_ScriptStrings(benchmark::State& state) {
  const std::string& text = SearchIndex();
  if (text.empty()) {
    state.SkipWithError("no search index (install python3.11-doc)");
    return;
  }
  std::vector<std::string> parts;
  velmora::TkxRegex statements;
  statements.SetModifiers(velmora::kLinkSearchModifiers);
  statements.SetExpression(velmora::kScriptStatementExpression);
  for (bool match = statements.ExecText(text); match; match = statements.ExecNext()) {
    for (int group : {2, 4, 8, 12}) {
      if (statements.MatchLen(group) > 0) {
        parts.push_back(statements.Match(group));
        break;
      }
    }
  }
  int64_t bytes = 0;
  for (const std::string& part : parts) bytes += static_cast<int64_t>(part.size());
  velmora::TkxRegex strings;
  strings.SetModifiers(velmora::kLinkSearchModifiers);
  strings.SetExpression(velmora::kScriptStringExpression);
  for (auto _ : state) {
    int found = 0;
    for (const std::string& part : parts) {
      for (bool match = strings.ExecText(part); match; match = strings.ExecNext()) ++found;
    }
    state.counters["strings"] = found;
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ScriptStrings)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
