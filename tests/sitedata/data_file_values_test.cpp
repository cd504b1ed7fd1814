/*
 * Checks the text conversions used for data files: booleans, clamped integers, date-times in both
 * directions, XML escaping and its decoder, and the long and short element names. Each test
 * compares fixed inputs with expected outputs. Dates are serial day numbers counted from
 * 1899-12-30, and the fraction is the time of day.
 */
#include "sitedata/data_file_values.h"

#include <gtest/gtest.h>

#include <string>

#include "sitedata/data_file_names.h"

namespace velmora {
namespace {

TEST(DataFileValuesTest, Booleans) {
  // In these cases, positive numbers and words starting with T or Y read as true. Zero, negative
  // numbers, empty or blank text and other words read as false.
  const std::pair<const char*, bool> cases[] = {
      {"T", true},  {" t ", true}, {"Yes", true}, {"1", true},   {"12", true}, {"F", false},       {"no", false},
      {"0", false}, {"", false},   {"  ", false}, {"-3", false}, {"x", false}, {"nonsense", false}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(XmlTextToBool(text), expected) << text;
}

TEST(DataFileValuesTest, Dates) {
  // Day 46000 plus half a day is noon on that day.
  const double noon = 46000.5;
  EXPECT_EQ(DateTimeToXmlText(noon), "2025-12-09 12:00:00");
  EXPECT_EQ(DateTimeToXmlText(0), "1899-12-30 00:00:00");
  // 86399.9996 seconds is under a millisecond short of midnight, so rounding to whole seconds
  // gives 00:00:00 of the next day.
  EXPECT_EQ(DateTimeToXmlText(46000 + 86399.9996 / 86400), "2025-12-10 00:00:00");  // rounds to the next day
  // February 30, hour 25, words and empty text all read as 0, which is also the value of the epoch
  // itself. A time zone offset is ignored. For a negative value the fraction still counts forward
  // within its day, so -1.25 is 1899-12-29 06:00, not 18:00 the day before.
  const std::pair<const char*, double> cases[] = {{"2025-12-09 12:00:00", noon},
                                                  {"2025-12-09T12:00:00", noon},
                                                  {"2025-12-09 12:00:00+02:00", noon},
                                                  {"2025-12-09", 46000},
                                                  {"1899-12-30 00:00:00", 0},
                                                  {"2025-02-30 00:00:00", 0},
                                                  {"yesterday", 0},
                                                  {"", 0},
                                                  {"2025-12-09 25:00:00", 0},
                                                  {"1899-12-29 06:00:00", -1.25}};
  for (const auto& [text, expected] : cases) EXPECT_DOUBLE_EQ(XmlTextToDateTime(text), expected) << text;
  EXPECT_DOUBLE_EQ(XmlTextToDateTime(DateTimeToXmlText(-1.25)), -1.25);
}

TEST(DataFileValuesTest, Integers) {
  // The second argument is what unparsable text gives. Surrounding spaces and a leading plus are
  // accepted. Values outside the range are held to the nearest bound, even when they overflow
  // every integer type.
  EXPECT_EQ(XmlTextToIntegerIn(" 42 ", 0, 0, 100), 42);
  EXPECT_EQ(XmlTextToIntegerIn("+7", 0, 0, 100), 7);
  EXPECT_EQ(XmlTextToIntegerIn("70000", 0, 0, 65535), 65535);
  EXPECT_EQ(XmlTextToIntegerIn("-5", 0, 0, 255), 0);
  EXPECT_EQ(XmlTextToIntegerIn("99999999999999999999999", 0, 0, 9), 9);
  EXPECT_EQ(XmlTextToIntegerIn("4x", -1, -10, 10), -1);
  EXPECT_EQ(XmlTextToIntegerIn("", -1, -10, 10), -1);
}

TEST(DataFileValuesTest, EscapingRoundTripsAndOutputIsUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"Tom & Jerry <b>", "Tom &amp; Jerry &lt;b&gt;"},
      {"&lt;", "&amp;lt;"},
      {"\"it's\"", "&quot;it&apos;s&quot;"},
      {"f\xC3\xBCr", "f\xC3\xBCr"},
      {"bad \xE9 byte", "bad \xC3\xA9 byte"},  // not UTF-8: taken as Latin-1
  };
  for (const auto& [text, written] : cases) {
    std::string out;
    AppendXmlText(out, text, true);
    EXPECT_EQ(out, written);
    // The Latin-1 case is not decoded back, because its output holds the UTF-8 form and not the
    // original byte.
    if (text.find('\xE9') == std::string::npos) {
      EXPECT_EQ(XmlDecodeText(out), text);
    }
  }
  std::string raw;
  AppendXmlText(raw, "a<b", false);
  EXPECT_EQ(raw, "a<b");
}

TEST(DataFileNamesTest, BothFormsFindTheElement) {
  EXPECT_EQ(DataFileElementName(DataFileElement::LinksToItemExtern, false), "linkstoitemextern");
  EXPECT_EQ(DataFileElementName(DataFileElement::LinksToItemExtern, true), "lkstie");
  // Title's short name is the same as its long name.
  EXPECT_EQ(DataFileElementName(DataFileElement::Title, true), "title");
  // Walks every element value from 1 up to the Count_ sentinel and checks that both spellings map
  // back to it.
  for (int e = 1; e < static_cast<int>(DataFileElement::Count_); ++e) {
    const auto element = static_cast<DataFileElement>(e);
    EXPECT_EQ(FindDataFileElement(DataFileElementName(element, false)), element);
    EXPECT_EQ(FindDataFileElement(DataFileElementName(element, true)), element);
  }
  EXPECT_EQ(FindDataFileElement("titlex"), DataFileElement::None);
  // Lookup is exact and case-sensitive: a longer name or a different case finds nothing.
  EXPECT_EQ(FindDataFileElement("Title"), DataFileElement::None);
  EXPECT_EQ(FindDataFileElement(""), DataFileElement::None);
}

}  // namespace
}  // namespace velmora
