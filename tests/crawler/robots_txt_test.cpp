/*
 * Checks how a robots.txt text becomes crawl options: which user-agent groups apply to this
 * crawler, how Crawl-delay becomes milliseconds, how wildcard Disallow rules become expressions,
 * and how rules are narrowed to a root below the site top. Each test builds options with
 * RobotsOptions, passes the text and a subdirectory prefix to ApplyRobotsTxt, then reads
 * RobotsDisallowPaths, RobotsDisallowPatterns or CrawlDelayConnect, or asks a TkxLinkScope given
 * those options whether a link is blocked.
 */
#include "crawler/robots/robots_txt.h"

#include <gtest/gtest.h>

#include "crawler/scope/link_scope.h"
#include "tests/crawler/scope_test_options.h"

namespace velmora {
namespace {

// Obeys both rules and delays, with a user agent that carries the product name, so groups naming
// either the name or the whole agent apply.
TkxWebSiteLinksFetcher_Options RobotsOptions() {
  auto options = test::WebScopeOptions();
  options.RobotsFileObey = true;
  options.RobotsFileObey_CrawlDelay = true;
  options.ProductName = "Velmora";
  options.UserAgentID = "Mozilla/5.0 (compatible; Velmora/2.3)";
  return options;
}

using test::LinkWithRelativePart;

TEST(RobotsTxtTest, OnlyGroupsForThisCrawlerApply) {
  auto options = RobotsOptions();
  // With CRLF line ends, only the "*" group applies; the leading slash and the trailing comment
  // are dropped, leaving "tmp/".
  ApplyRobotsTxt("User-agent: otherbot\r\nDisallow: /\r\n\r\nUser-agent: *\r\nDisallow: /tmp/ # scratch\r\n", "",
                 options);
  EXPECT_EQ(options.RobotsDisallowPaths, TkxStringArray{"tmp/"});

  options = RobotsOptions();
  // Names match regardless of case ("VELMORA"), user-agent lines in a row share one group, and the
  // whole user agent string matches too, so "private/" and "exact/" are kept while the otherbot
  // rule is not.
  ApplyRobotsTxt(
      "user-agent: googlebot\nuser-agent: VELMORA\ndisallow: /private/\n"
      "User-agent: otherbot\nDisallow: /other/\n"
      "User-agent: Mozilla/5.0 (compatible; Velmora/2.3)\nDisallow: /exact/\n",
      "", options);
  EXPECT_EQ(options.RobotsDisallowPaths, (TkxStringArray{"private/", "exact/"}));

  // The product name counts only when the crawler's own user agent carries it.
  options = RobotsOptions();
  options.UserAgentID = "Mozilla/5.0";
  ApplyRobotsTxt("User-agent: Velmora\nDisallow: /a/\n", "", options);
  EXPECT_TRUE(options.RobotsDisallowPaths.empty());
}

TEST(RobotsTxtTest, AnyRuleLineClosesTheUserAgentList) {
  auto options = RobotsOptions();
  // The empty Disallow is no rule, but the next user-agent line starts a new group.
  ApplyRobotsTxt("User-agent: *\nDisallow:\nUser-agent: otherbot\nDisallow: /all/\n", "", options);
  EXPECT_TRUE(options.RobotsDisallowPaths.empty());

  // A group of this crawler that only sets a delay does not lend itself to the next one.
  options = RobotsOptions();
  // The "*" group's delay of 1 second gives 1000 ms; otherbot's Disallow and its delay of 60 are
  // not taken.
  ApplyRobotsTxt("User-agent: *\nCrawl-delay: 1\nUser-agent: otherbot\nDisallow: /all/\nCrawl-delay: 60\n", "",
                 options);
  EXPECT_TRUE(options.RobotsDisallowPaths.empty());
  EXPECT_EQ(options.CrawlDelayConnect, 1000);

  // Rules that are not obeyed still end their group.
  options = RobotsOptions();
  options.RobotsFileObey = false;
  ApplyRobotsTxt("User-agent: *\nDisallow: /x/\nUser-agent: otherbot\nCrawl-delay: 60\n", "", options);
  // The delay is still obeyed here, so a 0 shows that otherbot's group was not joined to the "*"
  // one.
  EXPECT_EQ(options.CrawlDelayConnect, 0);
  EXPECT_TRUE(options.RobotsDisallowPaths.empty());
}

TEST(RobotsTxtTest, CrawlDelayInMilliseconds) {
  struct Case {
    const char* value;
    std::optional<int32_t> ms;
  } cases[] = {
      {"10", 10000},
      {"0.5", 500},
      {"1.25", 1250},
      {" 2 ", 2000},
      {"1.23456", 1234},
      {".5", 500},
      {"3.", 3000},
      {"0", 0},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"1,5", std::nullopt},
      {"-1", std::nullopt},
      {"99999999", std::nullopt},
  };
  // Fractions are cut to whole milliseconds (1.23456 gives 1234), blanks around the number are
  // ignored, and a comma, a sign or a value whose milliseconds pass the int32 range gives no
  // value.
  for (const auto& c : cases) EXPECT_EQ(CrawlDelayToMilliseconds(c.value), c.ms) << c.value;

  auto options = RobotsOptions();
  options.CrawlDelayConnect = 300;
  // An unreadable delay keeps the earlier 300; a readable one then replaces it.
  ApplyRobotsTxt("User-agent: *\nCrawl-delay: soon\n", "", options);
  EXPECT_EQ(options.CrawlDelayConnect, 300);
  ApplyRobotsTxt("User-agent: *\nCrawl-delay: 2\n", "", options);
  EXPECT_EQ(options.CrawlDelayConnect, 2000);

  options = RobotsOptions();
  // With delays not obeyed, the default of 0 stays.
  options.RobotsFileObey_CrawlDelay = false;
  ApplyRobotsTxt("User-agent: *\nCrawl-delay: 2\n", "", options);
  EXPECT_EQ(options.CrawlDelayConnect, 0);
}

TEST(RobotsTxtTest, WildcardRulesBecomeExpressions) {
  EXPECT_EQ(RobotsWildcardToExpression("*.pdf"), ".*?.pdf");
  // Each expression sign but "*" and "." gets a backslash, and "*" becomes the lazy ".*?".
  EXPECT_EQ(RobotsWildcardToExpression("a\\[b](c){d}|e^f$g+h?i*"), "a\\\\\\[b\\]\\(c\\)\\{d\\}\\|e\\^f\\$g\\+h\\?i.*?");

  auto options = RobotsOptions();
  // Only the two rules with a wildcard become patterns, matching the returned 2; "/plain/" goes to
  // the plain paths.
  EXPECT_EQ(
      ApplyRobotsTxt("User-agent: *\nDisallow: /*.pdf\nDisallow: /cgi-bin/*?id=$\nDisallow: /plain/\n", "", options),
      2);
  EXPECT_EQ(options.RobotsDisallowPatterns, (TkxStringArray{".*?.pdf", "cgi-bin/.*?\\?id=\\$"}));

  TkxLinkScope scope;
  scope.SetOptions(options);
  struct Case {
    const char* relative;
    bool blocked;
  } cases[] = {
      {"docs/a.pdf", true},  {"docs/xpdf", true},                                      // the "." is not escaped
      {"docs/a.PDF", true},  {"cgi-bin/run?id=$", true}, {"cgi-bin/run?id=5", false},  // "$" is literal
      {"plain/x.htm", true}, {"docs/a.htm", false},
  };
  // Patterns match regardless of case ("a.PDF"), and the unescaped "." matches any character
  // ("xpdf").
  for (const auto& c : cases)
    EXPECT_EQ(scope.IsRobotsBlocked(LinkWithRelativePart(c.relative)), c.blocked) << c.relative;

  EXPECT_FALSE(scope.IsRobotsBlocked(LinkWithRelativePart("plain/x.htm", false)));
}

TEST(RobotsTxtTest, RulesAreReadOnlyWhenObeyed) {
  auto options = RobotsOptions();
  options.RobotsFileObey = false;
  ApplyRobotsTxt("User-agent: *\nDisallow: /private/\nDisallow: /*.pdf\n", "", options);
  EXPECT_TRUE(options.RobotsDisallowPaths.empty());
  EXPECT_TRUE(options.RobotsDisallowPatterns.empty());
}

TEST(RobotsTxtTest, SubdirectoryModeKeepsRulesBelowTheRoot) {
  // For a root below the site top, both the folder's robots.txt and the top one are looked up, and
  // the folder becomes the prefix.
  const auto where = RobotsTxtLocations("http://example.com/dir/", "/");
  EXPECT_EQ(where.first, "http://example.com/dir/robots.txt");
  EXPECT_EQ(where.site_top, "http://example.com/robots.txt");
  EXPECT_EQ(where.subdirectory_prefix, "dir/");

  const auto top = RobotsTxtLocations("http://example.com/", "/");
  EXPECT_EQ(top.first, "http://example.com/robots.txt");
  // At the site top, and for a file address, there is no second place to look.
  EXPECT_TRUE(top.site_top.empty());
  EXPECT_TRUE(RobotsTxtLocations("file:///srv/www/site/", "/").site_top.empty());

  auto options = RobotsOptions();
  options.RootAliases = {"http://example.com/dir/"};
  // Only rules under "dir/" are kept, with the prefix cut off; "/other/" and the differently cased
  // "/Dir/b/" are dropped.
  ApplyRobotsTxt("User-agent: *\nDisallow: /dir/a/\nDisallow: /other/\nDisallow: /dir/*.pdf\nDisallow: /Dir/b/\n",
                 where.subdirectory_prefix, options);
  EXPECT_EQ(options.RobotsDisallowPaths, TkxStringArray{"a/"});
  EXPECT_EQ(options.RobotsDisallowPatterns, TkxStringArray{".*?.pdf"});
}

TEST(RobotsTxtTest, RulesCoveringTheWholeRootBlockEverything) {
  struct Case {
    const char* rules;
    const char* subdirectory_prefix;
    bool blocks_all;
  } cases[] = {
      {"User-agent: *\nDisallow: /\n", "", true},         {"User-agent: *\nDisallow: /dir/\n", "dir/", true},
      {"User-agent: *\nDisallow: /dir\n", "dir/", true},  // a prefix of the root's folder
      {"User-agent: *\nDisallow: /\n", "dir/", true},     {"User-agent: *\nDisallow:\n", "", false},
      {"User-agent: *\nDisallow: /dir/\n", "", false},    {"User-agent: *\nDisallow: /dirt/\n", "dir/", false},
      {"User-agent: otherbot\nDisallow: /\n", "", false},
  };
  for (const Case& c : cases) {
    auto options = RobotsOptions();
    ApplyRobotsTxt(c.rules, c.subdirectory_prefix, options);
    TkxLinkScope scope;
    scope.SetOptions(options);
    // The empty relative part is the root itself.
    for (const char* relative : {"", "index.html", "a/b.pdf"}) {
      EXPECT_EQ(scope.IsRobotsBlocked(LinkWithRelativePart(relative)), c.blocks_all)
          << c.rules << " under '" << c.subdirectory_prefix << "': " << relative;
    }
  }
}

}  // namespace
}  // namespace velmora
