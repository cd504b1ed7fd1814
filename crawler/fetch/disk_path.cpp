#include "crawler/fetch/disk_path.h"

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

constexpr std::string_view kFileScheme = "file://";

// Characters a file URL keeps as they are (those the request encoding keeps).
bool KeptInFileUrl(unsigned char c) {
  return IsAsciiAlnum(static_cast<char>(c)) ||
         std::string_view("-._~!$()*+,/:;[]").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool IsFileUrl(std::string_view address) {
  return StartsWithNoCase(address, kFileScheme);
}

std::string_view DiskPathWithoutQuery(std::string_view address) {
  if (!IsFileUrl(address)) return address;
  return address.substr(0, FindFirstOfSet(address, "?#"));
}

std::optional<std::string> DiskAddressToPath(std::string_view address) {
  if (!IsFileUrl(address)) {
    // Relative and empty paths are refused.
    if (address.empty() || address.front() != '/') return std::nullopt;
    return std::string(address);
  }
  const std::string_view rest = DiskPathWithoutQuery(address).substr(kFileScheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && !SameText(host, "localhost")) return std::nullopt;
  std::string path = UriPercentDecode(rest.substr(slash));
  // "%00" would cut the path short at the system call: such a name cannot exist.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

std::string FileUrlEncode(std::string_view path) {
  return PercentEncodeExcept(path, KeptInFileUrl);
}

std::string PathToFileUrl(std::string_view path) {
  return std::string(kFileScheme) + FileUrlEncode(path);
}

}  // namespace velmora
