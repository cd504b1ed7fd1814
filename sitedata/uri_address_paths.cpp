// Dot segments and ordering of path lists.

#include <utility>

#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_address_scan.h"

namespace velmora {
namespace {

// What remains of `a` and `b` after their common leading text, compared without regard
// to case and stepping whole characters.
std::pair<std::string_view, std::string_view> DistinctRemainders(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size()) {
    const std::size_t length = CharLength(a, i);
    if (CharLength(b, i) != length) break;
    bool same = true;
    for (std::size_t k = i; k < i + length && same; ++k) same = LowerChar(a[k]) == LowerChar(b[k]);
    if (!same) break;
    i += length;
  }
  return {a.substr(i), b.substr(i)};
}

bool StartsWithSeparator(std::string_view text) {
  return !text.empty() && uri_scan::IsPathSeparator(text[0]);
}

// B (later) goes before A (earlier) when it extends A by further segments, or when it
// sorts first and A does not itself continue with a further segment.
bool MustExchange(std::string_view a, std::string_view b) {
  const auto [rest_a, rest_b] = DistinctRemainders(a, b);
  if (rest_a.empty() && StartsWithSeparator(rest_b)) return true;
  return !StartsWithSeparator(rest_a) && CompareStr(rest_b, rest_a) < 0;
}

}  // namespace

std::string UriResolveDotSegments(std::string_view path, char separator) {
  std::string out(path);
  const std::string parent{'.', '.', separator};
  const std::string current{'.', separator};
  // A pattern counts only as a whole segment: at the start or right after a separator.
  std::size_t from = 0;
  for (std::size_t at; (at = out.find(parent, from)) != std::string::npos;) {
    if (at != 0 && out[at - 1] != separator) {
      from = at + 1;
    } else if (at == 0) {
      out.erase(0, parent.size());  // nothing to go up from: the ".." is dropped
      from = 0;
    } else if (at == 1) {
      out.erase(1, parent.size());  // above the top of an absolute path: keep it absolute
      from = 1;
    } else {
      const std::size_t before = out.rfind(separator, at - 2);
      const std::size_t keep = before == std::string::npos ? 0 : before + 1;
      out.erase(keep, at + parent.size() - keep);
      from = keep;
    }
  }
  from = 0;
  for (std::size_t at; (at = out.find(current, from)) != std::string::npos;) {
    if (at == 0 || out[at - 1] == separator) {
      out.erase(at, current.size());
      from = at;
    } else {
      from = at + 1;
    }
  }
  return out;
}

void PathListSortChildrenFirst(std::vector<std::string>& paths) {
  // An exchange sort; the pass limit guarantees an end whatever the locale's order does.
  for (std::size_t pass = 0; pass < paths.size(); ++pass) {
    bool exchanged = false;
    for (std::size_t i = 0; i + 1 < paths.size(); ++i) {
      if (MustExchange(paths[i], paths[i + 1])) {
        std::swap(paths[i], paths[i + 1]);
        exchanged = true;
      }
    }
    if (!exchanged) break;
  }
}

void PathListAddSlashVariants(std::vector<std::string>& paths, char separator) {
  for (std::size_t i = paths.size(); i-- > 0;) {
    const std::string& entry = paths[i];
    if (entry.empty() || entry.back() == separator) continue;
    std::string variant = entry + separator;
    if (i > 0 && paths[i - 1] == variant) continue;
    paths.insert(paths.begin() + static_cast<std::ptrdiff_t>(i), std::move(variant));
  }
}

}  // namespace velmora
