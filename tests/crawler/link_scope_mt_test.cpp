/*
 * Checks that one TkxLinkScope, shared by four threads that clean links and run its robots, output
 * and analysis checks at the same time, gives each link the verdict first computed on a single
 * thread. A verdict is those three checks as 0/1 digits followed by the cleaned key, and every
 * difference is counted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "crawler/scope/link_scope.h"
#include "crawler/scope/scope_filters.h"
#include "tests/crawler/scope_test_options.h"

namespace velmora {
namespace {

// Workers clean links and run every check at the same time, as they do during a scan;
// the shared expressions must give each thread its own answer.
TEST(LinkScopeMtTest, ConcurrentCleaningAndChecksAgreeWithSingleThread) {
  auto options = test::WebScopeOptions();
  options.CutoutLinksPageRelativePartInternal = true;
  options.IgnorePathsRegex = {"\\.bak$", "^tmp/"};
  options.ListPathFiltersRegex = {"private"};
  options.RobotsDisallowPatterns = {".*?\\.pdf"};
  TkxLinkScope scope;
  scope.SetOptions(options);

  std::vector<std::string> links;
  for (int i = 0; i < 200; ++i) {
    links.push_back("dir" + std::to_string(i % 7) + "/page" + std::to_string(i) +
                    (i % 3 == 0   ? ".bak"
                     : i % 3 == 1 ? ".pdf"
                                  : "-private.htm") +
                    "#x");
    links.push_back("tmp/file" + std::to_string(i) + ".htm");
  }
  auto verdict = [&scope](const std::string& link) {
    TkxCleanLinkData data;
    data.Base = "http://example.com/index.htm";
    data.Address = link;
    scope.CleanLink(data);
    return std::to_string(scope.IsRobotsBlocked(data)) + std::to_string(scope.IsOutputExcluded(data)) +
           std::to_string(scope.IsAnalysisExcluded(data)) + data.Key;
  };
  std::vector<std::string> expected;
  for (const auto& link : links) expected.push_back(verdict(link));

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        // Thread t starts at index t and steps by 1 + t, so thread 0 checks every link and the
        // other threads overlap it on sparser strides.
        for (std::size_t i = t; i < links.size(); i += 1 + t) {
          if (verdict(links[i]) != expected[i]) ++mismatches;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  // Links go in pairs, so an even index 2k is the dir link of i = k: i = 0 ends in ".bak" and is
  // only analysis excluded, i = 1 ends in ".pdf" and is only robots blocked, i = 2 holds "private"
  // and is only output excluded; none of the keys keeps the "#x".
  EXPECT_EQ(expected[0], "001dir0/page0.bak");
  // The odd index 1 is the tmp link of i = 0, excluded from analysis by "^tmp/".
  EXPECT_EQ(expected[1], "001tmp/file0.htm");
  EXPECT_EQ(expected[2], "100dir1/page1.pdf");
  EXPECT_EQ(expected[4], "010dir2/page2-private.htm");
}

}  // namespace
}  // namespace velmora
