#include "crawler/robots/robots_txt.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"

namespace velmora {

namespace {

// Whether a group's user-agent value names this crawler.
bool UserAgentApplies(std::string_view value, const TkxWebSiteLinksFetcher_Options& options) {
  if (value == "*") return true;
  if (!value.empty() && SameText(value, options.UserAgentID)) return true;
  if (options.ProductName.empty()) return false;
  const std::string product = LowerCase(options.ProductName);
  return LowerCase(options.UserAgentID).find(product) != std::string::npos &&
         LowerCase(value).find(product) != std::string::npos;
}

// Takes one disallow value over into the options (or drops it). An empty value allows
// everything; a rule that covers the whole root ("/", or in subdirectory mode the root's
// folder or a prefix of it) becomes the empty path, which every relative part begins with.
void AddDisallow(std::string_view value, std::string_view subdirectory_prefix, TkxWebSiteLinksFetcher_Options& options,
                 int& patterns_added) {
  value = TrimBlanks(value);
  if (value.empty()) return;
  if (value.front() == '/' || value.front() == '\\') value.remove_prefix(1);
  const bool wildcard = value.find('*') != std::string_view::npos;
  if (!wildcard && subdirectory_prefix.starts_with(value)) {
    options.RobotsDisallowPaths.emplace_back();
    return;
  }
  if (!subdirectory_prefix.empty()) {
    if (!value.starts_with(subdirectory_prefix)) return;
    value.remove_prefix(subdirectory_prefix.size());
  }
  if (value.empty()) return;
  if (!wildcard) {
    options.RobotsDisallowPaths.emplace_back(value);
  } else {
    options.RobotsDisallowPatterns.push_back(RobotsWildcardToExpression(value));
    ++patterns_added;
  }
}

// Calls `line(key, value)` for every line of a robots.txt text: the key trimmed and
// lower-cased, the value untrimmed, a "#" comment removed; a line without ":" has an
// empty value.
template <typename Line>
void ForEachRobotsLine(std::string_view text, Line line) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = FindFirstOfSet(text, "\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = TrimBlanks(text.substr(pos, end - pos));
    pos = end + 1;
    if (const std::size_t hash = content.find('#'); hash != std::string_view::npos) content = content.substr(0, hash);
    const std::size_t colon = content.find(':');
    line(LowerCase(TrimBlanks(content.substr(0, colon))),
         colon == std::string_view::npos ? std::string_view() : content.substr(colon + 1));
  }
}

}  // namespace

TkxRobotsTxtLocations RobotsTxtLocations(std::string_view first_root_alias, std::string_view path_delimiter) {
  TkxRobotsTxtLocations locations;
  locations.first = std::string(first_root_alias) + "robots.txt";
  // Only web sites have a top to climb to; a local folder keeps its own file only.
  if (!StartsWithNoCase(first_root_alias, "http://") && !StartsWithNoCase(first_root_alias, "https://")) {
    return locations;
  }
  const std::string root = UriGetRoot(std::string(first_root_alias), true, false, false);
  if (root.empty()) return locations;
  std::string top = root + std::string(path_delimiter) + "robots.txt";
  if (top == locations.first) return locations;
  std::string_view below = first_root_alias.substr(root.size());
  if (!below.empty() && below.front() == '/') below.remove_prefix(1);
  locations.site_top = std::move(top);
  locations.subdirectory_prefix = std::string(below);
  return locations;
}

std::optional<int32_t> CrawlDelayToMilliseconds(std::string_view seconds) {
  seconds = TrimBlanks(seconds);
  if (seconds.empty()) return std::nullopt;
  std::string digits;
  const std::size_t dot = seconds.find('.');
  if (dot == std::string_view::npos) {
    digits = std::string(seconds) + "000";
  } else {
    std::string fraction(seconds.substr(dot + 1, 3));
    fraction.resize(3, '0');
    digits = std::string(seconds.substr(0, dot)) + fraction;
  }
  std::string_view number = digits;
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size() || number.empty()) return std::nullopt;
  // A negative delay means nothing; an enormous one would stall the scan for ever.
  if (value < 0 || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string RobotsWildcardToExpression(std::string_view value) {
  static constexpr std::string_view kSpecial = "\\[](){}|^$+?";
  std::string expression;
  expression.reserve(value.size() * 2);
  for (char c : value) {
    if (c == '*') {
      expression += ".*?";
    } else {
      if (kSpecial.find(c) != std::string_view::npos) expression += '\\';
      expression += c;
    }
  }
  return expression;
}

int ApplyRobotsTxt(std::string_view text, std::string_view subdirectory_prefix,
                   TkxWebSiteLinksFetcher_Options& options) {
  int patterns_added = 0;
  bool group_applies = false;
  // Set by any rule line, obeyed or not: the next user-agent line then opens a new group,
  // so a rule of another crawler's group is never taken for this one's.
  bool rule_seen = false;
  ForEachRobotsLine(text, [&](const std::string& key, std::string_view value) {
    if (key == "user-agent") {
      if (rule_seen) {
        group_applies = false;
        rule_seen = false;
      }
      if (!group_applies) group_applies = UserAgentApplies(TrimBlanks(value), options);
    } else if (key == "crawl-delay") {
      rule_seen = true;
      if (options.RobotsFileObey_CrawlDelay && group_applies) {
        if (const auto delay = CrawlDelayToMilliseconds(value)) options.CrawlDelayConnect = *delay;
      }
    } else if (key == "disallow") {
      rule_seen = true;
      if (options.RobotsFileObey && group_applies) AddDisallow(value, subdirectory_prefix, options, patterns_added);
    } else if (key == "allow") {
      rule_seen = true;  // not obeyed, but it belongs to the group before it
    }
  });
  return patterns_added;
}

std::vector<std::string> RobotsTxtSitemaps(std::string_view text) {
  std::vector<std::string> sitemaps;
  ForEachRobotsLine(text, [&](const std::string& key, std::string_view value) {
    if (key != "sitemap") return;
    std::string address(TrimBlanks(value));
    if (!address.empty() && std::find(sitemaps.begin(), sitemaps.end(), address) == sitemaps.end()) {
      sitemaps.push_back(std::move(address));
    }
  });
  return sitemaps;
}

}  // namespace velmora
