#pragma once

// robots.txt: where to look for it and how its rules become this scan's path filters.
// Fetching is the session's job; everything here is pure text work.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crawler/options/crawl_options.h"

namespace velmora {

// The two places a scan looks for robots.txt. `first` is the first root alias followed by
// "robots.txt". When the root is below the site's top, `site_top` is scheme, "://", host,
// the path delimiter and "robots.txt", and `subdirectory_prefix` the root's path below the
// host ("dir/"), which rules read from the site's top must begin with. Otherwise
// `site_top` is empty.
struct TkxRobotsTxtLocations {
  std::string first;
  std::string site_top;
  std::string subdirectory_prefix;
};
TkxRobotsTxtLocations RobotsTxtLocations(std::string_view first_root_alias, std::string_view path_delimiter);

// A "crawl-delay" value in seconds (with an optional "." fraction; digits after the third
// are dropped) as milliseconds. Nothing for text that is not a number and for negative or
// out-of-range values.
std::optional<int32_t> CrawlDelayToMilliseconds(std::string_view seconds);

// A disallow value containing "*" as a regular expression: the characters
// \ [ ] ( ) { } | ^ $ + ? are escaped and every "*" becomes ".*?". A "." is left as it is.
std::string RobotsWildcardToExpression(std::string_view value);

// Reads a robots.txt text and applies the rules of the groups meant for this crawler to
// `options`: with RobotsFileObey, disallow values are appended to RobotsDisallowPaths (plain
// prefixes) or RobotsDisallowPatterns (wildcard rules as expressions); with
// RobotsFileObey_CrawlDelay, a crawl-delay replaces CrawlDelayConnect. A group applies when
// one of its user-agent values is "*", equals UserAgentID, or (with a ProductName that
// UserAgentID contains) contains ProductName; the names compare without regard to case.
// With a non-empty `subdirectory_prefix` only disallow values under that prefix are kept,
// with the prefix removed. Returns the number of patterns added.
int ApplyRobotsTxt(std::string_view text, std::string_view subdirectory_prefix,
                   TkxWebSiteLinksFetcher_Options& options);

// The addresses of the "Sitemap:" lines of a robots.txt text, in order and without
// duplicates. These lines stand outside the user-agent groups: they are meant for every
// crawler.
std::vector<std::string> RobotsTxtSitemaps(std::string_view text);

}  // namespace velmora
