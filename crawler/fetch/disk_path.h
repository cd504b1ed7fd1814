#pragma once

// File URLs of local folders ("file:///srv/site/index.html") and the paths they name.

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

bool IsFileUrl(std::string_view address);
// A file URL without its query and fragment; any other address unchanged.
std::string_view DiskPathWithoutQuery(std::string_view address);
// The file system path a disk address names: a file URL (host empty or "localhost")
// percent-decoded, or an absolute path as it is. Windows forms (UNC paths, drive
// letters), which cannot exist here, and relative paths name none.
std::optional<std::string> DiskAddressToPath(std::string_view address);
// Percent-encodes a path byte by byte, without converting it: file names are bytes, and
// decoding gives back exactly those bytes (a name that is not valid UTF-8 included).
std::string FileUrlEncode(std::string_view path);
// "file://" + the encoded path.
std::string PathToFileUrl(std::string_view path);

}  // namespace velmora
