#pragma once

// Names of the fetcher classes, so that code can choose a class (the default engine of a
// scan, the family of an address) without creating a fetcher. Every class belongs to one
// family, named by its root class; the plain fetcher is its own root.

#include <cstdint>

#include "crawler/options/crawl_options.h"

namespace velmora {

enum class TkxFetcherClass : uint8_t {
  None = 0,
  Plain,        // TkxWebPageContentFetcher: mail, news, FTP and telnet addresses
  EmailRoot,    // TkxWebPageContentFetcher_EmailPaths__Root
  UsenetRoot,   // TkxWebPageContentFetcher_UsenetPaths__Root
  FtpRoot,      // TkxWebPageContentFetcher_FtpPaths__Root
  TelnetRoot,   // TkxWebPageContentFetcher_TelnetPaths__Root
  HttpRoot,     // TkxWebPageContentFetcher_HttpPaths__Root
  HttpCore,     // TkxWebPageContentFetcher_HttpPaths____Core
  HttpWinInet,  // TkxWebPageContentFetcher_HttpPaths__WinInet, the system engine
  HttpIndy,     // TkxWebPageContentFetcher_HttpPaths__Indy, the socket engine
  DiskRoot,     // TkxWebPageContentFetcher_DiskPaths__Root
  DiskCore,     // TkxWebPageContentFetcher_DiskPaths____Core
};

// The family root of a class; None for None.
TkxFetcherClass RootClassOf(TkxFetcherClass cls);

// The class a scan's engine setting stands for (None for None), and back: the engine
// setting of a class that a fetcher can be made of (None for the others).
TkxFetcherClass FetcherClassOfEngine(TkxScannerEngine engine);
TkxScannerEngine EngineOfFetcherClass(TkxFetcherClass cls);

}  // namespace velmora
