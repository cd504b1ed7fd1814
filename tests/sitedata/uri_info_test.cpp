/*
 * Checks TkxUriInfo, the per-address record: its packed size, its defaults, IDs drawn from a
 * shared counter, and the split of the stored address into root and relative part. It also covers
 * text fields and the optional Extension whose relation lists are created only on request, plus
 * the saturating counter helpers.
 */
#include "sitedata/uri_info.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

namespace velmora {
namespace {

// The record's layout is what makes a million of them affordable: packed, no gaps.
static_assert(sizeof(TkxUriInfo) == 115);

// A default record has no ID, no Extension and empty texts. The response, download and size fields
// start at -1 rather than 0.
TEST(UriInfo, DefaultsOfANewRecord) {
  TkxUriInfo record;
  EXPECT_EQ(record.ID, 0u);
  EXPECT_EQ(record.ResponseCode, 10);  // rcNoRequest
  EXPECT_EQ(record.ResponseTime, -1);
  EXPECT_EQ(record.DownloadTime, -1);
  EXPECT_EQ(record.SizeExpected, -1);
  EXPECT_TRUE(record.Extension == nullptr);
  EXPECT_TRUE(record.GetFullAddress().empty());
  EXPECT_TRUE(record.GetTitle().empty());
}

// The counter is incremented before use, so starting from 41 the records take 42 and 43 and the
// counter ends at the last ID given out. The bool asks for an Extension.
TEST(UriInfo, CounterGivesConsecutiveIdsAndExtensionOnRequest) {
  uint32_t counter = 41;
  TkxUriInfo a(&counter, true);
  TkxUriInfo b(&counter, false);
  EXPECT_EQ(a.ID, 42u);
  EXPECT_EQ(b.ID, 43u);
  EXPECT_EQ(counter, 43u);
  ASSERT_TRUE(a.Extension != nullptr);
  EXPECT_EQ(a.Extension->LinksTo, nullptr);  // lists come on first use
  EXPECT_TRUE(b.Extension == nullptr);
}

TEST(UriInfo, SetPathSplitsRootAndRelativePart) {
  struct Case {
    const char* root;
    const char* relative;
    const char* address;
    int16_t start;
    const char* path_root;
    const char* path_relative;
  };
  const Case cases[] = {
      {"http://host/", "a/b.html", "http://host/a/b.html", 13, "http://host/", "a/b.html"},
      {"http://host/", "", "http://host/", 0, "http://host/", ""},
      {"", "x.html", "x.html", 1, "", "x.html"},
      {"", "", "", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root) + "|" + c.relative);
    TkxUriInfo record;
    record.SetPath(c.root, c.relative);
    EXPECT_EQ(record.GetFullAddress(), c.address);
    EXPECT_EQ(record.RelativeStart, c.start);
    EXPECT_EQ(record.GetPathRoot(), c.path_root);
    EXPECT_EQ(record.GetPathRelative(), c.path_relative);
  }
}

// A new text replaces the old one and keeps its given length, even across an embedded zero. A zero
// byte still follows the text. Setting an empty text leaves no buffer, so data() is null.
TEST(UriInfo, TextsAreReplacedAndEmptyTextsTakeNoBuffer) {
  TkxUriInfo record(nullptr, true);
  record.SetTitle("Lamps");
  record.SetTitle("Lamps & shades");
  record.SetDescription(std::string_view("a\0b", 3));  // embedded zero keeps its length
  record.Extension->SetHeadersText("HTTP/1.1 200 OK\r\n");
  EXPECT_EQ(record.GetTitle(), "Lamps & shades");
  EXPECT_EQ(record.GetDescription().size(), 3u);
  EXPECT_EQ(record.Extension->GetHeadersText(), "HTTP/1.1 200 OK\r\n");
  EXPECT_EQ(record.GetTitle().data()[record.GetTitle().size()], '\0');
  record.SetTitle("");
  EXPECT_EQ(record.GetTitle().data(), nullptr);
}

// A root of 32767 characters would put the relative start at 32768, which int16_t cannot hold, so
// SetPath throws std::length_error.
TEST(UriInfo, RootTooLongForTheRelativeStartIsRefused) {
  TkxUriInfo record;
  const std::string root(std::numeric_limits<int16_t>::max(), 'r');
  EXPECT_THROW(record.SetPath(root, "x"), std::length_error);
}

// The 16-bit helper clamps at 65535 even when the increment alone exceeds the range; the 32-bit
// helper clamps at 0xFFFFFFFF.
TEST(UriInfo, SixteenBitCountersSaturate) {
  EXPECT_EQ(SaturatingAdd16(65534, 1), 65535);
  EXPECT_EQ(SaturatingAdd16(65535, 1), 65535);
  EXPECT_EQ(SaturatingAdd16(10, 100000), 65535);
  EXPECT_EQ(SaturatingAdd32(0xFFFFFFFEu, 5), 0xFFFFFFFFu);
}

// Without an Extension, EnsureRelationList throws std::logic_error. With one, it creates only the
// requested list, and a repeated call keeps the same list object.
TEST(UriInfo, EnsureRelationListNeedsTheExtension) {
  TkxUriInfo bare;
  EXPECT_THROW(bare.EnsureRelationList(UriRelationKind::LinksTo), std::logic_error);
  TkxUriInfo record(nullptr, true);
  record.EnsureRelationList(UriRelationKind::RedirectedFrom);
  record.EnsureRelationList(UriRelationKind::Summary);
  auto* first = record.Extension->RedirectedFrom.get();
  record.EnsureRelationList(UriRelationKind::RedirectedFrom);
  EXPECT_EQ(record.Extension->RedirectedFrom.get(), first);
  EXPECT_NE(record.Extension->Summary, nullptr);
  EXPECT_EQ(record.Extension->LinkedFrom, nullptr);
}

}  // namespace
}  // namespace velmora
