/*
 * Sorts an address into a fetcher family by its form, checking mail, news, FTP and telnet links
 * first, then local paths and absolute URIs, and falling back on the default class's family for
 * relative references. FetcherClassFor and AddressExtension both start from that family: the first
 * maps it to a class, keeping the caller's default when it shares the family, and the second picks
 * how the extension is read.
 */
#include "crawler/fetch/address_family.h"

#include "crawler/fetch/disk_path.h"
#include "foundation/ascii_text.h"
#include "parsing/sgml_doc_utilities.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

// The extension of the last name of a path (after "/", a backslash or a drive's ":").
std::string FileNameExtension(std::string_view path) {
  // Example: "C:\docs\a.tar.gz" leaves the name "a.tar.gz" and gives ".gz"; a name without a dot,
  // or a path ending in a separator, gives an empty string.
  const std::size_t separator = FindLastOfSet(path, "/\\:");
  const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

}  // namespace

TkxFetcherClass AddressFamily(std::string_view address, TkxFetcherClass default_class) {
  if (TkxSgmlDocUtilities::IsMailtoLink(address)) return TkxFetcherClass::EmailFamily;
  if (TkxSgmlDocUtilities::IsNewsLink(address)) return TkxFetcherClass::UsenetFamily;
  if (TkxSgmlDocUtilities::IsFtpLink(address)) return TkxFetcherClass::FtpFamily;
  if (TkxSgmlDocUtilities::IsTelnetLink(address)) return TkxFetcherClass::TelnetFamily;
  // A file URL is absolute as well as local: the local test comes first.
  if (PathIsLocal(address)) return TkxFetcherClass::DiskFamily;
  if (UriIsAbsolute(address)) return TkxFetcherClass::WebFamily;
  // A relative reference has no scheme to judge by, so it takes the default class's family.
  if (default_class != TkxFetcherClass::None) return FamilyOfClass(default_class);
  return TkxFetcherClass::WebFamily;
}

TkxFetcherClass FetcherClassFor(std::string_view address, TkxFetcherClass default_class) {
  return FetcherClassOfFamily(AddressFamily(address, default_class), default_class);
}

TkxFetcherClass FetcherClassOfFamily(TkxFetcherClass family, TkxFetcherClass default_class) {
  // The default class wins inside its own family, so a caller that uses a particular web engine
  // keeps it for every web address.
  if (default_class != TkxFetcherClass::None && family == FamilyOfClass(default_class)) return default_class;
  if (family == TkxFetcherClass::WebFamily) return TkxFetcherClass::SocketEngine;
  if (family == TkxFetcherClass::DiskFamily) return TkxFetcherClass::Disk;
  return TkxFetcherClass::None;
}

std::string AddressExtension(std::string_view address, TkxFetcherClass default_class) {
  switch (AddressFamily(address, default_class)) {
    case TkxFetcherClass::EmailFamily:
      return {};
    case TkxFetcherClass::DiskFamily:
      return FileNameExtension(DiskPathWithoutQuery(address));
    default:
      return UriGetExtension(address);
  }
}

}  // namespace velmora
