/*
 * Checks how an address is classed and how TkxWebPageContentFetcherSelector hands out fetchers.
 * The first test pins the family, fetcher class and extension each address gets under a given
 * default class. The others call GetFetcher repeatedly on one selector and compare the returned
 * pointers. They show that each family keeps the fetcher made for its first address, with that
 * address's settings and engine, and that the plain fetcher answers without sending any request.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crawler/fetch/address_family.h"
#include "crawler/fetch/fetcher_selector.h"
#include "sitedata/response_code.h"
#include "tests/crawler/minimal_settings.h"

namespace velmora {
namespace {

using C = TkxFetcherClass;

// One row: an address, the class standing for the scan's engine, and the family, fetcher class and
// extension expected for it; None as cls marks the families that no fetcher engine reads.
struct AddressCase {
  const char* address;
  C default_class;
  C family;
  C cls;
  const char* extension;
};

// The rows show the rules. Schemes match regardless of case and spaces, so " MAILTO :" is still
// mail and yields no extension. Web addresses get SystemEngine only when that is the default, else
// SocketEngine. The extension comes from the last path segment, with its case kept and after query
// and fragment are cut, so "a.b/page.HTML?x=1.2#y" gives ".HTML" and "a.b/dir" gives none. A
// relative address is disk family only under a Disk default.
TEST(FetcherHelperTest, FamilyClassAndExtensionOfAddresses) {
  const std::vector<AddressCase> cases = {
      {"mailto:info@shop.example", C::SocketEngine, C::EmailFamily, C::None, ""},
      {" MAILTO : info@shop.example.html", C::None, C::EmailFamily, C::None, ""},
      {"news:alt", C::Disk, C::UsenetFamily, C::None, ""},
      {"ftp://files.example/a.zip", C::SocketEngine, C::FtpFamily, C::None, ".zip"},
      {"telnet://host", C::None, C::TelnetFamily, C::None, ""},
      {"http://shop.example/a.b/page.HTML?x=1.2#y", C::SystemEngine, C::WebFamily, C::SystemEngine, ".HTML"},
      {"https://shop.example/dir/", C::Disk, C::WebFamily, C::SocketEngine, ""},
      {"www.shop.example", C::None, C::WebFamily, C::SocketEngine, ""},
      {"file:///srv/site/a.b/page.htm?x=1.2", C::None, C::DiskFamily, C::Disk, ".htm"},
      {"file:///srv/site/a.b/dir", C::SocketEngine, C::DiskFamily, C::Disk, ""},
      {"\\\\server\\share\\page.asp", C::SocketEngine, C::DiskFamily, C::Disk, ".asp"},
      {"c:\\site\\a.b\\readme", C::None, C::DiskFamily, C::Disk, ""},
      {"sub/page.php", C::Disk, C::DiskFamily, C::Disk, ".php"},
      {"sub/page.php", C::SystemEngine, C::WebFamily, C::SystemEngine, ".php"},
      {"sub/page.php", C::None, C::WebFamily, C::SocketEngine, ".php"},
  };
  for (const AddressCase& c : cases) {
    EXPECT_EQ(AddressFamily(c.address, c.default_class), c.family) << c.address;
    EXPECT_EQ(FetcherClassFor(c.address, c.default_class), c.cls) << c.address;
    EXPECT_EQ(AddressExtension(c.address, c.default_class), c.extension) << c.address;
  }
}

TEST(FetcherSelectorTest, OneFetcherPerFamilyWithTheEngineOfItsFirstAddress) {
  TkxWebSiteLinksFetcher_Options system_engine = test::MinimalCrawlSettings();
  system_engine.ScannerEngine = TkxScannerEngine::HttpSystem;
  // Only the first settings carry a user agent, so the fetcher's agent shows which settings it was
  // made with.
  system_engine.UserAgentID = "quorrel-test";
  TkxWebSiteLinksFetcher_Options socket_engine = test::MinimalCrawlSettings();
  socket_engine.ScannerEngine = TkxScannerEngine::HttpSocket;

  TkxWebPageContentFetcherSelector selector;
  TkxWebPageContentFetcher* web = selector.GetFetcher("http://shop.example/", &system_engine);
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->ClassType(), C::SystemEngine);
  EXPECT_EQ(web->Settings(), &system_engine);
  EXPECT_EQ(web->GetUserAgent(), "quorrel-test");  // applied at creation

  // Later web addresses get the same fetcher, whatever engine they would choose now.
  EXPECT_EQ(selector.GetFetcher("https://other.example/x", &socket_engine), web);
  // A relative address counts as web here because the settings' engine is not Disk.
  EXPECT_EQ(selector.GetFetcher("relative/page.html", &system_engine), web);

  TkxWebPageContentFetcher* plain = selector.GetFetcher("mailto:info@shop.example", &system_engine);
  EXPECT_EQ(plain->ClassType(), C::Plain);
  // Mail and news share the plain fetcher, even when it is asked for with null settings.
  EXPECT_EQ(selector.GetFetcher("news:comp.lang.c", nullptr), plain);

  // A web scan never reads the local files that a page names; without settings (or in a
  // disk scan) they are read.
  TkxWebPageContentFetcher* from_page = selector.GetFetcher("file:///etc/hostname", &system_engine);
  EXPECT_EQ(from_page, plain);
  EXPECT_TRUE(from_page->GetContent("file:///etc/hostname").empty());
  TkxWebPageContentFetcher* disk = selector.GetFetcher("file:///srv/site/", nullptr);
  EXPECT_EQ(disk->ClassType(), C::Disk);
  EXPECT_EQ(selector.GetFetcher("\\\\server\\share\\x.html", nullptr), disk);
  EXPECT_NE(plain, web);
  EXPECT_NE(plain, disk);
  EXPECT_NE(disk, web);
}

// A Disk scan fetches its web addresses with the socket engine and classes a relative address as
// disk; with no settings, a relative address is web and also gets the socket engine.
TEST(FetcherSelectorTest, SocketEngineByDefaultAndForWebAddressesOfDiskScans) {
  TkxWebSiteLinksFetcher_Options disk_scan = test::MinimalCrawlSettings();
  disk_scan.ScannerEngine = TkxScannerEngine::Disk;
  TkxWebPageContentFetcherSelector selector;
  EXPECT_EQ(selector.GetFetcher("http://shop.example/", &disk_scan)->ClassType(), C::SocketEngine);
  EXPECT_EQ(selector.GetFetcher("page.html", &disk_scan)->ClassType(), C::Disk);

  TkxWebPageContentFetcherSelector without_settings;
  EXPECT_EQ(without_settings.GetFetcher("page.html", nullptr)->ClassType(), C::SocketEngine);
}

// Probe sends nothing and leaves the no-request code, yet the probed address is still kept and
// reported by Address().
TEST(FetcherSelectorTest, PlainFetcherNeverRequests) {
  TkxWebPageContentFetcherSelector selector;
  TkxWebPageContentFetcher* plain = selector.GetFetcher("ftp://files.example/a.zip", nullptr);
  plain->Probe("ftp://files.example/a.zip");
  EXPECT_EQ(plain->GetResponseCode(), kResponseIndexNoRequest);
  EXPECT_TRUE(plain->GetContent("ftp://files.example/a.zip").empty());
  EXPECT_EQ(plain->GetText("ftp://files.example/a.zip"), nullptr);
  EXPECT_EQ(plain->Address(), "ftp://files.example/a.zip");
  EXPECT_EQ(plain->GetResponseCodeText(), "rcNoRequest");
}

}  // namespace
}  // namespace velmora
