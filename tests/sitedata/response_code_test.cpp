/*
 * Checks the table that maps response codes to one-byte indexes and back, together with their
 * texts, descriptions, captions and the redirect and no-response sets. Indexes below
 * kResponseIndexTooLarge hold codes in rising order, from -11 at index 0 to 505 at index 52. Later
 * entries count down from -12. A code missing from the table maps to index 9, which holds -2
 * ("rcUnknownResult"). An index byte is reduced to its low seven bits, and slots past the table
 * read as -2.
 */
#include "sitedata/response_code.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(ResponseCode, TableIsOrderedAndConvertsBothWays) {
  int previous = INT_MIN;
  for (uint8_t index = 0; index < kResponseCodeCount; ++index) {
    const int code = ResponseIndexToCode(index);
    // The codes from -12 down came after the table was fixed and count down at its end.
    if (index < kResponseIndexTooLarge) {
      EXPECT_LT(previous, code) << "index " << int{index};
    } else {
      // Index 53 gives -12, index 54 gives -12 - 1 = -13, and index 60 gives -19.
      EXPECT_EQ(code, -12 - (index - kResponseIndexTooLarge)) << "index " << int{index};
    }
    EXPECT_EQ(ResponseCodeToIndex(code), index) << code;
    // The text of an index is simply the decimal form of its code.
    EXPECT_EQ(ResponseIndexToText(index), std::to_string(code));
    previous = code;
  }
  EXPECT_EQ(ResponseIndexToCode(0), -11);
  EXPECT_EQ(ResponseIndexToCode(11), 0);
  EXPECT_EQ(ResponseIndexToCode(33), 404);
  EXPECT_EQ(ResponseIndexToCode(52), 505);
  EXPECT_EQ(ResponseIndexToCode(53), -12);
  EXPECT_EQ(ResponseCodeCaption(-12), "rcResponseTooLarge -12");
  EXPECT_EQ(ResponseIndexToCode(54), -13);
  EXPECT_EQ(ResponseIndexToCode(60), -19);
  EXPECT_EQ(ResponseCodeCaption(-14), "rcTlsHostMismatch -14");
  EXPECT_EQ(ResponseCodeCaption(-17), "rcTlsHandshakeTimeout -17");
}

TEST(ResponseCode, CodesOutsideTheTableAreUnknown) {
  // Codes falling in gaps of the table (1, 50, 99, 418), just past either end (506, -20) or at the
  // int limits all map to 9, the same index as -2 itself.
  const std::vector<std::pair<int, uint8_t>> cases = {
      {418, 9},  {0, 11},   {100, 12}, {50, 9},  {1, 9},    {99, 9},  {-2, 9},      {-11, 0},
      {-12, 53}, {-13, 54}, {-19, 60}, {-20, 9}, {505, 52}, {506, 9}, {INT_MAX, 9}, {INT_MIN, 9},
  };
  for (const auto& [code, index] : cases) EXPECT_EQ(ResponseCodeToIndex(code), index) << code;
}

TEST(ResponseCode, IndexesUseTheirLowSevenBits) {
  // 138 keeps its low seven bits, 10, which is the index of -1.
  EXPECT_EQ(ResponseIndexToCode(10 + 128), -1);
  EXPECT_EQ(ResponseIndexToCode(128), -11);
  EXPECT_EQ(ResponseIndexToCode(9), -2);
  EXPECT_EQ(ResponseIndexToCode(53 + 128), -12);
  EXPECT_EQ(ResponseIndexToCode(60 + 128), -19);
  // 61 through 127 lie past the table's last entry, so they read as -2.
  EXPECT_EQ(ResponseIndexToCode(61), -2);
  EXPECT_EQ(ResponseIndexToCode(127), -2);
  EXPECT_EQ(ResponseIndexToCode(255), -2);
  EXPECT_EQ(ResponseIndexToText(33), "404");
  EXPECT_EQ(ResponseIndexToText(10), "-1");
  EXPECT_EQ(ResponseIndexToText(61), "-2");
}

TEST(ResponseCode, DescriptionsAndCaptions) {
  // An unknown code's description is the name "rcUnknownResult". A caption is the description, a
  // space, and the code.
  EXPECT_EQ(ResponseCodeDescription(404), "Not Found");
  EXPECT_EQ(ResponseCodeDescription(302), "Moved Temporarily (Found)");
  EXPECT_EQ(ResponseCodeDescription(418), "rcUnknownResult");
  EXPECT_EQ(ResponseIndexDescription(14), "OK");
  // Index 200 becomes 72 after masking, which is past the table, so it is unknown.
  EXPECT_EQ(ResponseIndexDescription(200), "rcUnknownResult");
  EXPECT_EQ(ResponseCodeCaption(404), "Not Found 404");
  EXPECT_EQ(ResponseCodeCaption(-1), "rcNoRequest -1");
  EXPECT_EQ(ResponseIndexCaption(ResponseCodeToIndex(418)), "rcUnknownResult -2");
  EXPECT_EQ(ResponseIndexCaption(kResponseIndexNoRequest), "rcNoRequest -1");
  EXPECT_EQ(ResponseIndexCaption(52), "HTTP Version Not Supported 505");
}

TEST(ResponseCode, NamedSetsOverEveryIndexByte) {
  const std::set<int> redirects = {-11, -9, -8, 301, 302, 303, 307};
  const std::set<int> no_response = {-19, -18, -17, -16, -15, -14, -13, -10, -7, -6, -5, -4, -3, -1, 0};
  // All 256 bytes are tried, including those with the high bit set, so the set tests follow the
  // same masking as ResponseIndexToCode.
  for (int index = 0; index < 256; ++index) {
    const auto byte = static_cast<uint8_t>(index);
    const int code = ResponseIndexToCode(byte);
    EXPECT_EQ(ResponseIndexIsRedirect(byte), redirects.contains(code)) << index;
    EXPECT_EQ(ResponseIndexIsNoResponse(byte), no_response.contains(code)) << index;
  }
  // kResponseIndexVirtual counts as no response but not as a redirect.
  EXPECT_TRUE(ResponseIndexIsNoResponse(kResponseIndexVirtual));
  EXPECT_FALSE(ResponseIndexIsRedirect(kResponseIndexVirtual));
}

}  // namespace
}  // namespace velmora
