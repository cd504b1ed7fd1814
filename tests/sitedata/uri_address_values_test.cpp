/*
 * Checks value helpers from uri_address.h. They decode a Content-Type value into two one-byte
 * codes, find a date in an address path, order path lists so children precede parents, add slash
 * variants to path lists, and convert numbers to and from text through TkxUriCommons. Most tests
 * are tables; the parent ordering also gets a randomized property check with a fixed seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "sitedata/uri_address.h"

namespace velmora {
namespace {

using namespace std::chrono;

// Packs an expected ContentTypeDecode result, with kind in bits 0–7 and charset in bits 8–15. For
// example, Codes(5, 2) is 5 | 2 << 8 = 517. The cast is needed because the shift yields an int.
constexpr uint16_t Codes(uint8_t kind, uint8_t charset) {
  return static_cast<uint16_t>(kind | charset << 8);
}

// The media type is matched without regard to case or surrounding spaces, and a quoted charset
// value is accepted. An empty charset value gives charset 0. An empty header gives kind 0, while
// application/octet-stream gives kind 1.
TEST(ContentTypeDecode, KindInLowByteCharsetInHighByte) {
  const std::vector<std::pair<std::string, uint16_t>> cases = {
      {"text/html; charset=UTF-8", Codes(5, 2)},
      {"TEXT/HTML", Codes(5, 0)},
      {"text/html;charset=windows-1252", Codes(5, 21)},
      {"text/plain; format=flowed; charset=utf-8", Codes(2, 2)},
      {"  image/png ; charset=\"ISO-8859-1\" ", Codes(26, 8)},  // quoted and padded values
      {"application/octet-stream", Codes(1, 0)},
      {"charset=utf-8", Codes(1, 2)},  // without ";" the charset is searched from the start
      {"text/css; charset=", Codes(3, 0)},
      {"", Codes(0, 0)},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(ContentTypeDecode(value), expected) << value;
}

// The run taken is the first stretch of digits with separators, such as slashes, a double slash or
// dashes, that holds more than six digits. It must split into year, month and day fields forming a
// real calendar day within the accepted year range; otherwise a default year_month_day comes back.
// A later run is never tried, as the "/id/123/..." row shows: "123" joins the run, which then
// fails.
TEST(UriFindDate, FirstRunOfMoreThanSixDigits) {
  const std::vector<std::pair<std::string, year_month_day>> cases = {
      {"/news/2010/05/12/story.html", 2010y / May / 12},
      {"/x/2010-05-07.html", 2010y / May / 7},
      {"/2010//05/12", 2010y / May / 12},
      {"/2012/02/29/", 2012y / February / 29},
      {"/p/12345/x/2011/01/02/", 2011y / January / 2},  // a short run is passed over
      {"/a/20100512/", year_month_day{}},               // one field, not three
      {"/x/2010-5-7.html", year_month_day{}},           // six digits are not enough
      {"/2010/02/30/", year_month_day{}},
      {"/2100/01/01/", year_month_day{}},
      {"/2010/13/01/", year_month_day{}},
      {"/id/123/2010/12/31", year_month_day{}},  // the first long run decides
      {"/no/digits/", year_month_day{}},
  };
  for (const auto& [address, expected] : cases) EXPECT_EQ(UriFindDate(address), expected) << address;
}

// Only a true child moves ahead of its parent; "/c" keeps its place after "/a". The parent test
// ignores case and also treats a backslash as a separator.
TEST(PathLists, SortChildrenFirst) {
  std::vector<std::string> paths = {"/a", "/a/b", "/c", "/a/b/c"};
  PathListSortChildrenFirst(paths);
  EXPECT_EQ(paths, (std::vector<std::string>{"/a/b/c", "/a/b", "/a", "/c"}));

  paths = {"/Dir", "/dir/x"};  // the common part is found without regard to case
  PathListSortChildrenFirst(paths);
  EXPECT_EQ(paths, (std::vector<std::string>{"/dir/x", "/Dir"}));

  paths = {"c:\\a", "c:\\a\\b"};
  PathListSortChildrenFirst(paths);
  EXPECT_EQ(paths, (std::vector<std::string>{"c:\\a\\b", "c:\\a"}));
}

// Property check over 20 shuffles. The output must be a permutation of the input, and no path may
// be followed later by one that begins with it plus "/". "/ab" and "/ab/c" show that a shared
// prefix without a separator is not a parent.
TEST(PathLists, SortedListNeverHasAParentBeforeItsChild) {
  std::vector<std::string> paths = {"/a",    "/a/b", "/a/b/c", "/b",   "/b/a", "/ab",
                                    "/ab/c", "/c/d", "/c",     "/c/e", "/a/c", "/b/a/z"};
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(paths.begin(), paths.end(), random);
    std::vector<std::string> sorted = paths;
    PathListSortChildrenFirst(sorted);
    ASSERT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), paths.begin()));
    for (std::size_t i = 0; i < sorted.size(); ++i)
      for (std::size_t j = i + 1; j < sorted.size(); ++j)
        EXPECT_FALSE(sorted[j].starts_with(sorted[i] + "/")) << sorted[i] << " before " << sorted[j];
  }
}

// Each path without the given trailing separator gets a copy with it, inserted just before the
// path. No copy is added when the path already ends in the separator, when it is empty, or when
// its variant is already in the list: "a/" and "a" stay two entries.
TEST(PathLists, AddSlashVariants) {
  std::vector<std::string> paths = {"a", "b/", "c"};
  PathListAddSlashVariants(paths, '/');
  EXPECT_EQ(paths, (std::vector<std::string>{"a/", "a", "b/", "c/", "c"}));

  paths = {"a/", "a", "", "x"};
  PathListAddSlashVariants(paths, '/');
  EXPECT_EQ(paths, (std::vector<std::string>{"a/", "a", "", "x/", "x"}));

  paths = {"d"};
  PathListAddSlashVariants(paths, '\\');
  EXPECT_EQ(paths, (std::vector<std::string>{"d\\", "d"}));
}

// FloatToXmlText writes fixed notation with at most six decimals and drops trailing zeros and the
// point. Values that round to zero print as "0" without a sign. The float overload prints 0.1f as
// "0.1", so it rounds at float precision.
TEST(TkxUriCommons, FixedNotation) {
  const std::vector<std::pair<double, std::string>> doubles = {
      {0.5, "0.5"},
      {3.0, "3"},
      {-2.5, "-2.5"},
      {1234567.125, "1234567.125"},
      {0.1234567, "0.123457"},
      {1e-7, "0"},
      {-1e-7, "0"},
      {1e20, "100000000000000000000"},
      {0.0, "0"},
  };
  for (const auto& [value, text] : doubles) EXPECT_EQ(TkxUriCommons::FloatToXmlText(value), text);
  EXPECT_EQ(TkxUriCommons::FloatToXmlText(0.1f), "0.1");
  EXPECT_EQ(TkxUriCommons::FloatToXmlText(2.0f), "2");

  // XmlTextToFloat accepts surrounding spaces, a leading sign, an exponent and a missing leading
  // digit. It returns the given default for any text that is not a number in full, such as a comma
  // decimal, trailing letters, a doubled sign or inner spaces.
  const std::vector<std::pair<std::string, double>> parsed = {
      {"0.5", 0.5},  {" 3 ", 3.0}, {"-2.25", -2.25}, {"+2", 2.0},    {"1.5e2", 150.0}, {".5", 0.5},
      {"abc", -1.0}, {"", -1.0},   {"1,5", -1.0},    {"1.5x", -1.0}, {"+-1", -1.0},    {"1 000", -1.0},
  };
  for (const auto& [text, value] : parsed) EXPECT_EQ(TkxUriCommons::XmlTextToFloat(text, -1.0), value) << text;
  EXPECT_EQ(TkxUriCommons::XmlTextToFloat("0.25", -1.0f), 0.25f);
  EXPECT_EQ(TkxUriCommons::XmlTextToFloat("x", -1.0f), -1.0f);

  // Round trip: six decimals bound the error by half a unit in the sixth place, which is the 5e-7
  // tolerance used here.
  for (double value : {0.1, 123.456789, -7.000001, 65535.0})
    EXPECT_NEAR(TkxUriCommons::XmlTextToFloat(TkxUriCommons::FloatToXmlText(value), -1.0), value, 5e-7);
}

}  // namespace
}  // namespace velmora
