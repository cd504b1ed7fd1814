// Arbitrary references resolved against arbitrary http pages, compared with the
// algorithm of RFC 3986 section 5.2 written plainly here (its parsing regular expression,
// merge and remove_dot_segments), on the inputs where the two must agree: no backslash
// (browsers read it as "/"), a reference without a scheme or with one that is not a web
// scheme and names a hierarchical path, and a page whose path holds no dot segment (the
// RFC keeps such a base path as it is for a reference of only a query or fragment,
// browsers do not).
//
// The input is the page's address after "http://", a line break, and the reference.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/ascii_text.h"
#include "fuzz/fuzz_check.h"
#include "sitedata/uri_address.h"

using namespace velmora;

namespace {

struct Reference {
  std::optional<std::string_view> scheme, authority, query, fragment;
  std::string_view path;
};

// ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
Reference Parse(std::string_view text) {
  Reference r;
  if (const std::size_t colon = text.find_first_of(":/?#");
      colon != std::string_view::npos && colon > 0 && text[colon] == ':') {
    r.scheme = text.substr(0, colon);
    text.remove_prefix(colon + 1);
  }
  if (text.starts_with("//")) {
    const std::size_t end = std::min(text.find_first_of("/?#", 2), text.size());
    r.authority = text.substr(2, end - 2);
    text.remove_prefix(end);
  }
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    r.fragment = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  if (const std::size_t question = text.find('?'); question != std::string_view::npos) {
    r.query = text.substr(question + 1);
    text = text.substr(0, question);
  }
  r.path = text;
  return r;
}

// Section 5.2.4, step by step over the input buffer.
std::string RemoveDotSegments(std::string_view in) {
  std::string out;
  while (!in.empty()) {
    if (in.starts_with("../")) {
      in.remove_prefix(3);
    } else if (in.starts_with("./")) {
      in.remove_prefix(2);
    } else if (in.starts_with("/./")) {
      in.remove_prefix(2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.starts_with("/../") || in == "/..") {
      in = in.size() == 3 ? std::string_view("/") : in.substr(3);
      const std::size_t slash = out.rfind('/');
      out.erase(slash == std::string::npos ? 0 : slash);
    } else if (in == "." || in == "..") {
      in = {};
    } else {
      const std::size_t next = in.find('/', 1);
      const std::size_t length = next == std::string_view::npos ? in.size() : next;
      out.append(in.substr(0, length));
      in.remove_prefix(length);
    }
  }
  return out;
}

// Sections 5.2.2 (strict), 5.2.3 and 5.3.
std::string Resolve(const Reference& base, const Reference& r) {
  Reference t;
  std::string path;
  if (r.scheme) {
    t = r;
    path = RemoveDotSegments(r.path);
  } else {
    t.scheme = base.scheme;
    if (r.authority) {
      t.authority = r.authority;
      path = RemoveDotSegments(r.path);
      t.query = r.query;
    } else {
      t.authority = base.authority;
      if (r.path.empty()) {
        path = base.path;
        t.query = r.query ? r.query : base.query;
      } else {
        if (r.path.starts_with('/')) {
          path = RemoveDotSegments(r.path);
        } else if (base.authority && base.path.empty()) {
          path = RemoveDotSegments("/" + std::string(r.path));
        } else {
          const std::size_t slash = base.path.rfind('/');
          const std::string merged =
              std::string(base.path.substr(0, slash == std::string_view::npos ? 0 : slash + 1)) + std::string(r.path);
          path = RemoveDotSegments(merged);
        }
        t.query = r.query;
      }
    }
    t.fragment = r.fragment;
  }
  std::string out;
  if (t.scheme) out.append(*t.scheme).append(":");
  if (t.authority) out.append("//").append(*t.authority);
  out.append(path);
  if (t.query) out.append("?").append(*t.query);
  if (t.fragment) out.append("#").append(*t.fragment);
  return out;
}

bool HasDotSegment(std::string_view path) {
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view segment = path.substr(at, end - at);
    if (segment == "." || segment == "..") return true;
    at = end + 1;
  }
  return false;
}

bool IsWebScheme(std::string_view scheme) {
  for (std::string_view web : {"http", "https", "ftp", "file", "ws", "wss"}) {
    if (EqualsNoCase(scheme, web)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  if (split == std::string_view::npos) return 0;
  const std::string base = "http://" + std::string(input.substr(0, split));
  const std::string_view reference = input.substr(split + 1);
  const std::string resolved = UriResolveReference(base, reference);

  if (input.find('\\') != std::string_view::npos) return 0;
  const Reference parsed_base = Parse(base);
  const Reference parsed = Parse(reference);
  if (HasDotSegment(parsed_base.path)) return 0;
  // The schemes both read alike: none, or a scheme of letters, digits, "+", "-", "." that
  // is no web scheme and names a hierarchical path.
  if (parsed.scheme) {
    if (UriSchemeLength(reference) != parsed.scheme->size() + 1 || IsWebScheme(*parsed.scheme)) return 0;
    if (!parsed.authority && !parsed.path.starts_with('/')) return 0;
  } else if (UriSchemeLength(reference) != 0) {
    return 0;
  }
  Check(resolved == Resolve(parsed_base, parsed));
  return 0;
}
