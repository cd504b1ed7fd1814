// The scan log's file name and entry layout.

#include "project/scan_log.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "crawler/workers/work_items.h"
#include "sitedata/uri_info.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// Builds a time_t from local calendar fields through mktime. tm_isdst -1 lets the library decide
// daylight saving, so the expected local texts hold in any time zone.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

// The name is the start time as "YYYY-MM-DD HHMMSS", an underscore, then the root with ':', '/',
// '?', '"', '|', '*', '<' and '>' removed. '.' and '=' stay. An empty root leaves only the
// underscore before ".log".
TEST(ScanLog, FileNameDropsForbiddenCharacters) {
  const std::time_t start = LocalTime(2026, 3, 4, 5, 6, 7);
  EXPECT_EQ(ScanLogFileName(start, "http://shop.test:8080/a?b=\"c\"|*<>"),
            "2026-03-04 050607_httpshop.test8080ab=c.log");
  EXPECT_EQ(ScanLogFileName(start, ""), "2026-03-04 050607_.log");
}

TEST(ScanLog, EntryLayout) {
  const std::time_t now = LocalTime(2026, 3, 4, 5, 6, 7);
  // An entry opens with a CRLF, then the time and the code area, each line ending in CRLF. Without
  // a target and an item, no address lines follow.
  EXPECT_EQ(ScanLogEntry(now, nullptr, nullptr, "StartFetch:Begin"),
            "\r\n2026-03-04 05:06:07\r\nCodeArea: StartFetch:Begin\r\n");

  TkxUriInfo referrer;
  referrer.SetAddress("http://shop.test/", 1);
  TkxUriInfo target;
  target.SetAddress("http://shop.test/a.html", 1);
  TkxUriInitLinkItem item;
  item.Fill("a.html", false, TkxRelationKind::Link, &referrer);
  // With both given, the referrer's address, the link text and the target's address follow, in
  // that order.
  EXPECT_EQ(ScanLogEntry(now, &target, &item, "InitLink"),
            "\r\n2026-03-04 05:06:07\r\nCodeArea: InitLink\r\nReferencedFromUri: http://shop.test/\r\n"
            "LinkToCheck: a.html\r\nUriPath: http://shop.test/a.html\r\n");
}

TEST(ScanLog, FileIsTruncatedAndAppended) {
  test::TempDir dir;
  const std::string path = dir.Write("scan.log", "old content").string();
  TScanLogFile log;
  // Create truncates the existing file, so its old content is gone.
  ASSERT_TRUE(log.Create(path));
  ASSERT_TRUE(log.Append(nullptr, nullptr, "one"));
  ASSERT_TRUE(log.Append(nullptr, nullptr, "two"));
  // Written through at once: readable before the log is closed.
  const std::string text = dir.Read("scan.log");
  EXPECT_EQ(text.find("old content"), std::string::npos);
  EXPECT_LT(text.find("CodeArea: one"), text.find("CodeArea: two"));
  log.Close();
  // Append fails once the log is closed, and Create fails where the folder does not exist.
  EXPECT_FALSE(log.Append(nullptr, nullptr, "after close"));
  EXPECT_FALSE(log.Create((dir.path() / "no-such-folder" / "x.log").string()));
}

}  // namespace
}  // namespace velmora
