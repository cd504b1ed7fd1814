#pragma once

// Cleaning and classifying a found address: one written form, split into the website
// root and the path relative to it, marked internal, external or other.
//
// Pure functions of the settings; any thread may call them while the settings do not
// change.

#include <string>
#include <string_view>

#include "crawler/options/crawl_options.h"

namespace velmora {

struct TkxCleanLinkData {
  std::string Base;          // address of the referring page; empty for start paths
  std::string Address;       // the found text on input, the cleaned full address on output
  std::string BasePath;      // put in front of relative texts instead of the base's directory ("" or "/": none)
  std::string RootPart;      // the main root (internal addresses only)
  std::string RelativePart;  // the address after its root alias (internal addresses only)
  std::string Key;           // relative part for internal addresses, the full address otherwise
  bool Internal = false;
  bool AllowedByOutputLimits = false;
  bool External = false;
  bool Other = false;  // neither internal nor external (mail, news, FTP, telnet)
};

// Cleans `data.Address` (relative to `data.Base`) and classifies it against the settings'
// RootAliases. The settings must have been prepared (PrepareScopeOptions).
void CleanLink(TkxCleanLinkData& data, const TkxWebSiteLinksFetcher_Options& options);

// How much of a found text decides what CleanLink makes of it against a given base:
// texts that agree on this part clean alike. Where the settings cut fragments from every
// address, that is the text up to its first "#" when what comes before it is a plain
// relative path (letters, digits and "/._-": no scheme, host, query, escape or blank);
// otherwise the whole text.
std::size_t CleanedPartLength(std::string_view text, const TkxWebSiteLinksFetcher_Options& options);

// The canonical written form of a web address: the scheme and host lower-cased, and a
// "/" after a root that has no path ("http://Host?q" -> "http://host/?q").
std::string CanonicalAddress(std::string_view address);

// Adds the root alias variants the FixURLsWith... options ask for (web roots only): the
// root without its trailing "/", the "www." variants, the other protocol, the default
// port. Duplicates are removed keeping the first, so the root stays first.
void ExpandRootAliases(TkxWebSiteLinksFetcher_Options& options);

// Whether a typed root names a local folder: it begins with "/", "~/", "file://", two
// backslashes or a drive letter.
bool RootAddressIsDisk(std::string_view typed_root);

// The root address as typed, made ready for a scan. Web engines: trimmed, "http://" put in
// front unless it begins with "http://" or "https://", canonical form. Disk engine: an
// absolute path or "~/..." becomes a file URL (percent-encoded like a web path); the
// result ends with "/".
std::string PrepareRootAddress(std::string_view typed_root, TkxScannerEngine engine);

}  // namespace velmora
