#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sitedata/uri_address.h"

namespace velmora {
namespace {

// One row per address, with flags in the order of the column header.
struct KindCase {
  std::string address;
  bool web;
  bool absolute;
  bool site_root;
  bool local;
};

TEST(UriKinds, WebAbsoluteSiteRootAndLocal) {
  const std::vector<KindCase> cases = {
      // address                web    abs    root   local
      {"http://x", true, true, false, false},
      {"HTTPS://HOST", true, true, false, false},
      {"http://", false, true, false, false},
      {"www.ab", true, true, false, false},
      {"www.a", false, true, false, false},
      {"http://www.a", false, true, false, false},
      {"http://www.ab/", true, true, true, false},
      {" \thttp://host/", true, true, true, false},
      {"www.host.com/", true, true, true, false},
      {"http://host/x", true, true, false, false},
      {"host.com/", false, false, false, false},
      {"hello.com", false, false, false, false},
      {"mailto:a@b.c", false, false, false, false},
      {"javascript:void(0)", false, false, false, false},
      {"//host/x", false, true, false, false},
      {"//\xC3\xBC.de/", false, true, false, false},
      {"//", false, false, false, false},
      {"//-x", false, false, false, false},
      {"news:comp.lang", false, true, false, false},
      {"ftp://h/x", false, true, false, false},
      {"ftps://h/x", false, true, false, false},
      {"telnet://h", false, true, false, false},
      {"gopher://h", false, true, false, false},
      {"../x", false, false, false, false},
      {"\\\\server\\share", false, false, false, true},
      {" C:\\dir", false, false, false, true},
      {"c:/dir", false, false, false, false},
      {"c:", false, false, false, false},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(UriIsWebAddress(c.address), c.web) << c.address;
    EXPECT_EQ(UriIsAbsolute(c.address), c.absolute) << c.address;
    EXPECT_EQ(UriIsSiteRoot(c.address), c.site_root) << c.address;
    EXPECT_EQ(PathIsLocal(c.address), c.local) << c.address;
  }
}

TEST(UriKinds, FtpLocalhostSubdomainAndWww) {
  EXPECT_TRUE(UriIsFtp(" FTP://x"));
  EXPECT_FALSE(UriIsFtp("ftps://x"));

  const std::vector<std::pair<std::string, bool>> localhost = {
      {"http://localhost:8080/x", true},       {"https://127.0.0.1/", true},    {"http://LOCALHOST.example.com", true},
      {"http://example.com/localhost/", true}, {"http://example.com/x", false}, {"mylocalhost", true},
      {"http://example.com/127.0.0.1", false}, {"http://127.0.0.2/", false},
  };
  for (const auto& [address, expected] : localhost) EXPECT_EQ(UriIsLocalhost(address), expected) << address;

  const std::vector<std::pair<std::string, bool>> subdomain = {
      {"http://www.example.com/", true},
      {"https://example.com/a.b.c", false},
      {"example.a.b", false},
      {"http://a.b.c", true},
  };
  for (const auto& [address, expected] : subdomain) EXPECT_EQ(UriHasSubdomain(address), expected) << address;

  std::size_t pos = 99;
  EXPECT_TRUE(UriStartsWithWww("http://www.x", &pos));
  EXPECT_EQ(pos, 8u);
  EXPECT_TRUE(UriStartsWithWww("HTTPS://WWW.x", &pos));
  EXPECT_EQ(pos, 9u);
  EXPECT_FALSE(UriStartsWithWww("www.x", &pos));
  EXPECT_EQ(pos, 0u);
  EXPECT_FALSE(UriStartsWithWww("http://wwwx"));
}

}  // namespace
}  // namespace velmora
