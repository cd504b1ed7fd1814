#include "crawler/fetch/disk_path.h"

#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

constexpr std::string_view kFileScheme = "file://";

// Characters a file URL keeps as they are (those the request encoding keeps).
bool KeptInFileUrl(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$()*+,/:;[]").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool IsFileUrl(std::string_view address) {
  return address.size() >= kFileScheme.size() && SameText(address.substr(0, kFileScheme.size()), kFileScheme);
}

std::string_view DiskPathWithoutQuery(std::string_view address) {
  if (!IsFileUrl(address)) return address;
  return address.substr(0, address.find_first_of("?#"));
}

std::optional<std::string> DiskAddressToPath(std::string_view address) {
  if (!IsFileUrl(address)) {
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
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (KeptInFileUrl(c)) {
      encoded.push_back(ch);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 15]);
    }
  }
  return encoded;
}

std::string PathToFileUrl(std::string_view path) {
  return std::string(kFileScheme) + FileUrlEncode(path);
}

}  // namespace velmora
