/*
 * Chooses a fetcher family and class for an address and finds the extension of the file it names.
 * FamilyOf decides by the address's form. ClassFor narrows that family to a class, keeping the
 * default class when the address falls in the default's family. ExtensionOf uses the family to
 * decide how the extension is read.
 */
#include "crawler/fetch/fetcher_helper.h"

#include "crawler/fetch/disk_path.h"
#include "foundation/ascii_text.h"
#include "parsing/sgml_doc_utilities.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

// The extension of the last name of a path (after "/", a backslash or a drive's ":").
std::string FileNameExtension(std::string_view path) {
  // Only the last name is searched, so dots in folder names are ignored: "C:\site\a.b\page.html"
  // gives ".html". A name without a dot, such as "README", gives an empty text.
  const std::size_t separator = FindLastOfSet(path, "/\\:");
  const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

}  // namespace

TkxFetcherClass TkxWebPageContentFetcherHelper::FamilyOf(std::string_view address, TkxFetcherClass default_class) {
  if (TkxSgmlDocUtilities::IsMailtoLink(address)) return TkxFetcherClass::EmailRoot;
  if (TkxSgmlDocUtilities::IsNewsLink(address)) return TkxFetcherClass::UsenetRoot;
  if (TkxSgmlDocUtilities::IsFtpLink(address)) return TkxFetcherClass::FtpRoot;
  if (TkxSgmlDocUtilities::IsTelnetLink(address)) return TkxFetcherClass::TelnetRoot;
  // A file URL is absolute as well as local: the local test comes first.
  if (PathIsLocal(address)) return TkxFetcherClass::DiskRoot;
  if (UriIsAbsolute(address)) return TkxFetcherClass::HttpRoot;
  // Only an address that is neither local nor absolute gets here. It takes the family of the
  // scan's default class, or HttpRoot when there is no default.
  if (default_class != TkxFetcherClass::None) return RootClassOf(default_class);
  return TkxFetcherClass::HttpRoot;
}

TkxFetcherClass TkxWebPageContentFetcherHelper::ClassFor(std::string_view address, TkxFetcherClass default_class) {
  return ClassOfFamily(FamilyOf(address, default_class), default_class);
}

TkxFetcherClass TkxWebPageContentFetcherHelper::ClassOfFamily(TkxFetcherClass family, TkxFetcherClass default_class) {
  if (default_class != TkxFetcherClass::None && family == RootClassOf(default_class)) return default_class;
  if (family == TkxFetcherClass::HttpRoot) return TkxFetcherClass::HttpIndy;
  if (family == TkxFetcherClass::DiskRoot) return TkxFetcherClass::DiskCore;
  return TkxFetcherClass::None;
}

std::string TkxWebPageContentFetcherHelper::ExtensionOf(std::string_view address, TkxFetcherClass default_class) {
  switch (FamilyOf(address, default_class)) {
    case TkxFetcherClass::EmailRoot:
      return {};
    case TkxFetcherClass::DiskRoot:
      return FileNameExtension(DiskPathWithoutQuery(address));
    default:
      return UriGetExtension(address);
  }
}

}  // namespace velmora
