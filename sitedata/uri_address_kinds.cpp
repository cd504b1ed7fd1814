// Kind tests: web, absolute, FTP, site root, local path, localhost, subdomain, "www.".

#include "sitedata/uri_address.h"
#include "sitedata/uri_address_scan.h"

namespace velmora {

using namespace uri_scan;

bool UriIsWebAddress(std::string_view address) {
  std::string_view text = SkipLeadingBlanks(address);
  bool has_scheme = false;
  // A leading "h" commits the text to an http scheme with something after it, so "host.com"
  // returns false here.
  if (!text.empty() && AsciiLower(text[0]) == 'h') {
    const std::size_t scheme = HttpSchemeLength(text);
    if (scheme == 0) return false;
    text.remove_prefix(scheme);
    if (text.empty()) return false;
    has_scheme = true;
  }
  if (StartsWithNoCase(text, "www.")) {
    const std::string_view host = text.substr(4);
    // "www.a" is too short to be a host: a first character other than "." needs a second.
    if (!host.empty() && host[0] != '.') return host.size() >= 2;
    // An empty host counts only after a scheme; a host beginning with "." is accepted.
    return has_scheme || !host.empty();
  }
  return has_scheme;
}

bool UriIsAbsolute(std::string_view address) {
  const std::string_view text = SkipLeadingBlanks(address);
  if (StartsWithNoCase(text, "www.") || StartsWithNoCase(text, "news:")) return true;
  // "//host" counts only when a letter, digit or non-ASCII byte follows the slashes, so "///x"
  // does not.
  if (text.size() >= 3 && text[0] == '/' && text[1] == '/') {
    const char c = text[2];
    if (IsAsciiLetter(c) || IsAsciiDigit(c) || static_cast<unsigned char>(c) >= 0x80) return true;
  }
  for (std::string_view scheme : {"ftp://", "ftps://", "http://", "https://", "telnet://", "gopher://", "file://"})
    if (StartsWithNoCase(text, scheme)) return true;
  return false;
}

bool UriIsFtp(std::string_view address) {
  return StartsWithNoCase(TrimBlanks(address), "ftp://");
}

bool UriIsSiteRoot(std::string_view address) {
  std::string_view text = SkipLeadingBlanks(address);
  if (!SkipSchemeAndWww(text, 1)) return false;  // "www." and one host character
  const std::size_t slash = text.find('/');
  return slash != std::string_view::npos && slash + 1 == text.size();
}

bool PathIsLocal(std::string_view address) {
  const std::string_view text = TrimBlanks(address);
  // A drive letter must be followed by ":\", so "c:/x" is not local.
  if (StartsWithNoCase(text, "\\\\") || FileSchemeLength(text) != 0) return true;
  const char drive = AsciiLower(text.empty() ? '\0' : text[0]);
  return text.size() >= 3 && drive >= 'a' && drive <= 'z' && text[1] == ':' && text[2] == '\\';
}

bool UriIsLocalhost(std::string_view address) {
  // Blanks are not skipped. When the rest holds a "/", the name must come right before some "/",
  // as in "dev.localhost/x"; without one, the name must end the rest.
  std::string_view rest = address.substr(SkippedSchemeLength(address));
  if (StartsWithNoCase(rest, "localhost") || StartsWithNoCase(rest, "127.0.0.1")) return true;
  if (rest.find('/') != std::string_view::npos)
    return ContainsNoCase(rest, "localhost/") || ContainsNoCase(rest, "127.0.0.1/");
  return EndsWithNoCase(rest, "localhost") || EndsWithNoCase(rest, "127.0.0.1");
}

bool UriHasSubdomain(std::string_view address) {
  const std::size_t scheme = HttpSchemeLength(address);
  if (scheme == 0) return false;
  const std::string_view host = CutBefore(address.substr(scheme), "/");
  std::size_t dots = 0;
  for (char c : host) dots += c == '.';
  return dots >= 2;
}

bool UriStartsWithWww(std::string_view address, std::size_t* pos_after_slashes) {
  const std::size_t scheme = HttpSchemeLength(address);
  const bool www = scheme != 0 && StartsWithNoCase(address.substr(scheme), "www.");
  if (pos_after_slashes) *pos_after_slashes = www ? scheme + 1 : 0;
  return www;
}

}  // namespace velmora
