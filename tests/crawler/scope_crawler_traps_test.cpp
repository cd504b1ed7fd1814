#include <gtest/gtest.h>

#include "crawler/scope/crawler_traps.h"

namespace velmora {
namespace {

TEST(CrawlerTraps, Cases) {
  struct Case {
    const char* referrer;
    const char* address;
    const char* relative;
    bool trap;
  };
  const Case cases[] = {
      // The page's whole address repeated with a second query.
      {"http://h/list.php?p=1", "http://h/list.php?p=1?p=2", "list.php?p=1?p=2", true},
      {"http://h/list.php?p=1", "http://h/list.php?p=1&x=%3Fy", "list.php?p=1&x=%3Fy", true},
      {"http://h/list.php?p=1", "http://h/list.php?p=1&x=2", "list.php?p=1&x=2", false},
      {"http://h/list.php", "http://h/list.php?a?b", "list.php?a?b", false},  // referrer without query
      // Directory segments three times in a row; twice is kept; the file name does not count.
      {"", "http://h/a/b/b/b/x.html", "a/b/b/b/x.html", true},
      {"", "http://h/a/b/b/x.html", "a/b/b/x.html", false},
      {"", "http://h/a/b/b/b", "a/b/b/b", false},
      {"", "http://h/b/x/b/x/b/", "b/x/b/x/b/", false},
      // The same query part twice.
      {"", "http://h/s.php?a=1&b=2&a=1", "s.php?a=1&b=2&a=1", true},
      {"", "http://h/s.php?a=1&a=2", "s.php?a=1&a=2", false},
      {"", "http://h/s.php?a=1", "s.php?a=1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCrawlerTrap(c.referrer, c.address, c.relative), c.trap) << c.address;
  }
}

}  // namespace
}  // namespace velmora
