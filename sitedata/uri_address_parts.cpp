// Taking an address apart: root, directory, folder, file name, extension and port.

#include <charconv>

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_address_scan.h"

namespace velmora {
namespace {

using namespace uri_scan;
constexpr auto npos = std::string_view::npos;

// Directory test over `text`, optionally reading backslashes as "/".
bool DirectoryLike(std::string_view text, bool backslash_is_slash, bool require_slash, std::size_t* last_slash_pos) {
  // Cutting at "?", "#" or "@" keeps a dot or slash in a query out of the test.
  const std::string_view cut = CutBefore(text, "?#@");
  const std::size_t slash = backslash_is_slash ? FindLastOfSet(cut, "/\\") : cut.rfind('/');
  // The position is just past the last separator and relative to `text`, or 0 when there is none.
  if (last_slash_pos) *last_slash_pos = slash == npos ? 0 : slash + 1;
  if (require_slash && (cut.empty() || !(cut.back() == '/' || (backslash_is_slash && cut.back() == '\\'))))
    return false;
  // Directory-like means no dot, or a last dot before the last separator: "a.b/c" is, "a/b.c" is
  // not.
  const std::size_t dot = cut.rfind('.');
  return dot == npos || (slash != npos && dot < slash);
}

struct DirectorySplit {
  bool has_directory = false;  // a "/" ends the host or share
  bool directory_like = false;
  std::size_t last_slash = 0;  // 0-based offset of the directory's last "/" in the address
};

// Backslashes count as "/"; a scheme, or else a drive letter and a leading "//", is
// skipped; the first "/" after that ends the host or share.
DirectorySplit SplitDirectory(std::string_view address) {
  std::size_t start = RootSchemeLength(address);
  if (start == 0) {
    if (address.size() >= 2 && IsAsciiLetter(address[0]) && address[1] == ':') start = 2;
    if (address.size() >= start + 2 && IsPathSeparator(address[start]) && IsPathSeparator(address[start + 1]))
      start += 2;
  }
  DirectorySplit split;
  const std::size_t host_end = FindFirstOfSet(address, "/\\", start);
  // No separator after the host means no directory, and last_slash stays 0.
  if (host_end == npos) return split;
  split.has_directory = true;
  std::size_t slash_pos = 0;
  // With "c:\dir\f.txt" and no scheme found, the share ends at offset 2, DirectoryLike on
  // "dir\f.txt" gives slash_pos 4 and last_slash becomes 6, so the directory part is "c:\dir\" and
  // the file name is "f.txt".
  split.directory_like = DirectoryLike(address.substr(host_end + 1), true, false, &slash_pos);
  split.last_slash = host_end + slash_pos;  // slash_pos 0 maps to the host's own "/"
  return split;
}

std::string_view StripQueryView(std::string_view address) {
  return CutBefore(TrimBlanks(address), "?#@");
}

// The part of `text` that follows its last "." when no character of `blockers` follows it.
std::string_view ExtensionAfterLastDot(std::string_view text, std::string_view blockers) {
  const std::size_t dot = text.rfind('.');
  if (dot == npos) return {};
  const std::string_view extension = text.substr(dot);
  // The extension keeps its dot, and any blocker after the dot empties it: "a.b/c" with "/" gives
  // nothing.
  return FindFirstOfSet(extension, blockers) == npos ? extension : std::string_view{};
}

// Extension of the last path segment of a web (or file) address; empty without a path.
std::string_view WebExtension(std::string_view address) {
  std::string_view rest = CutBefore(address.substr(SkippedSchemeLength(address)), "?#");
  const std::size_t slash = rest.find('/');
  if (slash == npos) return {};
  return ExtensionAfterLastDot(CutBefore(rest.substr(slash + 1), "@"), "/");
}

// The port text of an "http://" or "https://" address: between a ":" and the "/" that
// ends the authority. Empty view with found=false when there is none.
struct PortSpan {
  bool found = false;
  std::size_t colon = 0;
  std::size_t slash = 0;
};

PortSpan FindPort(std::string_view address) {
  PortSpan span;
  const std::size_t start = HttpSchemeLength(address);
  if (start == 0) return span;
  const std::size_t end = FindFirstOfSet(address, "/?#", start);
  if (end == npos || address[end] != '/') return span;
  const std::size_t colon = address.find(':', start);
  if (colon == npos || colon > end) return span;
  span = {true, colon, end};
  return span;
}

}  // namespace

UriRootExtent UriFindRoot(std::string_view address, bool scheme_only) {
  const std::size_t scheme = RootSchemeLength(address);
  std::size_t end;
  if (scheme != 0) {
    // The authority ends at the first "/", "?" or "#": a query that holds a "/" is no path.
    end = FindFirstOfSet(address, "/?#", scheme);
  } else if (scheme_only) {
    return {};
  } else {
    // Without a scheme the root runs to the first "/", a leading one included: "/a/b" has the root
    // "/a" with a path after it, and "a" has the root "a".
    end = address.find('/', address.starts_with('/') ? 1 : 0);
  }
  // No delimiter makes the whole address the root, with no path; empty input gives length 0.
  if (end == npos) return {address.size(), false};
  return {end, address[end] == '/'};
}

std::string UriGetRoot(std::string_view address, bool scheme_only, bool slash_if_path, bool slash_if_no_path) {
  const UriRootExtent root = UriFindRoot(address, scheme_only);
  // Length 0 (no scheme under scheme_only, or empty input) gives an empty root, with no slash
  // added.
  if (root.length == 0) return {};
  std::string out(address.substr(0, root.length));
  if (root.path_follows ? slash_if_path : slash_if_no_path) out += '/';
  return out;
}

UriRootSplitResult UriSplitRoot(std::string_view address, bool scheme_only, bool slash_if_path) {
  UriRootSplitResult result;
  result.root = UriGetRoot(address, scheme_only, slash_if_path, false);
  result.remainder = address.substr(std::min(result.root.size(), address.size()));
  return result;
}

std::string UriLowerCaseRoot(std::string_view address) {
  std::string out(address);
  // Only a root behind a scheme is lowered; without one the length is 0 and the text comes back
  // unchanged. The path always keeps its case.
  const std::size_t length = UriFindRoot(address, true).length;
  for (std::size_t i = 0; i < length; ++i) out[i] = LowerChar(out[i]);
  return out;
}

bool UriIsDirectoryLike(std::string_view text, bool require_slash, std::size_t* last_slash_pos) {
  return DirectoryLike(text, false, require_slash, last_slash_pos);
}

std::string UriCutToDirectory(std::string_view text, bool require_slash) {
  std::size_t last_slash = 0;
  // A file-like text is cut just past its last "/": "a/b.html" gives "a/", and "b.html" gives an
  // empty string.
  if (UriIsDirectoryLike(text, require_slash, &last_slash)) return std::string(text);
  return std::string(text.substr(0, last_slash));
}

std::string UriGetDirectoryPart(std::string_view address) {
  const DirectorySplit split = SplitDirectory(address);
  if (!split.has_directory) return {};
  if (split.directory_like) return std::string(address);
  return std::string(address.substr(0, split.last_slash + 1));
}

std::string UriGetFileNamePart(std::string_view address) {
  const DirectorySplit split = SplitDirectory(address);
  if (!split.has_directory) return std::string(address);
  return std::string(address.substr(split.last_slash + 1));
}

std::string UriStripQuery(std::string_view address) {
  return std::string(StripQueryView(address));
}

std::string UriGetFolder(std::string_view address, char default_separator) {
  const std::string_view text = StripQueryView(address);
  if (!text.empty() && IsPathSeparator(text.back())) return std::string(text);
  const std::size_t separator = FindLastOfSet(text, "/\\");
  const std::size_t dot = text.rfind('.');
  // A dot in the last segment marks a file, so the text is cut after the last separator: "a\b.txt"
  // gives "a\", and "b.txt" gives an empty string.
  if (dot != npos && (separator == npos || dot > separator))
    return std::string(text.substr(0, separator == npos ? 0 : separator + 1));
  std::string out(text);
  // Otherwise the last segment is a folder and gets a separator of the kind already used, or
  // default_separator when there is none: "a\b" gives "a\b\".
  out += separator == npos ? default_separator : text[separator];
  return out;
}

std::string UriGetFileName(std::string_view address) {
  std::string_view text = StripQueryView(address);
  const bool skipped = SkipSchemeAndWww(text, 0);
  const std::size_t separator = FindLastOfSet(text, "/\\");
  if (separator != npos) {
    text.remove_prefix(separator + 1);
  } else if (skipped) {
    return {};
  }
  const std::size_t drive_or_scheme = FindLastOfSet(text, "\\:");
  // A ":" left in the name, as in "c:f.txt", cuts it after the colon, giving "f.txt".
  if (drive_or_scheme != npos) text.remove_prefix(drive_or_scheme + 1);
  return std::string(text);
}

std::string UriGetFileExt(std::string_view address) {
  const std::string name = UriGetFileName(address);
  const std::size_t dot = name.rfind('.');
  // The last dot decides and the dot is kept: "a.tar.gz" gives ".gz".
  return dot == npos ? std::string() : name.substr(dot);
}

std::string UriGetExtension(std::string_view address) {
  // Web and file addresses take the extension of their last path segment; FTP addresses take the
  // text after the last dot when no "/" follows it.
  if (UriIsWebAddress(address) || FileSchemeLength(address) != 0) return std::string(WebExtension(address));
  if (UriIsFtp(address)) return std::string(ExtensionAfterLastDot(address, "/"));
  std::string_view name = address;
  // Local paths skip the web test, and their extension may not hold "\", ":" or "/", so "c:\a.b\c"
  // gives none.
  if (!PathIsLocal(address)) {
    const std::string_view web = WebExtension(address);
    if (!web.empty()) return std::string(web);
    // A relative name: its query, fragment or "@" part is no extension.
    name = CutBefore(address, "?#@");
  }
  return std::string(ExtensionAfterLastDot(name, "\\:/"));
}

std::string UriGetExtensionMask(std::string_view address) {
  const std::string extension = UriGetExtension(address);
  // "/" stands for an address without an extension; otherwise the mask is "*" and the extension,
  // e.g. "*.html".
  return extension.empty() ? std::string("/") : "*" + extension;
}

std::string UriGetPortText(std::string_view address) {
  const PortSpan span = FindPort(address);
  if (!span.found) return {};
  // The raw text between ":" and "/", which may be empty or hold non-digits.
  return std::string(address.substr(span.colon + 1, span.slash - span.colon - 1));
}

int UriGetPort(std::string_view address) {
  const PortSpan span = FindPort(address);
  if (!span.found) return -1;
  const std::string_view digits = address.substr(span.colon + 1, span.slash - span.colon - 1);
  // Signs, spaces, other non-digits and an empty port give -1; from_chars also fails, giving -1,
  // when the digits overflow an int.
  if (digits.empty() || FindFirstNotOfSet(digits, "0123456789") != npos) return -1;
  int port = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  return error == std::errc() && end == digits.data() + digits.size() ? port : -1;
}

bool UriInsertPort(std::string& address, int port) {
  const std::size_t start = HttpSchemeLength(address);
  if (start == 0) return false;
  const std::size_t stop = FindFirstOfSet(address, ":/?#", start);
  if (stop == std::string::npos || address[stop] != '/') return false;
  address.insert(stop, ":" + std::to_string(port));
  return true;
}

std::string PathAddTrailingSlash(std::string_view text, bool also_backslash) {
  std::string out(text);
  // Only "/" is ever added, and empty text becomes "/".
  if (out.empty() || !(out.back() == '/' || (also_backslash && out.back() == '\\'))) out += '/';
  return out;
}

std::string PathRemoveTrailingSlash(std::string_view text, bool also_backslash) {
  // At most one separator is removed: "a//" becomes "a/".
  if (!text.empty() && (text.back() == '/' || (also_backslash && text.back() == '\\'))) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace velmora
