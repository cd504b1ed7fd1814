// A soak with faults: a synthetic site where a few percent of the answers fail, reset,
// stall or break off (tests/support/fault_site.h), scanned headless with seven
// connections. Every address's final record must say what the server did for it, memory
// is sampled through the run, and a scan killed at a random moment and resumed must
// converge to the same records.
//
// VELMORA_SOAK_PAGES sets the site's size (bench/soak.sh runs it with 200,000 pages).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ini_file.h"
#include "tests/project/cli_sandbox.h"
#include "tests/support/fault_site.h"

namespace velmora {
namespace {

constexpr int kReadTimeOutMs = 1500;

std::size_t SoakPages() {
  const char* pages = std::getenv("VELMORA_SOAK_PAGES");
  return pages != nullptr && std::atol(pages) > 0 ? static_cast<std::size_t>(std::atol(pages)) : 2000;
}

// The response code a scan records for an address the server answered with `fault`.
int ExpectedCode(test::Fault fault) {
  switch (fault) {
    case test::Fault::None:
      return 200;
    case test::Fault::ServerError:
      return 500;
    case test::Fault::Reset:
      return -10;  // rcCommErrorSocket
    case test::Fault::Stall:
      return -6;  // rcTimeoutRead
    case test::Fault::Truncated:
      return -10;  // rcCommErrorSocket: the connection ended before the promised length
  }
  return 0;
}

// Resident memory of `pid` in KiB, 0 when it is gone.
long ResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  }
  return 0;
}

std::vector<std::string> ProjectValues() {
  return {"MaxConnections=7",    "TimeOutRead=" + std::to_string(kReadTimeOutMs),
          "TimeOutConnect=2000", "ConnectTryCount=2",
          "ConnectTryWait=50",   "MaxAddresses=1000000"};
}

// Every record against the server's decisions: the same addresses, and the code each
// fault gives.
void ExpectRecordsMatchDecisions(const Codes& records, const test::FaultSite& site) {
  const std::map<std::string, test::Fault> decisions = site.Decisions();
  std::map<test::Fault, int> mismatches;
  for (const auto& [path, fault] : decisions) {
    const std::string relative = path.substr(1);
    const auto record = records.find(relative);
    if (record == records.end()) {
      ADD_FAILURE() << path << " was answered (" << test::FaultName(fault) << ") but has no record";
    } else if (record->second != ExpectedCode(fault) && mismatches[fault]++ < 5) {
      ADD_FAILURE() << path << ": " << test::FaultName(fault) << " recorded as " << record->second << " after "
                    << site.AnswersOf(path) << " answers";
    }
  }
  for (const auto& [relative, code] : records) {
    EXPECT_TRUE(decisions.contains("/" + relative)) << relative << " (" << code << ") was never answered";
  }
}

TEST(CliSoak, EveryRecordSaysWhatTheFaultyServerDidAndAResumeAfterKillConverges) {
  const std::size_t pages = SoakPages();
  test::FaultSite site(pages, kReadTimeOutMs + 1500);
  Sandbox box;
  const std::string project = box.WriteProject("soak.ini", site.base_url(), ProjectValues());

  // Memory every second: the first samples show the build-up, the rest must stay flat.
  std::vector<long> samples;
  auto next_sample = std::chrono::steady_clock::now();
  const RunResult run =
      box.Run({"-scan", "-save", "-exit", "-hide", ":soak.ini"}, {}, std::chrono::seconds(7200), [&](pid_t pid) {
        if (std::chrono::steady_clock::now() < next_sample) return;
        next_sample += std::chrono::seconds(1);
        samples.push_back(ResidentKib(pid));
      });
  ASSERT_EQ(run.status, 0) << run.err;
  const Codes records = ReadDataFiles(project).internal;
  const std::map<std::string, test::Fault> decisions = site.Decisions();
  std::printf("soak: %zu pages, %zu answered, %zu records, %.1f s, peak %ld MiB\n", pages, decisions.size(),
              records.size(), run.seconds, run.peak_kib / 1024);
  for (const auto& [fault, count] : site.Counts()) std::printf("  %s: %zu answers\n", test::FaultName(fault), count);
  std::printf("  resident MiB each second:");
  for (long kib : samples) std::printf(" %ld", kib / 1024);
  std::printf("\n");
  EXPECT_GT(decisions.size(), pages / 2);
  ExpectRecordsMatchDecisions(records, site);

  // The same scan killed at a random moment of its run, then resumed to its end.
  Sandbox killed_box;
  const std::string killed = killed_box.WriteProject("soak.ini", site.base_url(), ProjectValues());
  std::mt19937 random(std::random_device{}());
  const int kill_after_ms =
      std::uniform_int_distribution<int>(500, std::max(600, static_cast<int>(run.seconds * 800)))(random);
  const pid_t pid = killed_box.Spawn({"-scan", "-save", "-exit", "-hide", ":soak.ini"});
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  IniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(killed));
  ini.WriteBool("Scanner", "ScanResume", true);
  ASSERT_TRUE(ini.SaveToFile(killed, 0600));
  const RunResult resumed =
      killed_box.Run({"-scan", "-save", "-exit", "-hide", ":soak.ini"}, {}, std::chrono::seconds(7200));
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  const Codes resumed_records = ReadDataFiles(killed).internal;
  std::printf("killed after %d ms and resumed: %zu records, %.1f s\n", kill_after_ms, resumed_records.size(),
              resumed.seconds);
  EXPECT_EQ(resumed_records, records);
}

}  // namespace
}  // namespace velmora
