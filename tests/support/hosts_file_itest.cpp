#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "tests/support/hosts_file.h"

namespace velmora::test {
namespace {

int LinesNaming(const std::string& name) {
  std::ifstream in("/etc/hosts");
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(" " + name + " ") != std::string::npos;
  return count;
}

// Two tests may map the same name at once: each removes only the lines it added. (Other
// tests change the file meanwhile, so only the names of this test are counted.)
TEST(HostsFileEntries, EachRemovesOnlyItsOwnLines) {
  if (!HostsFileEntries::Writable()) GTEST_SKIP() << "/etc/hosts is not writable for this user (CI runs as root)";
  auto first = std::make_unique<HostsFileEntries>(std::vector<std::pair<std::string, std::string>>{
      {"127.0.0.2", "a.hosts-test.test"}, {"127.0.0.3", "b.hosts-test.test"}});
  auto second = std::make_unique<HostsFileEntries>(
      std::vector<std::pair<std::string, std::string>>{{"127.0.0.2", "a.hosts-test.test"}});
  EXPECT_EQ(LinesNaming("a.hosts-test.test"), 2);
  EXPECT_EQ(LinesNaming("b.hosts-test.test"), 1);
  first.reset();
  EXPECT_EQ(LinesNaming("a.hosts-test.test"), 1);
  EXPECT_EQ(LinesNaming("b.hosts-test.test"), 0);
  second.reset();
  EXPECT_EQ(LinesNaming("a.hosts-test.test"), 0);
}

}  // namespace
}  // namespace velmora::test
