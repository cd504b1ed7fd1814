#pragma once

// Names of the fetcher classes, so that code can choose a class (the default engine of a
// scan, the family of an address) without creating a fetcher. Every class belongs to one
// family; the plain fetcher and the families it answers for are their own.

#include <cstdint>

#include "crawler/options/crawl_options.h"

namespace velmora {

enum class TkxFetcherClass : uint8_t {
  None = 0,
  Plain,         // TkxWebPageContentFetcher: mail, news, FTP and telnet addresses
  EmailFamily,   // mailto: addresses, answered by the plain fetcher
  UsenetFamily,  // news: addresses, answered by the plain fetcher
  FtpFamily,     // ftp: addresses, answered by the plain fetcher
  TelnetFamily,  // telnet: addresses, answered by the plain fetcher
  WebFamily,     // http and https addresses
  Web,           // TkxWebFetcher, the part both engines share
  SystemEngine,  // TkxSystemEngineFetcher, libcurl
  SocketEngine,  // TkxSocketEngineFetcher, the built-in client
  DiskFamily,    // local paths and file: addresses
  Disk,          // TkxDiskFetcher
};

// The family of a class; None for None.
TkxFetcherClass FamilyOfClass(TkxFetcherClass cls);

// The class a scan's engine setting stands for (None for None), and back: the engine
// setting of a class that a fetcher can be made of (None for the others).
TkxFetcherClass FetcherClassOfEngine(TkxScannerEngine engine);
TkxScannerEngine EngineOfFetcherClass(TkxFetcherClass cls);

}  // namespace velmora
