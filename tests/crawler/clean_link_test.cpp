/*
 * Tests the scope layer that turns link text into crawl addresses. ExpandRootAliases widens the
 * root list into its www, scheme and default-port variants. CleanLink resolves a link against the
 * page it was found on, classifies it as internal, external or other, and fills RootPart,
 * RelativePart, Address and Key. Each test builds options with WebScopeOptions or
 * MinimalCrawlSettings and runs PrepareScopeOptions before cleaning; tests whose links rely on
 * alias variants also run ExpandRootAliases first. The last tests cover CleanedPartLength, output
 * limits, disk roots given as file URLs, and the PrepareRootAddress and RootAddressIsDisk helpers.
 */
#include "crawler/scope/clean_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "crawler/scope/scope_filters.h"
#include "tests/crawler/minimal_settings.h"
#include "tests/crawler/scope_test_options.h"

namespace velmora {
namespace {

using test::WebScopeOptions;

TkxCleanLinkData Clean(const TkxWebSiteLinksFetcher_Options& options, std::string address, std::string base = "") {
  TkxCleanLinkData data;
  data.Address = std::move(address);
  data.Base = std::move(base);
  CleanLink(data, options);
  return data;
}

TEST(ExpandRootAliasesTest, WwwAndProtocolVariantsOfATwoPartHost) {
  auto options = WebScopeOptions("HTTP://Example.com/");
  options.FixURLsWithIncorrectWWW = true;
  options.FixURLsWithIncorrectProtocol = true;
  // PrepareScopeOptions runs before ExpandRootAliases here, so the typed root is already in the
  // lowercase form that the expected list starts with.
  PrepareScopeOptions(options);
  ExpandRootAliases(options);
  EXPECT_EQ(options.RootAliases,
            (TkxStringArray{"http://example.com/", "http://example.com", "http://www.example.com/",
                            "http://www.example.com", "https://example.com/", "https://example.com",
                            "https://www.example.com/", "https://www.example.com"}));

  // The link uses the https and www variant, and the page uses the plain root, yet the link counts
  // as internal. It is rebuilt on the first alias, its path is folded to lower case, and Key
  // equals the relative part.
  const auto data = Clean(options, "https://www.example.com/dir/Page.htm", "http://example.com/index.htm");
  EXPECT_TRUE(data.Internal);
  EXPECT_EQ(data.RootPart, "http://example.com/");
  EXPECT_EQ(data.RelativePart, "dir/page.htm");
  EXPECT_EQ(data.Address, "http://example.com/dir/page.htm");
  EXPECT_EQ(data.Key, "dir/page.htm");
}

TEST(ExpandRootAliasesTest, VariantsByHostShapeAndPort) {
  // Holds the root, the values for FixURLsWithIncorrectWWW and FixURLsWithDefPortDefined, and the
  // alias list expected from them.
  struct Case {
    const char* root;
    bool www, port;
    TkxStringArray expected;
  } cases[] = {
      // A subdomain gets no "www." variant.
      {"http://shop.example.com/", true, false, {"http://shop.example.com/", "http://shop.example.com"}},
      {"http://www.example.com/",
       true,
       false,
       {"http://www.example.com/", "http://www.example.com", "http://example.com/", "http://example.com"}},
      // The default port of each scheme; a root without a path cannot take a port.
      {"http://example.com/", false, true, {"http://example.com/", "http://example.com", "http://example.com:80/"}},
      {"https://example.com/",
       false,
       true,
       {"https://example.com/", "https://example.com", "https://example.com:443/"}},
      {"http://example.com:8080/", false, true, {"http://example.com:8080/", "http://example.com:8080"}},
  };
  // No PrepareScopeOptions runs in this loop, so every root in the table is written already in
  // lower case.
  for (const auto& c : cases) {
    auto options = WebScopeOptions(c.root);
    options.FixURLsWithIncorrectWWW = c.www;
    options.FixURLsWithDefPortDefined = c.port;
    ExpandRootAliases(options);
    EXPECT_EQ(options.RootAliases, c.expected) << c.root;
  }
}

// A disk scanner keeps its single file URL even with both fixes on, because host variants don't
// apply to a folder.
TEST(ExpandRootAliasesTest, DiskRootsKeepTheirSingleAlias) {
  TkxWebSiteLinksFetcher_Options options = test::MinimalCrawlSettings();
  options.ScannerEngine = TkxScannerEngine::Disk;
  options.RootAliases = {"file:///srv/www/site/"};
  options.FixURLsWithIncorrectWWW = options.FixURLsWithIncorrectProtocol = true;
  ExpandRootAliases(options);
  EXPECT_EQ(options.RootAliases, TkxStringArray{"file:///srv/www/site/"});
}

// Both fragment-cut options are on, so "x.htm#part" loses its fragment. Port and IPv6 cases come
// out external because the root names no port and no port fix is set.
TEST(CleanLinkTest, ResolvesAgainstTheReferringPage) {
  auto options = WebScopeOptions();
  options.CutoutLinksPageRelativePartInternal = true;
  options.CutoutLinksPageRelativePartExternal = true;
  PrepareScopeOptions(options);
  ExpandRootAliases(options);
  struct Case {
    const char* base;
    const char* link;
    const char* address;
    bool internal;
  } cases[] = {
      // A query-only reference keeps the page it is written on.
      {"http://example.com/dir/list.php?page=1", "?page=2", "http://example.com/dir/list.php?page=2", true},
      {"http://example.com/dir/", "?page=2", "http://example.com/dir/?page=2", true},
      {"http://example.com/dir/sub/p.htm", "../a/./b.htm", "http://example.com/dir/a/b.htm", true},
      {"http://example.com/dir/p.htm", "/top.htm", "http://example.com/top.htm", true},
      {"http://example.com/dir/p.htm", "x.htm#part", "http://example.com/dir/x.htm", true},
      {"", "start.htm", "http://example.com/start.htm", true},
      {"http://example.com/", "www.example.com/a.htm", "http://www.example.com/a.htm", false},
      {"https://example.com/", "//cdn.example.org/x.js", "https://cdn.example.org/x.js", false},
      {"http://example.com/", "HTTP://Other.ORG", "http://other.org/", false},
      // The root without its "/" never claims a longer host name.
      {"http://example.com/", "http://example.com.evil.org/x", "http://example.com.evil.org/x", false},
      {"http://example.com/", "http://example.com", "http://example.com/", true},
      // The page's query is no part of its folder.
      {"http://example.com/blog/?page=2", "./", "http://example.com/blog/", true},
      {"http://example.com/blog/?page=2", "2026/launch/", "http://example.com/blog/2026/launch/", true},
      {"http://example.com/list.php?from=/a/b/", "c.htm", "http://example.com/c.htm", true},
      // A last segment without a dot is a page, not a folder.
      {"http://example.com/docs/intro", "setup", "http://example.com/docs/setup", true},
      {"http://example.com/docs/intro", "..", "http://example.com/", true},
      {"http://example.com/a/b/", "../../../c.htm", "http://example.com/c.htm", true},
      {"http://example.com/a/b/", "http:c.htm", "http://example.com/a/b/c.htm", true},
      // Hosts with ports and IPv6 hosts, named by the page or by the reference.
      {"http://example.com:8080/a/b.htm", "../c.htm", "http://example.com:8080/c.htm", false},
      {"http://[::1]:8080/a/b.htm?x", "/c.htm", "http://[::1]:8080/c.htm", false},
      {"http://example.com/a/", "//[2001:DB8::7]:81/x", "http://[2001:db8::7]:81/x", false},
      // Two leading backslashes name a host on a web page, as in a browser.
      {"https://example.com/a/", "\\\\cdn.example.org\\lib.js", "https://cdn.example.org/lib.js", false},
  };
  // Checks each case: Internal and External are always opposite, Other stays false for web links,
  // and Key is the relative part for internal links but the full address for external ones.
  for (const auto& c : cases) {
    const auto data = Clean(options, c.link, c.base);
    EXPECT_EQ(data.Address, c.address) << c.link << " on " << c.base;
    EXPECT_EQ(data.Internal, c.internal) << c.link;
    EXPECT_EQ(data.External, !c.internal) << c.link;
    EXPECT_FALSE(data.Other);
    EXPECT_EQ(data.Key, c.internal ? data.RelativePart : data.Address);
  }
}

// Path and query encoding and the backslash fix are on, yet each non-web link keeps its text byte
// for byte. These options touch only web links.
TEST(CleanLinkTest, OtherSchemesAreNeitherInternalNorExternal) {
  auto options = WebScopeOptions();
  options.FixURLsEnsureUrlEncodingPath = true;
  options.FixURLsEnsureUrlEncodingQuery = true;
  options.CorrectLinksBackSlashInternal = true;
  PrepareScopeOptions(options);
  for (const char* link :
       {"mailto:someone@example.com", "news:comp.lang", "ftp://example.com/file",
        "data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACw=", "blob:http://example.com/9c1d", "about:blank",
        "javascript:void(0)", "tel:+44 20 7946 0000", "sms:+4420", "geo:51.5,-0.1", "whatsapp://send?text=a\\b"}) {
    // Runs every link with BasePath both empty and set. Neither value changes the result for a
    // non-web scheme.
    for (const char* base_path : {"", "http://example.com/features/"}) {
      TkxCleanLinkData data;
      data.Address = link;
      data.Base = "http://example.com/features/";
      data.BasePath = base_path;
      CleanLink(data, options);
      EXPECT_TRUE(data.Other) << link;
      EXPECT_FALSE(data.Internal || data.External) << link;
      EXPECT_EQ(data.Address, link);
      EXPECT_EQ(data.Key, link);
      EXPECT_TRUE(data.RelativePart.empty());
      // Other links get no relative part and never pass the output limits, which are computed only
      // for internal links.
      EXPECT_FALSE(data.AllowedByOutputLimits);
    }
  }
}

// A crawl follows every page's links to the pages they name; pages whose address holds a
// query once made each relative link longer than the last, up to the length limit.
TEST(CleanLinkTest, RelativeLinksOnQueryPagesNameAFewPages) {
  // Only the internal fragment cut is on. Without ExpandRootAliases, the absolute links in the
  // lists would not match.
  auto options = WebScopeOptions();
  options.CutoutLinksPageRelativePartInternal = true;
  PrepareScopeOptions(options);
  ExpandRootAliases(options);
  const std::vector<std::string> index_links = {"./", "2026/launch/", "?page=3", "./?page=2#top"};
  const std::vector<std::string> post_links = {"../../", "./", "../../?page=2"};
  std::set<std::string> seen = {"blog/?page=2"};
  std::vector<std::string> queue = {"http://example.com/blog/?page=2"};
  // The cap of 50 keys ends the walk if links keep growing, and the walk fails the check below.
  // The expected set has four keys.
  while (!queue.empty() && seen.size() < 50) {
    const std::string page = queue.back();
    queue.pop_back();
    // Pages whose address holds "launch" get the post page's links. Every other page gets the
    // index page's links.
    const bool post = page.find("launch") != std::string::npos;
    for (const std::string& link : post ? post_links : index_links) {
      const auto data = Clean(options, link, page);
      ASSERT_TRUE(data.Internal) << link << " on " << page;
      // Only a key not seen before queues its address. The walk ends once no page yields a new
      // key, for example when "./?page=2#top" on blog/?page=3 cleans back to blog/?page=2.
      if (seen.insert(data.Key).second) queue.push_back(data.Address);
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>{"blog/", "blog/?page=2", "blog/?page=3", "blog/2026/launch/"}));
}

// The named variables are dropped wherever they sit: first, last, in the middle, or after a ";" in
// the path. Their "&" goes with them, and so does the "?" when nothing is left. Matching is case
// sensitive, so "phpsessid" stays.
TEST(CleanLinkTest, SessionVariablesAreCutFromInternalLinks) {
  auto options = WebScopeOptions();
  options.CutoutLinksPageSessionVarsPartInternal = true;
  options.CutoutLinksPageSessionVarsPartInternalVars = {"PHPSESSID", "sid"};
  PrepareScopeOptions(options);
  struct Case {
    const char* link;
    const char* relative;
  } cases[] = {
      {"a.php?PHPSESSID=1&x=2", "a.php?x=2"},
      {"a.php?x=2&PHPSESSID=1", "a.php?x=2"},
      {"a.php;PHPSESSID=1?x=2", "a.php?x=2"},
      {"a.php?x=2&PHPSESSID=1&y=3", "a.php?x=2&y=3"},
      {"a.php?PHPSESSID=1", "a.php"},
      {"a.php?phpsessid=1", "a.php?phpsessid=1"},  // names are case sensitive
      {"a.php?sid=4&PHPSESSID=1&z=1", "a.php?z=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Clean(options, c.link).RelativePart, c.relative) << c.link;
  // External links keep theirs.
  EXPECT_EQ(Clean(options, "http://other.org/a.php?PHPSESSID=1").Address, "http://other.org/a.php?PHPSESSID=1");
}

TEST(CleanLinkTest, RelativePartFoldsCaseOnlyBeforeQueryOrFragment) {
  auto options = WebScopeOptions();
  PrepareScopeOptions(options);
  // Case folding stops at "?" or "#". Whatever follows keeps its case, even when a "?" appears
  // inside the fragment.
  EXPECT_EQ(Clean(options, "Dir/Page.HTM?Q=A").RelativePart, "dir/page.htm?Q=A");
  EXPECT_EQ(Clean(options, "Dir/Page.HTM#Top?Q").RelativePart, "dir/page.htm#Top?Q");
  // One line, without the blanks around it.
  EXPECT_EQ(Clean(options, " Dir/Pa\r\nge.HTM\n").RelativePart, "dir/page.htm");
  EXPECT_EQ(Clean(options, "Dir/Pa\nge.HTM").RelativePart, "dir/page.htm");
  // A root with a folder claims that folder in any case.
  auto in_folder = WebScopeOptions("http://example.com/Docs/");
  PrepareScopeOptions(in_folder);
  // "DOCS/" matches the root folder "Docs/" regardless of case, and the folder is removed from the
  // relative part.
  EXPECT_EQ(Clean(in_folder, "http://example.com/DOCS/A.htm").RelativePart, "a.htm");
  // "Doc/" is not a prefix of the root folder, so the link lands outside the root and is external.
  EXPECT_TRUE(Clean(in_folder, "http://example.com/Doc/A.htm").External);

  // Setting this after PrepareScopeOptions still takes effect, because CleanLink reads the option
  // on each call.
  options.CaseSensitivePaths = true;
  EXPECT_EQ(Clean(options, "Dir/Page.HTM?Q=A").RelativePart, "Dir/Page.HTM?Q=A");
}

TEST(CleanLinkTest, SlashAndBackslashFixes) {
  auto options = WebScopeOptions();
  options.CorrectLinksMultiSlashInternal = true;
  options.CorrectLinksBackSlashInternal = true;
  PrepareScopeOptions(options);
  // Runs of slashes collapse only in the path. The query keeps its "//".
  EXPECT_EQ(Clean(options, "a//b///c.htm?x=//y").RelativePart, "a/b/c.htm?x=//y");
  // The doubled slash just after the host also goes, so the relative part starts at the file name.
  EXPECT_EQ(Clean(options, "http://example.com//lead.htm").RelativePart, "lead.htm");
  // Backslashes become slashes in the path. The query keeps its backslash.
  EXPECT_EQ(Clean(options, "dir\\sub\\page.htm?q=a\\b").RelativePart, "dir/sub/page.htm?q=a\\b");
  // Fragments keep their "//" when they are kept at all.
  EXPECT_EQ(Clean(options, "a//b.htm#x//y").RelativePart, "a/b.htm#x//y");

  options.CorrectLinksMultiSlashInternal = false;
  options.CorrectLinksBackSlashInternal = false;
  EXPECT_EQ(Clean(options, "a//b.htm").RelativePart, "a//b.htm");
  // Without the fix a backslash is percent-encoded when encoding is asked for.
  options.FixURLsEnsureUrlEncodingPath = true;
  // The escape comes out as "%5c" in lower case, like the rest of the folded path.
  EXPECT_EQ(Clean(options, "dir\\page.htm").RelativePart, "dir%5cpage.htm");
}

// Each option cuts fragments on its own side only. An internal link's fragment depends only on the
// internal option, and an external link's only on the external option.
TEST(CleanLinkTest, FragmentsAreCutPerOption) {
  struct Case {
    bool internal_option, external_option;
    const char* internal_result;
    const char* external_result;
  } cases[] = {
      {false, false, "http://example.com/p.htm#a", "http://other.org/p.htm#a"},
      {true, false, "http://example.com/p.htm", "http://other.org/p.htm#a"},
      {false, true, "http://example.com/p.htm#a", "http://other.org/p.htm"},
      {true, true, "http://example.com/p.htm", "http://other.org/p.htm"},
  };
  for (const auto& c : cases) {
    auto options = WebScopeOptions();
    options.CutoutLinksPageRelativePartInternal = c.internal_option;
    options.CutoutLinksPageRelativePartExternal = c.external_option;
    PrepareScopeOptions(options);
    EXPECT_EQ(Clean(options, "p.htm#a").Address, c.internal_result);
    EXPECT_EQ(Clean(options, "http://other.org/p.htm#a").Address, c.external_result);
  }
  // A fragment-only link points into its own page; the page's own fragment never carries over.
  auto options = WebScopeOptions();
  PrepareScopeOptions(options);
  EXPECT_EQ(Clean(options, "#b", "http://example.com/p.htm#a").Address, "http://example.com/p.htm#b");
  EXPECT_EQ(Clean(options, "q.htm", "http://example.com/d/p.htm#a").Address, "http://example.com/d/q.htm");
}

// CleanedPartLength gives the length of the prefix that cleans the same as the whole text. With
// both cuts on, a plain relative path is cut at its "#": "x.htm#a b?c&d=%zz\\e" gives 5. Texts
// with a query, an escape or a space, an absolute or host-like address, or another scheme report
// their whole length.
TEST(CleanLinkTest, TextsThatAgreeOnTheirCleanedPartCleanAlike) {
  auto options = WebScopeOptions();
  options.CutoutLinksPageRelativePartInternal = true;
  options.CutoutLinksPageRelativePartExternal = true;
  options.FixURLsEnsureUrlEncodingPath = true;
  options.FixURLsEnsureUrlEncodingQuery = true;
  PrepareScopeOptions(options);
  ExpandRootAliases(options);
  const std::string base = "http://example.com/dir/p.htm";
  struct Case {
    const char* text;
    std::size_t length;
  } cases[] = {
      {"x.htm#a b?c&d=%zz\\e", 5},
      {"../Sub/x_y-1.htm#top", 16},
      {"/top.htm#", 8},
      {"dir/#part", 4},
      {"x.htm", 5},
      {"#top", 4},
      {"x.htm?q=1#a", 11},
      {"x%20y.htm#a", 11},
      {"x y.htm#a", 9},
      {"http://example.com/x.htm#a", 26},
      {"www.example.com#a", 17},
      {"//cdn.example.org#a", 19},
      {"mailto:me@example.com#a", 23},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    ASSERT_EQ(CleanedPartLength(text, options), c.length) << text;
    // When the length covers the whole text, there is no shorter part to compare against.
    if (c.length == text.size()) continue;
    // Cleans the whole text and its prefix on the same page. Address, Key and Internal must agree,
    // which is the property callers can rely on when they use the shorter part.
    const TkxCleanLinkData whole = Clean(options, text, base);
    const TkxCleanLinkData part = Clean(options, text.substr(0, c.length), base);
    EXPECT_EQ(whole.Address, part.Address) << text;
    EXPECT_EQ(whole.Key, part.Key) << text;
    EXPECT_EQ(whole.Internal, part.Internal) << text;
  }

  // A fragment that stays in the address decides it.
  for (auto cut : {&TkxWebSiteLinksFetcher_Options::CutoutLinksPageRelativePartInternal,
                   &TkxWebSiteLinksFetcher_Options::CutoutLinksPageRelativePartExternal}) {
    // Turning either cut off keeps the fragment of "x.htm#a", so the whole 7 characters count.
    auto kept = options;
    kept.*cut = false;
    EXPECT_EQ(CleanedPartLength("x.htm#a", kept), 7u);
  }
}

TEST(CleanLinkTest, EncodesPathAndQueryWhenAsked) {
  auto options = WebScopeOptions();
  options.FixURLsEnsureUrlEncodingPath = true;
  options.FixURLsEnsureUrlEncodingQuery = true;
  PrepareScopeOptions(options);
  EXPECT_EQ(Clean(options, "my page.htm?q=a b").Address, "http://example.com/my%20page.htm?q=a%20b");
  // An existing "%20" is not encoded a second time.
  EXPECT_EQ(Clean(options, "my%20page.htm").Address, "http://example.com/my%20page.htm");
}

// "Docs/" matches "docs/" regardless of case. With the depth limit at 2, docs/a.htm passes and
// docs/x/a.htm does not. A path outside every output path fails.
TEST(CleanLinkTest, OutputLimitsAreComputedForInternalLinks) {
  auto options = WebScopeOptions();
  options.OutputPaths = {"Docs/"};
  options.ListDepthLevelPaths = 2;
  PrepareScopeOptions(options);
  EXPECT_TRUE(Clean(options, "docs/a.htm").AllowedByOutputLimits);
  EXPECT_FALSE(Clean(options, "docs/x/a.htm").AllowedByOutputLimits);
  EXPECT_FALSE(Clean(options, "other/a.htm").AllowedByOutputLimits);
}

TEST(CleanLinkTest, DiskRootGivenAsFileUrl) {
  TkxWebSiteLinksFetcher_Options options = test::MinimalCrawlSettings();
  options.ScannerEngine = TkxScannerEngine::Disk;
  // PrepareRootAddress turns the folder into a file URL. The check below shows the space encoded
  // as "%20" and a trailing slash added.
  options.RootAliases = {PrepareRootAddress("/srv/www/My Site", TkxScannerEngine::Disk)};
  options.FixURLsEnsureUrlEncodingPath = true;
  options.CutoutLinksPageRelativePartInternal = true;
  options.ListDepthLevelPaths = -1;
  options.CaseSensitivePaths = true;  // folders on this system are
  PrepareScopeOptions(options);
  ASSERT_EQ(options.RootAliases.front(), "file:///srv/www/My%20Site/");

  const std::string page = "file:///srv/www/My%20Site/dir/index.html";
  struct Case {
    const char* link;
    const char* address;
    bool internal;
  } cases[] = {
      {"img/a b.png", "file:///srv/www/My%20Site/dir/img/a%20b.png", true},
      {"/css/x.css", "file:///srv/www/My%20Site/css/x.css", true},
      {"../Up.htm#x", "file:///srv/www/My%20Site/Up.htm", true},
      {"file:///srv/www/My%20Site/Other.htm", "file:///srv/www/My%20Site/Other.htm", true},
      {"file:///srv/www/my%20site/other.htm", "file:///srv/www/my%20site/other.htm", false},
      {"file:///etc/passwd", "file:///etc/passwd", false},
      {"http://example.com/", "http://example.com/", false},
  };
  // With case-sensitive paths, the differently cased "my%20site" folder is external, and
  // "../Up.htm#x" keeps its case but loses its fragment. A file outside the root folder, or a web
  // address, is external.
  for (const auto& c : cases) {
    const auto data = Clean(options, c.link, page);
    EXPECT_EQ(data.Address, c.address) << c.link;
    EXPECT_EQ(data.Internal, c.internal) << c.link;
  }
  // The root alias itself cleans to an internal link with an empty relative part, so the start
  // page has the empty key.
  const auto start = Clean(options, options.RootAliases.front());
  EXPECT_TRUE(start.Internal);
  EXPECT_EQ(start.RelativePart, "");
}

TEST(RootAddressTest, TypedRootsBecomeScanRoots) {
  EXPECT_EQ(PrepareRootAddress("  Example.COM ", TkxScannerEngine::HttpSocket), "http://example.com/");
  EXPECT_EQ(PrepareRootAddress("HTTPS://Example.com/Dir/", TkxScannerEngine::HttpSystem), "https://example.com/Dir/");
  EXPECT_EQ(PrepareRootAddress("/srv/www/site", TkxScannerEngine::Disk), "file:///srv/www/site/");
  EXPECT_EQ(PrepareRootAddress("file:///srv/www/site", TkxScannerEngine::Disk), "file:///srv/www/site/");
  // "~" is expanded from HOME, so the test needs that variable set.
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(PrepareRootAddress("~/site", TkxScannerEngine::Disk), "file://" + std::string(home) + "/site/");

  // Disk roots are absolute paths, "~" paths, the file scheme in any case, "\\\\" share names and
  // drive letters. Bare or www host names and http addresses are not.
  for (const char* disk : {"/srv/site", "~/site", "FILE:///srv", "\\\\server\\share", "c:\\site"}) {
    EXPECT_TRUE(RootAddressIsDisk(disk)) << disk;
  }
  for (const char* web : {"example.com", "http://example.com/", "www.example.com"}) {
    EXPECT_FALSE(RootAddressIsDisk(web)) << web;
  }
}

}  // namespace
}  // namespace velmora
