#pragma once

// Choosing a fetcher class for an address.

#include <string>
#include <string_view>

#include "crawler/fetch/fetcher_class.h"

namespace velmora {

// The family for an address: mail, news, FTP and telnet addresses name their own
// families, local paths (file URLs included) the disk family, absolute addresses the
// web family; anything else (a relative reference) the default class's family, or the
// web family without a default.
TkxFetcherClass AddressFamily(std::string_view address, TkxFetcherClass default_class);
// The default class when the address belongs to its family; otherwise the socket
// engine for the web family, the disk fetcher for the disk family, None for the rest.
TkxFetcherClass FetcherClassFor(std::string_view address, TkxFetcherClass default_class);
// The same for an address of the family `family` (as AddressFamily gives it).
TkxFetcherClass FetcherClassOfFamily(TkxFetcherClass family, TkxFetcherClass default_class);
// The file extension of an address, with its dot: of the path for web addresses, of
// the file name for local paths; empty for mail addresses.
std::string AddressExtension(std::string_view address, TkxFetcherClass default_class);

}  // namespace velmora
