/*
 * Parses raw response header text and resolves redirect targets. ParseRawHeaderText first rewrites
 * every line break to CR LF, then walks the lines. The first non-empty line is the status line;
 * later lines are matched by exact, case-sensitive prefixes. A Location value is passed through
 * ResolveRedirectLocation, which relies on DirectoryOf for relative values. HeaderValueOf is a
 * separate look-up by name over LF-split text.
 */
#include "crawler/fetch/header_parser.h"

#include <charconv>

#include "crawler/fetch/http_date.h"
#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

bool ParseNumber(std::string_view text, int32_t& value) {
  text = TrimSpaceTabCrLf(text);
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be the number: "12x" fails because the parse stops before "x".
  return error == std::errc() && end == text.data() + text.size();
}

// The address cut before its query or fragment, up to and including the last "/" of
// its path; the root with a "/" added when there is no path.
std::string DirectoryOf(std::string_view address) {
  const std::size_t cut = FindFirstOfSet(address, "?#");
  const std::string_view head = address.substr(0, cut);
  const UriRootExtent root = UriFindRoot(head, true);
  const std::size_t slash = head.rfind('/');
  // A "/" before the root's end belongs to the scheme's "//", so the address has no path. Without
  // a root, the whole cut address is kept with a "/" added.
  if (root.length == 0 || slash == std::string_view::npos || slash < root.length) {
    return std::string(head.substr(0, root.length > 0 ? root.length : head.size())) + "/";
  }
  return std::string(head.substr(0, slash + 1));
}

}  // namespace

std::string ResolveRedirectLocation(std::string_view current_address, std::string_view location) {
  if (location.empty()) return {};
  if (location.substr(0, 2) == "//") {
    const std::size_t colon = current_address.find("://");
    const std::string_view scheme = colon == std::string_view::npos ? "http" : current_address.substr(0, colon);
    return std::string(scheme) + ":" + std::string(location);
  }
  if (StartsWithNoCase(location, "http://") || StartsWithNoCase(location, "https://")) return std::string(location);
  if (location.front() == '/') {
    const UriRootExtent root = UriFindRoot(current_address, true);
    return std::string(current_address.substr(0, root.length)) + std::string(location);
  }
  return DirectoryOf(current_address) + std::string(location);
}

std::string NormaliseLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // A CR followed by LF is a single break; skipping the LF keeps "\r\n" from becoming two
      // breaks.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

TkxParsedHeaders ParseRawHeaderText(std::string_view raw, std::string_view current_address) {
  TkxParsedHeaders parsed;
  parsed.Text = NormaliseLineBreaks(raw);
  const std::string_view text = parsed.Text;
  bool first = true;
  std::size_t start = 0;
  // The "<=" lets the last line, which has no CR LF after it, be read; stepping two past the end
  // then ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = TrimSpaceTabCrLf(text.substr(start, end - start));
    start = end + 2;
    if (line.empty()) continue;
    if (first) {
      first = false;
      const std::size_t space = line.find(' ');
      if (space == std::string_view::npos) continue;
      std::string_view part = line.substr(space + 1);
      // The number ends at the next space or colon, so "HTTP/1.1 301 Moved" gives "301". A first
      // line that does not parse still counts as the status line.
      part = part.substr(0, part.find(' '));
      part = part.substr(0, part.find(':'));
      int32_t status = 0;
      if (ParseNumber(part, status) && status >= 0) {
        parsed.HasStatus = true;
        parsed.Status = status;
      }
      continue;
    }
    if (line.starts_with("Location:")) {
      parsed.RedirectTarget = ResolveRedirectLocation(current_address, TrimSpaceTabCrLf(line.substr(9)));
    } else if (line.starts_with("Last-Modified:")) {
      const double when = ParseHttpDate(TrimSpaceTabCrLf(line.substr(14)));
      // A date giving a value below 1 leaves LastModified at 0, which means none.
      if (when >= 1) parsed.LastModified = when;
    } else if (line.starts_with("Content-")) {
      const std::string_view rest = line.substr(8);
      if (rest.starts_with("Type:")) {
        parsed.HasContentType = true;
        parsed.HeaderKinds = ContentTypeDecode(TrimSpaceTabCrLf(rest.substr(5)));
      } else if (rest.starts_with("Length:")) {
        parsed.HasContentLength = true;
        // A length that is not a plain number still sets HasContentLength, with 0 as its value.
        if (!ParseNumber(rest.substr(7), parsed.ContentLength)) parsed.ContentLength = 0;
      } else if (rest.starts_with("Language:")) {
        parsed.ContentLanguage = std::string(TrimSpaceTabCrLf(rest.substr(9)));
      }
    }
  }
  return parsed;
}

std::string HeaderValueOf(std::string_view headers, std::string_view name) {
  std::size_t line = 0;
  while (line < headers.size()) {
    std::size_t end = headers.find('\n', line);
    if (end == std::string_view::npos) end = headers.size();
    const std::string_view text = headers.substr(line, end - line);
    // The colon must follow the name at once, so "Server" matches neither "Server-Timing:" nor
    // "Server :".
    if (text.size() > name.size() && text[name.size()] == ':' && StartsWithNoCase(text, name)) {
      return std::string(TrimBlanks(text.substr(name.size() + 1)));
    }
    line = end + 1;
  }
  return {};
}

}  // namespace velmora
