#pragma once

// Address text: taking an address apart, testing its kind, percent-encoding and
// decoding it, and removing dot segments.
//
// Every function is stateless and lock-free: any thread may call it. Addresses are
// 8-bit text in the system code page (foundation/text_mode.h). Positions reported to
// callers are 1-based, 0 meaning "none".
//
// Forms recognised: web addresses ("scheme://host[:port][/path][?query][#fragment]"),
// "www." addresses, protocol-relative "//host" addresses, local paths (UNC paths
// "\\server\share", drive paths "c:\dir", and file URLs "file:///srv/site/"), and
// relative references. A file URL counts wherever an "http://" or "https://" prefix is
// skipped, its root is "file://" + host + "/", and it is a local, absolute address.
//
// Scheme tests ignore letter case, but "://" must follow exactly. Only ASCII bytes are
// ever searched for as delimiters; they never occur inside a multi-byte character of
// the code pages the text mode supports, so byte searches respect character stepping.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Which characters percent-encoding keeps. Letters and digits are always kept, bytes
// of 128 or above always encoded.
//   0  - . _ ~ ! $ ( ) * + , / : ; [ ] and the backslash   (addresses, backslash fix-up on)
//   1  as 0 without the backslash                          (requests; cleaned links)
//   2  - . _ ~ ! $ ( ) * +                                 (an address as a parameter value)
//   3  ! $ ( ) * +, hex digits in lower case
//   4  as 2                                                (form field values)
using UriEncodeLevel = int;

// Percent-encodes every character the level does not keep: the character's UTF-8
// bytes (converted from the code page) as "%XX".
std::string UriPercentEncode(std::string_view text, UriEncodeLevel level);
// Decodes "%XX" escapes. A run of adjacent escapes is decoded as UTF-8 into the code
// page; bytes that are not valid UTF-8 are kept as they are. A "%" not followed by two
// hex digits is copied together with the characters read after it.
std::string UriPercentDecode(std::string_view text);

// Decodes and re-encodes the path (between the authority and the query/fragment).
std::string UriEncodePath(std::string_view address, UriEncodeLevel level);
// Decodes and re-encodes every query value ("name=value" pieces split at "&" and ";");
// names, separators, pieces without "=" and the fragment stay as written.
std::string UriEncodeQuery(std::string_view address, UriEncodeLevel level);
std::string UriEncodePathAndQuery(std::string_view address, UriEncodeLevel level);
// Every space before the first "?" or "#" becomes "%20".
std::string UriEncodeSpaces(std::string_view address);

// The root is scheme + "://" + authority, optionally followed by one "/"; it is copied
// in the case in which it is written. Without a recognised scheme ("http://",
// "https://", "ftp://", "file://") the root is empty when `scheme_only` is set, else the
// first segment ("/dir" of "/dir/x", "dir" of "dir/x", the whole text without "/").
// `slash_if_path` appends "/" when a path follows the root, `slash_if_no_path` when
// nothing or only a query or fragment does.
std::string UriGetRoot(std::string_view address, bool scheme_only, bool slash_if_path, bool slash_if_no_path);
// Length in bytes of the root UriGetRoot would return without any added slash, and
// whether a path ("/") follows it. Allocation-free core of the root functions.
struct UriRootExtent {
  std::size_t length = 0;
  bool path_follows = false;  // the root ended at a "/"
};
UriRootExtent UriFindRoot(std::string_view address, bool scheme_only);

struct UriRootSplitResult {
  std::string root;       // as UriGetRoot with slash_if_no_path off
  std::string remainder;  // the address after the root's length
};
UriRootSplitResult UriSplitRoot(std::string_view address, bool scheme_only, bool slash_if_path);
// The address with its scheme root lower-cased; path, query and fragment keep their case.
std::string UriLowerCaseRoot(std::string_view address);

// Directory-like: after cutting before the first "?", "#" or "@", no "." follows the last
// "/" (and, with `require_slash`, the text ends with "/"). `last_slash_pos` receives the
// 1-based position of the last "/" of the cut text, 0 when none.
bool UriIsDirectoryLike(std::string_view text, bool require_slash, std::size_t* last_slash_pos = nullptr);
// The text when directory-like, else the text up to and including its last "/", else empty.
std::string UriCutToDirectory(std::string_view text, bool require_slash);
// Directory and file name of an address; backslashes count as "/", the host or share
// never counts as a directory. "http://host/dir" is a directory whose file name part is "dir".
std::string UriGetDirectoryPart(std::string_view address);
std::string UriGetFileNamePart(std::string_view address);
// The trimmed address cut before its first "?", then "#", then "@".
std::string UriStripQuery(std::string_view address);
// The folder of an address with a trailing separator ("/" or backslash as the address
// uses them, `default_separator` when it has none).
std::string UriGetFolder(std::string_view address, char default_separator);
std::string UriGetFileName(std::string_view address);
std::string UriGetFileExt(std::string_view address);
// Extension with its dot, chosen by the kind of the address, or empty.
std::string UriGetExtension(std::string_view address);
// "*" + extension, or "/" when there is none.
std::string UriGetExtensionMask(std::string_view address);

bool UriIsFtp(std::string_view address);
// "http://x", "www.ab": yes; "www.a", "http://www.a", file URLs: no.
bool UriIsWebAddress(std::string_view address);
bool UriIsAbsolute(std::string_view address);
bool UriIsSiteRoot(std::string_view address);
bool PathIsLocal(std::string_view address);
bool UriIsLocalhost(std::string_view address);
bool UriHasSubdomain(std::string_view address);
// Begins with "http://www." or "https://www."; `pos_after_slashes` receives the 1-based
// position after "//" (0 when the answer is no).
bool UriStartsWithWww(std::string_view address, std::size_t* pos_after_slashes = nullptr);

// Port of an "http://" or "https://" address, only when written before a "/".
int UriGetPort(std::string_view address);
std::string UriGetPortText(std::string_view address);
// Inserts ":port" before the first "/" after the host; no when a port is already written
// or no "/" follows the host.
bool UriInsertPort(std::string& address, int port);

std::string PathAddTrailingSlash(std::string_view text, bool also_backslash);
std::string PathRemoveTrailingSlash(std::string_view text, bool also_backslash);

// Removes "../" and "./" segments of a path (the part after the root, without query or
// fragment). A ".." with no segment before it is dropped; a leading separator is kept.
std::string UriResolveDotSegments(std::string_view path, char separator = '/');

// Length of the scheme a reference begins with, its ":" included ("mailto:" of
// "mailto:x"): a letter, then letters, digits, "+", "-" or "."; 0 when there is none.
std::size_t UriSchemeLength(std::string_view text);
// Whether a reference names something other than a file to fetch: it begins with a scheme
// other than http, https, ftp and file ("data:", "blob:", "about:", "javascript:",
// "mailto:", "tel:", ...). Drive paths ("c:\dir") and "www." addresses have no scheme.
bool UriHasOtherScheme(std::string_view reference);
// The address a reference found on the page at `base` names, resolved as browsers do:
// scheme, host and port from the base unless the reference gives them ("//host/x"); a
// path not beginning with "/" replaces the base's last segment; "." and ".." segments
// removed; the base's query kept only for a reference without path and query ("#f",
// ""), its fragment never. In http, https, ftp and file addresses a backslash before the
// query counts as "/", and "http:x" on an http page is the relative "x". Case, escapes
// and everything else stay as written.
std::string UriResolveReference(std::string_view base, std::string_view reference);

// Content-Type header value -> content kind code (low byte) | charset code << 8.
uint16_t ContentTypeDecode(std::string_view value);

// The first date written as year-month-day in an address ("/2010/05/12/"), or a
// default-constructed (zero, not ok()) date.
std::chrono::year_month_day UriFindDate(std::string_view address);

// Orders paths so that a path extending another by further segments comes before it.
void PathListSortChildrenFirst(std::vector<std::string>& paths);
// Adds, before each entry not ending with `separator`, the entry + separator (unless
// the entry before it is already exactly that).
void PathListAddSlashVariants(std::vector<std::string>& paths, char separator);

// Fixed number notation of the website data files: "." decimal separator, at most six
// decimals, no trailing zeros, no thousands separators.
class TkxUriCommons {
 public:
  TkxUriCommons() = delete;
  static std::string FloatToXmlText(double value);
  static std::string FloatToXmlText(float value);
  // `default_value` when the text is not a number.
  static double XmlTextToFloat(std::string_view text, double default_value);
  static float XmlTextToFloat(std::string_view text, float default_value);
};

}  // namespace velmora
