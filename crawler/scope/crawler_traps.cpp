/*
 * Detects crawler traps among internal addresses with three independent string tests, which
 * IsCrawlerTrap joins with a short-circuit "or". The tests work on string_views into the caller's
 * texts and share no state, so any thread may call them.
 */
#include "crawler/scope/crawler_traps.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/ascii_text.h"

namespace velmora {

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// A referrer without a query, or one beginning with "?", never flags. The address must be strictly
// longer and start with the whole referrer: for referrer "p?x=1", "p?x=1?y" and "p?x=1%3Fy" flag,
// but "p?x=1&y=2" does not.
bool RepeatsReferrerQuery(std::string_view referrer, std::string_view address) {
  const size_t query = referrer.find('?');
  if (query == std::string_view::npos || query == 0) return false;
  if (address.size() <= referrer.size() || address.substr(0, referrer.size()) != referrer) return false;
  const std::string_view rest = address.substr(referrer.size());
  return rest.find('?') != std::string_view::npos || rest.find("%3F") != std::string_view::npos;
}

bool RepeatsSegmentThrice(std::string_view relative) {
  const size_t cut = FindFirstOfSet(relative, "?#");
  const std::string_view path = relative.substr(0, cut);
  const size_t last_slash = path.rfind('/');
  if (last_slash == std::string_view::npos) return false;
  // Only directory segments count, because the last segment after the final "/" is dropped.
  // "a/b/b/b/page" splits into a,b,b,b and flags. Empty segments count as well, so "///x" flags.
  const std::vector<std::string_view> segments = Split(path.substr(0, last_slash), '/');
  for (size_t i = 2; i < segments.size(); ++i) {
    if (segments[i] == segments[i - 1] && segments[i] == segments[i - 2]) return true;
  }
  return false;
}

bool RepeatsQueryPart(std::string_view address) {
  const size_t query = address.find('?');
  if (query == std::string_view::npos) return false;
  const std::string_view rest = address.substr(query + 1);
  if (rest.find('&') == std::string_view::npos) return false;
  std::vector<std::string_view> parts = Split(rest, '&');
  // Sorting puts equal parts side by side, so "?a=1&b=2&a=1" flags but "?a=1&a=2" does not, since
  // whole parts must match.
  std::sort(parts.begin(), parts.end());
  return std::adjacent_find(parts.begin(), parts.end()) != parts.end();
}

}  // namespace

bool IsCrawlerTrap(std::string_view referrer, std::string_view address, std::string_view relative) {
  return RepeatsReferrerQuery(referrer, address) || RepeatsSegmentThrice(relative) || RepeatsQueryPart(address);
}

}  // namespace velmora
