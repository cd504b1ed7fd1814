/*
 * Checks that TkxLogging keeps entries whole when four threads each log 100 tagged messages into
 * one file at once: the file is split at blank lines and every block must be one complete six-line
 * entry whose ID and Message tags match and appear only once.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "project/program_log.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// Entries from several threads land whole, one after the other, none lost.
TEST(ProgramLogMtTest, ConcurrentEntriesStayWhole) {
  test::TempDir dir;
  TkxLogging log;
  log.SetLogFile((dir.path() / "program.log").string());
  constexpr int kThreads = 4;
  constexpr int kEntries = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread captures its own t, so every tag "t-i" is unique; all threads share log by
    // reference, which stays valid because they are joined before the file is read.
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kEntries; ++i) {
        std::string tag = std::to_string(t) + "-" + std::to_string(i);
        log.Log(nullptr, nullptr, "m" + tag, "i" + tag);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::istringstream in(dir.Read("program.log"));
  std::vector<std::string> block;
  std::set<std::string> seen;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) {
      block.push_back(line);
      continue;
    }
    // An entry is six lines closed by a blank line, so two entries written into each other would
    // break this count or the tag pairing below.
    ASSERT_EQ(block.size(), 6u);
    EXPECT_EQ(block[0], "--Message--");
    // substr(5) drops the four characters of "ID: " plus the "i" prefix: "ID: i3-17" gives "3-17".
    std::string tag = block[4].substr(5);  // "ID: i<tag>"
    EXPECT_EQ(block[5], "Message: m" + tag);
    EXPECT_TRUE(seen.insert(tag).second) << tag;
    block.clear();
  }
  // A leftover block means the last entry lost its closing blank line.
  EXPECT_TRUE(block.empty());
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEntries));
}

}  // namespace
}  // namespace velmora
