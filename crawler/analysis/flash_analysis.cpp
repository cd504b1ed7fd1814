// AnalyzeFlash: an outside converter turns the movie into XML or HTML text, which is
// then searched like a page.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "crawler/analysis/external_tool.h"
#include "crawler/analysis/page_analyzer.h"
#include "crawler/workers/work_items.h"
#include "foundation/code_tables.h"
#include "foundation/text_mode.h"

namespace velmora {

namespace {

constexpr uint8_t kCharsetUtf8 = 2;

// A movie file name of its own for every analysis, so workers never share one.
std::string WorkFileName() {
  static std::atomic<uint64_t> counter{0};
  return "velmora-flash-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".swf";
}

std::string WorkFolder(const std::string& default_output_path) {
  std::string folder = default_output_path;
  if (folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  }
  if (folder.back() != '/') folder.push_back('/');
  return folder;
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  return static_cast<bool>(out);
}

// The tool's file name, lower-cased and without a trailing ".exe".
std::string ToolName(const std::string& tool) {
  std::string name = LowerCase(std::filesystem::path(tool).filename().string());
  if (name.ends_with(".exe")) name.resize(name.size() - 4);
  return name;
}

}  // namespace

void TkxPageAnalyzer::AnalyzeFlash() {
  const TkxAnalyzeLinkItem& item = *page_.Item;
  if (!item.HasContent) return;
  // The movie goes to a work file of its own: the saved copy, when there is one, is not
  // guaranteed to be complete while the scan runs.
  const std::string movie = WorkFolder(s_.DefaultOutputPath) + WorkFileName();
  try {
    if (!WriteWholeFile(movie, item.Content)) {
      std::remove(movie.c_str());
      return;
    }
  } catch (const std::exception&) {
    std::remove(movie.c_str());
    return;
  }
  std::string text;
  const std::string& tool = s_.ExternalFlashTool;
  std::error_code error;
  if (!tool.empty() && std::filesystem::is_regular_file(tool, error)) {
    const bool swfmill = ToolName(tool) == "swfmill";
    const std::string output = movie + (swfmill ? ".xml" : ".html");
    const std::vector<std::string> arguments =
        swfmill ? std::vector<std::string>{"swf2xml", movie, output} : std::vector<std::string>{"-o", output, movie};
    RunProgramAndWait(tool, arguments, std::filesystem::path(tool).parent_path().string());
    text = LoadUtf8TextFile(output);
    std::remove(output.c_str());
  }
  std::remove(movie.c_str());
  if (text.empty()) return;
  // The converter's text is UTF-8 read into the code page, whatever the movie's record says.
  const uint8_t page_charset = charset_;
  charset_ = kCharsetUtf8;
  AnalyzeHtml(text);
  charset_ = page_charset;
}

}  // namespace velmora
