/*
 * Tests the text form of the per-address response facts table and the comparison of two scans'
 * tables into a change report. The report classifies each address as new, unchanged, changed, gone
 * or failed, or leaves it out. The last argument of CompareScans says whether addresses missing
 * from the current scan may count as gone.
 */
#include "sitedata/change_report.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "sitedata/response_facts.h"

namespace velmora {
namespace {

// By default a response has no content hash, a size of 10 and a modification time of 0, so the
// no-hash cases differ only in what they pass explicitly.
TkxResponseFacts Facts(int code, std::string hash = {}, int64_t size = 10, double modified = 0) {
  TkxResponseFacts facts;
  facts.Code = code;
  facts.ContentHash = std::move(hash);
  facts.Size = size;
  facts.LastModified = modified;
  return facts;
}

TEST(ResponseFacts, TextKeepsEveryFieldAndSkipsBrokenLines) {
  // The address, ETag, file and header values contain tabs, backslashes, quotes and line breaks,
  // so the text form must escape its own separators for the entries to read back equal.
  TkxResponseFacts facts = Facts(200, std::string(64, 'a'), 1234, 46005.4166666666715);
  facts.LastModifiedText = "Mon, 14 Dec 2026 10:00:00 GMT";
  facts.ETag = "\"a\\b\tc\"";
  facts.File = "dir\\page.html";
  facts.HeaderKinds = 0x0302;
  facts.ContentLanguage = "en";
  facts.Headers = "Content-Type: text/html\r\nETag: \"x\"\n";
  TkxResponseFactsTable table;
  table.Set("http://h/a b\tc", facts);
  table.Set("http://h/404", Facts(404));

  std::string text = ResponseFactsText(table);
  // A line whose fields do not parse is skipped, and the parse as a whole still succeeds with the
  // remaining entries intact.
  text += "http://h/broken\tnot a number\n";
  TkxResponseFactsTable read;
  ASSERT_TRUE(ParseResponseFactsText(text, read));
  EXPECT_EQ(read.Entries(), table.Entries());
  // Text that is not in this format fails as a whole, unlike a single broken line.
  EXPECT_FALSE(ParseResponseFactsText("something else\n", read));
}

TEST(ChangeReport, ClassifiesEachAddressAgainstThePreviousScan) {
  const std::string h1(64, '1');
  const std::string h2(64, '2');
  // Cases of note: an address that failed before and succeeds now counts as new; without a hash,
  // size and modification time decide; a redirect counts as changed; an address that was failing
  // and is now unlinked is left out.
  struct Case {
    const char* address;
    std::optional<TkxResponseFacts> old;
    std::optional<TkxResponseFacts> now;
    std::optional<TkxAddressChange> expected;  // none: left out of the report
  } cases[] = {
      {"a-new", std::nullopt, Facts(200, h1), TkxAddressChange::New},
      {"b-same-body", Facts(200, h1), Facts(200, h1), TkxAddressChange::Unchanged},
      {"c-other-body", Facts(200, h1), Facts(200, h2), TkxAddressChange::Changed},
      {"d-404-now", Facts(200, h1), Facts(404), TkxAddressChange::Gone},
      {"e-410-now", Facts(200, h1), Facts(410), TkxAddressChange::Gone},
      {"f-unlinked", Facts(200, h1), std::nullopt, TkxAddressChange::Gone},
      {"g-404-both", Facts(404), Facts(404), TkxAddressChange::Failed},
      {"h-500-now", Facts(200, h1), Facts(500), TkxAddressChange::Failed},
      {"i-no-hash-same", Facts(200, {}, 5, 100), Facts(200, {}, 5, 100), TkxAddressChange::Unchanged},
      {"j-no-hash-newer", Facts(200, {}, 5, 100), Facts(200, {}, 5, 101), TkxAddressChange::Changed},
      {"k-redirect-now", Facts(200, h1), Facts(301), TkxAddressChange::Changed},
      {"l-was-failing", Facts(503), Facts(200, h1), TkxAddressChange::New},
      {"m-unlinked-404", Facts(404), std::nullopt, std::nullopt},
  };
  TkxResponseFactsTable previous;
  TkxResponseFactsTable current;
  for (const Case& c : cases) {
    if (c.old) previous.Set(c.address, *c.old);
    if (c.now) current.Set(c.address, *c.now);
  }
  const TkxChangeReport report = CompareScans(previous, current, true);
  std::map<std::string, TkxAddressChange> got;
  for (const TkxAddressChangeEntry& entry : report.Entries) got[entry.Address] = entry.Change;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    if (!c.expected) {
      EXPECT_FALSE(got.contains(c.address));
    } else {
      ASSERT_TRUE(got.contains(c.address));
      EXPECT_EQ(AddressChangeName(got.at(c.address)), AddressChangeName(*c.expected));
    }
  }
  // Tallied from the cases: new a and l, changed c, j and k, unchanged b and i, gone d, e and f,
  // failed g and h.
  EXPECT_EQ(ChangeReportCounts(report), "2 new, 3 changed, 2 unchanged, 3 gone, 2 failed");

  // A stopped scan did not reach everything: missing addresses are not gone.
  const TkxChangeReport stopped = CompareScans(previous, current, false);
  // Only d and e remain gone, because they answer 404 or 410 in the current scan; f, which is
  // merely missing, is no longer counted.
  EXPECT_EQ(stopped.Count(TkxAddressChange::Gone), 2);
}

}  // namespace
}  // namespace velmora
