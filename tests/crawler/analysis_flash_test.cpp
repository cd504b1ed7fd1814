// Flash movies through an outside converter (stand-in programs from the fixtures).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis_test_support.h"
#include "crawler/analysis/external_tool.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using test::AnalyzedPage;
using test::LinkRef;
using test::SourceRef;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs Flash analysis through external converter programs from the fixtures folder and checks
// three things: the references found, that the work folder is empty afterwards, and how
// RunProgramAndWait passes arguments and reports exit codes.
const std::filesystem::path kFixtures = std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/fixtures/crawler/analysis";

std::vector<test::FoundReference> AnalyzeMovie(AnalyzedPage& page, const std::string& tool) {
  // HasContent must be set here, because AnalyzeFlash does not convert a movie without downloaded
  // content, as the last case of NoConverterOrNoOutputGivesNothing shows.
  page.options.SearchLinksFlashSWF = true;
  page.options.ExternalFlashTool = tool;
  page.item.Content = R"(<a href="from-movie.html">go</a><img src="x.gif">)";
  page.item.HasContent = true;
  page.found.clear();
  page.Analyzer().AnalyzeFlash();
  return page.found;
}

TEST(AnalysisFlash, ConvertersOutputIsAnalysedAsHtmlAndWorkFilesAreRemoved) {
  // Both converters go through the same path, and the tool name streamed with each expectation
  // tells which one failed.
  for (const char* tool : {"swf2html", "swfmill.exe"}) {
    test::TempDir work;
    AnalyzedPage page("movie.swf");
    page.options.DefaultOutputPath = work.path().string() + "/";
    // SearchLinksAllTags is needed for the img source to be reported, as
    // TagsBeyondAnchorsNeedSearchLinksAllTags shows for plain pages.
    page.options.SearchLinksAllTags = true;
    EXPECT_THAT(AnalyzeMovie(page, (kFixtures / tool).string()),
                ElementsAre(LinkRef("from-movie.html"), SourceRef("x.gif")))
        << tool;
    // Work files the converter left must be gone once AnalyzeFlash returns.
    EXPECT_TRUE(std::filesystem::is_empty(work.path())) << tool;
  }
}

TEST(AnalysisFlash, NoConverterOrNoOutputGivesNothing) {
  test::TempDir work;
  // Each of these must yield no references: a converter that produces no output, a path that does
  // not exist, and an empty tool setting.
  for (const std::string& tool :
       {(kFixtures / "silent-converter").string(), (kFixtures / "missing-tool").string(), std::string()}) {
    AnalyzedPage page("movie.swf");
    page.options.DefaultOutputPath = work.path().string();
    EXPECT_THAT(AnalyzeMovie(page, tool), IsEmpty()) << tool;
  }
  // A movie whose content was not downloaded is not converted.
  AnalyzedPage page("movie.swf");
  page.options.DefaultOutputPath = work.path().string();
  page.options.ExternalFlashTool = (kFixtures / "swf2html").string();
  page.Analyzer().AnalyzeFlash();
  EXPECT_THAT(page.found, IsEmpty());
  EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

TEST(AnalysisFlash, ProgramsRunWithoutAShell) {
  test::TempDir dir;
  // Arguments reach the program unchanged, shell characters included.
  const std::string target = (dir.path() / "a b; $(touch x)").string();
  // Exit code 0 and a file under exactly this name show that the argument was neither split at the
  // blank nor run as a command.
  EXPECT_EQ(RunProgramAndWait("/bin/cp", {"/etc/hostname", target}, dir.path().string()), 0);
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x"));
  // The program's own exit code is returned unchanged, and a program that cannot be started gives
  // -1.
  EXPECT_EQ(RunProgramAndWait("/bin/false", {}, ""), 1);
  EXPECT_EQ(RunProgramAndWait((dir.path() / "no-such-program").string(), {}, ""), -1);
}

}  // namespace
}  // namespace velmora
