#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crawler/fetch/fetcher_helper.h"
#include "crawler/fetch/fetcher_selector.h"
#include "sitedata/response_code.h"

namespace velmora {
namespace {

using C = TkxFetcherClass;

struct AddressCase {
  const char* address;
  C default_class;
  C family;
  C cls;
  const char* extension;
};

TEST(FetcherHelperTest, FamilyClassAndExtensionOfAddresses) {
  const std::vector<AddressCase> cases = {
      {"mailto:info@shop.example", C::HttpIndy, C::EmailRoot, C::None, ""},
      {" MAILTO : info@shop.example.html", C::None, C::EmailRoot, C::None, ""},
      {"news:alt", C::DiskCore, C::UsenetRoot, C::None, ""},
      {"ftp://files.example/a.zip", C::HttpIndy, C::FtpRoot, C::None, ".zip"},
      {"telnet://host", C::None, C::TelnetRoot, C::None, ""},
      {"http://shop.example/a.b/page.HTML?x=1.2#y", C::HttpWinInet, C::HttpRoot, C::HttpWinInet, ".HTML"},
      {"https://shop.example/dir/", C::DiskCore, C::HttpRoot, C::HttpIndy, ""},
      {"www.shop.example", C::None, C::HttpRoot, C::HttpIndy, ""},
      {"file:///srv/site/a.b/page.htm?x=1.2", C::None, C::DiskRoot, C::DiskCore, ".htm"},
      {"file:///srv/site/a.b/dir", C::HttpIndy, C::DiskRoot, C::DiskCore, ""},
      {"\\\\server\\share\\page.asp", C::HttpIndy, C::DiskRoot, C::DiskCore, ".asp"},
      {"c:\\site\\a.b\\readme", C::None, C::DiskRoot, C::DiskCore, ""},
      {"sub/page.php", C::DiskCore, C::DiskRoot, C::DiskCore, ".php"},
      {"sub/page.php", C::HttpWinInet, C::HttpRoot, C::HttpWinInet, ".php"},
      {"sub/page.php", C::None, C::HttpRoot, C::HttpIndy, ".php"},
  };
  for (const AddressCase& c : cases) {
    EXPECT_EQ(TkxWebPageContentFetcherHelper::FamilyOf(c.address, c.default_class), c.family) << c.address;
    EXPECT_EQ(TkxWebPageContentFetcherHelper::ClassFor(c.address, c.default_class), c.cls) << c.address;
    EXPECT_EQ(TkxWebPageContentFetcherHelper::ExtensionOf(c.address, c.default_class), c.extension) << c.address;
  }
}

TEST(FetcherSelectorTest, OneFetcherPerFamilyWithTheEngineOfItsFirstAddress) {
  TkxWebSiteLinksFetcher_Options system_engine;
  system_engine.ScannerEngine = TkxScannerEngine::HttpSystem;
  system_engine.UserAgentID = "quorrel-test";
  TkxWebSiteLinksFetcher_Options socket_engine;
  socket_engine.ScannerEngine = TkxScannerEngine::HttpSocket;

  TkxWebPageContentFetcherSelector selector;
  TkxWebPageContentFetcher* web = selector.GetFetcher("http://shop.example/", &system_engine);
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->ClassType(), C::HttpWinInet);
  EXPECT_EQ(web->Settings(), &system_engine);
  EXPECT_EQ(web->GetUserAgent(), "quorrel-test");  // applied at creation

  // Later web addresses get the same fetcher, whatever engine they would choose now.
  EXPECT_EQ(selector.GetFetcher("https://other.example/x", &socket_engine), web);
  EXPECT_EQ(selector.GetFetcher("relative/page.html", &system_engine), web);

  TkxWebPageContentFetcher* plain = selector.GetFetcher("mailto:info@shop.example", &system_engine);
  EXPECT_EQ(plain->ClassType(), C::Plain);
  EXPECT_EQ(selector.GetFetcher("news:comp.lang.c", nullptr), plain);

  // A web scan never reads the local files that a page names; without settings (or in a
  // disk scan) they are read.
  TkxWebPageContentFetcher* from_page = selector.GetFetcher("file:///etc/hostname", &system_engine);
  EXPECT_EQ(from_page, plain);
  EXPECT_TRUE(from_page->GetContent("file:///etc/hostname").empty());
  TkxWebPageContentFetcher* disk = selector.GetFetcher("file:///srv/site/", nullptr);
  EXPECT_EQ(disk->ClassType(), C::DiskCore);
  EXPECT_EQ(selector.GetFetcher("\\\\server\\share\\x.html", nullptr), disk);
  EXPECT_NE(plain, web);
  EXPECT_NE(plain, disk);
  EXPECT_NE(disk, web);
}

TEST(FetcherSelectorTest, SocketEngineByDefaultAndForWebAddressesOfDiskScans) {
  TkxWebSiteLinksFetcher_Options disk_scan;
  disk_scan.ScannerEngine = TkxScannerEngine::Disk;
  TkxWebPageContentFetcherSelector selector;
  EXPECT_EQ(selector.GetFetcher("http://shop.example/", &disk_scan)->ClassType(), C::HttpIndy);
  EXPECT_EQ(selector.GetFetcher("page.html", &disk_scan)->ClassType(), C::DiskCore);

  TkxWebPageContentFetcherSelector without_settings;
  EXPECT_EQ(without_settings.GetFetcher("page.html", nullptr)->ClassType(), C::HttpIndy);
}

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
