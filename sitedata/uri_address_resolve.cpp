// References resolved against the address of the page they are written on, the way
// browsers resolve them: the generic rules for a relative reference, with the few
// differences browsers make for the web's own schemes.

#include <algorithm>
#include <initializer_list>

#include "foundation/ascii_text.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

bool IsSchemeChar(char c) {
  return IsAsciiAlnum(c) || c == '+' || c == '-' || c == '.';
}

bool IsSchemeIn(std::string_view scheme, std::initializer_list<std::string_view> schemes) {
  return std::any_of(schemes.begin(), schemes.end(), [scheme](std::string_view s) { return EqualsNoCase(scheme, s); });
}

// Schemes whose addresses name a host and a path; browsers read a backslash as "/" in
// them, and "http:x" on an http page as the relative "x".
bool IsSpecialScheme(std::string_view scheme) {
  return IsSchemeIn(scheme, {"http", "https", "ftp", "file", "ws", "wss"});
}

// The five components of a reference. Absent components differ from empty ones: "?"
// alone has an empty query, a reference without "?" has none.
struct Components {
  std::string_view scheme;  // without its ":"; empty when absent
  std::string_view authority;
  std::string_view path;
  std::string_view query;     // without its "?"
  std::string_view fragment;  // without its "#"
  bool has_authority = false;
  bool has_query = false;
  bool has_fragment = false;
};

// Takes a reference apart at its delimiters.
Components Split(std::string_view text) {
  Components parts;
  if (const std::size_t scheme = UriSchemeLength(text); scheme != 0) {
    parts.scheme = text.substr(0, scheme - 1);
    text.remove_prefix(scheme);
  }
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    parts.has_fragment = true;
    parts.fragment = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  if (const std::size_t question = text.find('?'); question != std::string_view::npos) {
    parts.has_query = true;
    parts.query = text.substr(question + 1);
    text = text.substr(0, question);
  }
  if (text.starts_with("//")) {
    const std::size_t end = std::min(text.find('/', 2), text.size());
    parts.has_authority = true;
    parts.authority = text.substr(2, end - 2);
    text.remove_prefix(end);
  }
  parts.path = text;
  return parts;
}

// A single-dot segment, written plainly or with its dot escaped ("%2e"), as browsers read it.
bool IsDot(std::string_view segment) {
  return segment == "." || EqualsNoCase(segment, "%2e");
}

bool IsDoubleDot(std::string_view segment) {
  if (segment == "..") return true;
  if (segment.size() < 4) return false;
  return EqualsNoCase(segment, ".%2e") || EqualsNoCase(segment, "%2e.") || EqualsNoCase(segment, "%2e%2e");
}

// Whether any segment of the path could be a dot segment: most paths have none and are
// kept as they are.
bool MayHoldDotSegments(std::string_view path) {
  for (std::size_t at = 0; at < path.size(); ++at) {
    const bool segment_start = at == 0 || path[at - 1] == '/';
    if (segment_start && (path[at] == '.' || path[at] == '%')) return true;
  }
  return false;
}

// Appends the segments of a relative `path` to `out`, without "." and "..". The text of
// `out` from `top` on is a path free of dot segments that is empty or ends with "/"; a ".."
// goes up one segment of it, never below `top`. A dot segment at the end leaves the path
// ending with "/".
void AppendSegments(std::string& out, std::size_t top, std::string_view path) {
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view segment = path.substr(at, end - at);
    const bool last = end == path.size();
    if (IsDoubleDot(segment)) {
      if (out.size() > top) {
        // `out` ends with "/" here: drop the segment before it.
        const std::size_t before = out.rfind('/', out.size() - 2);
        out.resize(before == std::string::npos || before + 1 < top ? top : before + 1);
      }
    } else if (!IsDot(segment)) {
      out.append(segment);
      if (!last) out.push_back('/');
    }
    at = end + 1;
  }
}

// Appends `path` to `out` without its "." and ".." segments; returns where the path's
// segments begin in `out` (after its leading "/").
std::size_t AppendWithoutDotSegments(std::string& out, std::string_view path) {
  const bool rooted = path.starts_with('/');
  const std::size_t top = out.size() + (rooted ? 1 : 0);
  if (!MayHoldDotSegments(path)) {
    out.append(path);
  } else {
    if (rooted) out.push_back('/');
    AppendSegments(out, top, path.substr(rooted ? 1 : 0));
  }
  return top;
}

void AppendQueryAndFragment(std::string& out, const Components& parts, bool with_query) {
  if (with_query && parts.has_query) out.append("?").append(parts.query);
  if (parts.has_fragment) out.append("#").append(parts.fragment);
}

void AppendSchemeAndAuthority(std::string& out, std::string_view scheme, const Components& authority) {
  if (!scheme.empty()) out.append(scheme).push_back(':');
  if (authority.has_authority) out.append("//").append(authority.authority);
}

}  // namespace

std::size_t UriSchemeLength(std::string_view text) {
  if (text.empty() || !IsAsciiLetter(text[0])) return 0;
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (text[at] == ':') return at + 1;
    if (!IsSchemeChar(text[at])) return 0;
  }
  return 0;
}

bool UriHasOtherScheme(std::string_view reference) {
  const std::size_t length = UriSchemeLength(reference);
  if (length == 0 || PathIsLocal(reference) || StartsWithNoCase(reference, "www.")) return false;
  return !IsSchemeIn(reference.substr(0, length - 1), {"http", "https", "ftp", "file"});
}

namespace {

// Browsers read a backslash before the query as "/" in the special schemes ("\\host\x"
// is "//host/x"). Returns the reference to resolve, held in `storage` when changed.
std::string_view WithBrowserSlashes(std::string_view reference, std::string_view base_scheme, std::string& storage) {
  const std::size_t scheme_length = UriSchemeLength(reference);
  const std::string_view own_scheme = reference.substr(0, scheme_length == 0 ? 0 : scheme_length - 1);
  if (!IsSpecialScheme(own_scheme.empty() ? base_scheme : own_scheme)) return reference;
  const std::size_t end = std::min(reference.find_first_of("?#"), reference.size());
  if (reference.substr(0, end).find('\\') == std::string_view::npos) return reference;
  storage.assign(reference);
  std::replace(storage.begin(), storage.begin() + static_cast<std::ptrdiff_t>(end), '\\', '/');
  return storage;
}

// The reference's parts as a browser reads a special scheme without its slashes.
Components SplitReference(std::string_view reference, const Components& from, std::string& storage) {
  Components ref = Split(reference);
  if (ref.scheme.empty() || ref.has_authority || !IsSpecialScheme(ref.scheme)) return ref;
  if (EqualsNoCase(ref.scheme, from.scheme)) {
    // "http:x" on an http page is the relative "x" to a browser.
    ref.scheme = {};
  } else if (!EqualsNoCase(ref.scheme, "file")) {
    // Another web scheme names a host even without its slashes: "https:host/x".
    const std::string_view rest = reference.substr(ref.scheme.size() + 1);
    storage.assign(ref.scheme).append("://").append(rest.substr(std::min(rest.find_first_not_of('/'), rest.size())));
    ref = Split(storage);
  }
  return ref;
}

}  // namespace

std::string UriResolveReference(std::string_view base, std::string_view reference) {
  const Components from = Split(base);
  std::string normalised;
  reference = WithBrowserSlashes(reference, from.scheme, normalised);
  std::string with_authority;
  const Components ref = SplitReference(reference, from, with_authority);

  std::string out;
  out.reserve(base.size() + reference.size());
  if (!ref.scheme.empty()) {
    AppendSchemeAndAuthority(out, ref.scheme, ref);
    // An opaque path ("data:...", "mailto:...") has no segments to resolve.
    if (ref.has_authority || ref.path.starts_with('/') || IsSpecialScheme(ref.scheme)) {
      AppendWithoutDotSegments(out, ref.path);
    } else {
      out.append(ref.path);
    }
    AppendQueryAndFragment(out, ref, true);
    return out;
  }
  if (ref.has_authority) {
    AppendSchemeAndAuthority(out, from.scheme, ref);
    AppendWithoutDotSegments(out, ref.path);
    AppendQueryAndFragment(out, ref, true);
    return out;
  }
  AppendSchemeAndAuthority(out, from.scheme, from);
  if (ref.path.empty()) {
    // Only a query, a fragment or nothing: the base's path, and its query unless one is given.
    AppendWithoutDotSegments(out, from.path);
    if (ref.has_query) {
      AppendQueryAndFragment(out, ref, true);
    } else {
      if (from.has_query) out.append("?").append(from.query);
      AppendQueryAndFragment(out, ref, false);
    }
    return out;
  }
  if (ref.path.starts_with('/')) {
    AppendWithoutDotSegments(out, ref.path);
  } else {
    // The reference replaces the base's last segment; a base with a host and no path
    // stands for "/".
    std::string_view directory;
    if (const std::size_t slash = from.path.rfind('/'); slash != std::string_view::npos) {
      directory = from.path.substr(0, slash + 1);
    } else if (from.has_authority) {
      directory = "/";
    }
    const std::size_t top = AppendWithoutDotSegments(out, directory);
    if (MayHoldDotSegments(ref.path)) {
      AppendSegments(out, top, ref.path);
    } else {
      out.append(ref.path);
    }
  }
  AppendQueryAndFragment(out, ref, true);
  return out;
}

}  // namespace velmora
