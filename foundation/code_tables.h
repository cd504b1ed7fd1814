#pragma once

// One-byte codes for character sets, content kinds and languages as the address
// records hold them, their names, and small helpers that classify files and texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Character sets. Family codes (1 "utf", 5 "iso", 7 "iso-8859", 18 "windows", 28 "koi8",
// 31 "euc") stand for a name of that family whose variant is not listed.
inline constexpr uint8_t kCharsetCount = 37;
std::string_view CharsetName(uint8_t code);  // top bit ignored; unknown codes give ""
uint8_t CharsetCode(std::string_view name);

// Content kinds (MIME types).
inline constexpr uint8_t kContentKindCount = 34;
std::string_view ContentKindName(uint8_t code);  // top bit ignored
uint8_t ContentKindCode(std::string_view mime_type);
// Names of codes 2 to 33 in code order, for filter lists.
std::vector<std::string> ContentKindNames();

// Languages: 0 not determined, 1 unknown (name empty), 2.. listed tags.
inline constexpr uint8_t kLanguageCount = 27;
std::string_view LanguageName(uint8_t code);  // top bit ignored
uint8_t LanguageCode(std::string_view tag);

enum class ByteOrderMark : uint8_t { None = 0, Utf8 = 1, Utf16BE = 2, Utf16LE = 3, Utf32BE = 4, Utf32LE = 5 };
// `first_bytes` must point at four readable bytes.
ByteOrderMark ByteOrderMarkKind(const unsigned char* first_bytes);

// Flags of a file kind judged by the address's extension: 8 page, 4 XML, 2 "ini", 1 "txt".
// When the extension is one of `known_extensions` (comma-free list entries, lower case)
// and `default_flags` is not 0, the default flags are returned instead.
uint32_t DocumentKindFlags(std::string_view address, const std::vector<std::string>& known_extensions,
                           uint32_t default_flags);

// Reads a UTF-8 text file (a leading byte-order mark is dropped) into the system code
// page. Unreadable or undecodable files give an empty text.
std::string LoadUtf8TextFile(const std::string& path);

// "htm,html,xhtml,..." and "xml,xhtml".
std::string_view PageExtensionsText();
std::string_view XmlExtensionsText();
const std::vector<std::string>& PageExtensions();
const std::vector<std::string>& XmlExtensions();
bool IsPageExtension(std::string_view lower_extension);
bool IsXmlExtension(std::string_view lower_extension);

}  // namespace velmora
