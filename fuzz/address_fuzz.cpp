// Arbitrary bytes through the address functions. Besides the sanitizers' checks, the
// promises the functions make are asserted: encoding keeps only what its level keeps and
// decoding undoes it, roots are prefixes of the address, dot segments are gone after
// resolving, and content-type codes stay inside their tables.
//
// The first byte picks the code page (UTF-8 or windows-1252) and the encoding level; the
// rest is the address.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/ascii_text.h"
#include "foundation/code_tables.h"
#include "foundation/text_mode.h"
#include "fuzz/fuzz_check.h"
#include "sitedata/uri_address.h"

using namespace velmora;

namespace {

// Bytes windows-1252 leaves undefined: they leave the code page as their Latin-1
// character and cannot come back.
bool HasUndefinedWindows1252Byte(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return true;
  }
  return false;
}

// Every byte of an encoded text is ASCII, and every "%" starts a complete escape.
void CheckEncodedForm(std::string_view encoded) {
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    Check(static_cast<unsigned char>(encoded[i]) < 0x80);
    if (encoded[i] == '%')
      Check(i + 2 < encoded.size() && HexDigitValue(encoded[i + 1]) >= 0 && HexDigitValue(encoded[i + 2]) >= 0);
  }
}

void CheckEncoding(std::string_view text, UriEncodeLevel level) {
  const std::string encoded = UriPercentEncode(text, level);
  CheckEncodedForm(encoded);
  const std::string decoded = UriPercentDecode(encoded);
  const bool round_trips = SystemCodePageIsUtf8() ? IsValidUtf8(text) : !HasUndefinedWindows1252Byte(text);
  if (round_trips) Check(decoded == text);

  // Decoding never grows a text: an escape is three bytes for one, and a UTF-8 run turned
  // into a single-byte code page only shrinks.
  Check(UriPercentDecode(text).size() <= text.size());

  // Re-encoding a path or query is stable once done: its output decodes to valid text.
  const std::string path = UriEncodePathAndQuery(text, level);
  if (SystemCodePageIsUtf8()) Check(UriEncodePathAndQuery(path, level) == path);
  const std::string spaces = UriEncodeSpaces(text);
  Check(spaces.size() >= text.size());
}

void CheckRoots(std::string_view address) {
  for (const bool scheme_only : {false, true}) {
    const UriRootExtent extent = UriFindRoot(address, scheme_only);
    Check(extent.length <= address.size());
    Check(!extent.path_follows || (extent.length < address.size() && address[extent.length] == '/'));
    const std::string bare = UriGetRoot(address, scheme_only, false, false);
    Check(bare == address.substr(0, extent.length));
    for (const bool slash_if_path : {false, true}) {
      const UriRootSplitResult split = UriSplitRoot(address, scheme_only, slash_if_path);
      Check(split.root.size() <= address.size() && address.starts_with(split.root));
      Check(split.root + split.remainder == address);
    }
  }
  const std::string lowered = UriLowerCaseRoot(address);
  Check(lowered.size() == address.size());

  std::size_t last_slash = 0;
  UriIsDirectoryLike(address, false, &last_slash);
  Check(last_slash <= address.size() && (last_slash == 0 || address[last_slash - 1] == '/'));
  const std::string directory = UriCutToDirectory(address, true);
  Check(address.starts_with(directory));

  UriGetDirectoryPart(address);
  UriGetFileNamePart(address);
  Check(UriStripQuery(address).size() <= address.size());
  UriGetFolder(address, '/');
  UriGetFileName(address);
  UriGetFileExt(address);
  const std::string extension = UriGetExtension(address);
  Check(extension.empty() || extension.front() == '.');
  UriGetExtensionMask(address);
  UriIsFtp(address);
  UriIsWebAddress(address);
  UriIsAbsolute(address);
  UriIsSiteRoot(address);
  PathIsLocal(address);
  UriIsLocalhost(address);
  UriHasSubdomain(address);
  std::size_t after_slashes = 0;
  if (UriStartsWithWww(address, &after_slashes)) Check(after_slashes > 0 && after_slashes <= address.size());
  UriGetPort(address);
  UriGetPortText(address);
  std::string with_port(address);
  if (UriInsertPort(with_port, 8080)) Check(with_port.size() == address.size() + 5);
  PathAddTrailingSlash(address, true);
  Check(PathRemoveTrailingSlash(address, true).size() <= address.size());
  const auto date = UriFindDate(address);
  Check(date == std::chrono::year_month_day{} || date.ok());
}

// No "../" or "./" segment is left: at the start of the path or after a separator.
void CheckDotSegments(std::string_view path, char separator) {
  const std::string resolved = UriResolveDotSegments(path, separator);
  Check(resolved.size() <= path.size());
  for (const std::string& segment : {std::string{'.', '.', separator}, std::string{'.', separator}}) {
    for (std::size_t at = resolved.find(segment); at != std::string::npos; at = resolved.find(segment, at + 1)) {
      Check(at != 0 && resolved[at - 1] != separator);
    }
  }
}

// A reference resolved against a web page: the page's scheme and host unless it names its
// own, and no dot segment left in the path of a web address.
void CheckResolution(std::string_view text) {
  const std::size_t split = text.find('\n');
  const std::string_view reference = split == std::string_view::npos ? text : text.substr(split + 1);
  const std::string base = "http://host/" + std::string(text.substr(0, std::min(split, text.size())));
  const std::string resolved = UriResolveReference(base, reference);
  if (UriSchemeLength(reference) == 0) Check(resolved.starts_with("http:"));
  if (!resolved.starts_with("http://")) return;
  const std::size_t path = std::min(resolved.find_first_of("/?#", 7), resolved.size());
  const std::string_view segments = std::string_view(resolved).substr(path, resolved.find_first_of("?#", path) - path);
  for (std::size_t at = 0; at < segments.size();) {
    const std::size_t end = std::min(segments.find('/', at), segments.size());
    const std::string_view segment = segments.substr(at, end - at);
    Check(segment != "." && segment != "..");
    at = end + 1;
  }
}

void CheckContentType(std::string_view value) {
  const uint16_t codes = ContentTypeDecode(value);
  Check((codes & 0xFF) < kContentKindCount);
  Check((codes >> 8) < kCharsetCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool windows_1252 = (data[0] & 0x80) != 0;
  if (windows_1252 == SystemCodePageIsUtf8()) SetSystemCodePage(windows_1252 ? "WINDOWS-1252" : "UTF-8");
  const UriEncodeLevel level = data[0] % 6;  // 5 is an unknown level: letters and digits only
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  CheckEncoding(text, level);
  CheckRoots(text);
  CheckDotSegments(text, '/');
  CheckDotSegments(text, '\\');
  CheckContentType(text);
  CheckResolution(text);
  return 0;
}
