#include "crawler/fetch/fetcher_class.h"

namespace velmora {

TkxFetcherClass RootClassOf(TkxFetcherClass cls) {
  switch (cls) {
    case TkxFetcherClass::HttpCore:
    case TkxFetcherClass::HttpWinInet:
    case TkxFetcherClass::HttpIndy:
      return TkxFetcherClass::HttpRoot;
    case TkxFetcherClass::DiskCore:
      return TkxFetcherClass::DiskRoot;
    default:
      return cls;
  }
}

TkxFetcherClass FetcherClassOfEngine(TkxScannerEngine engine) {
  switch (engine) {
    case TkxScannerEngine::Disk:
      return TkxFetcherClass::DiskCore;
    case TkxScannerEngine::HttpSocket:
      return TkxFetcherClass::HttpIndy;
    case TkxScannerEngine::HttpSystem:
      return TkxFetcherClass::HttpWinInet;
    default:
      return TkxFetcherClass::None;
  }
}

TkxScannerEngine EngineOfFetcherClass(TkxFetcherClass cls) {
  switch (cls) {
    case TkxFetcherClass::DiskCore:
      return TkxScannerEngine::Disk;
    case TkxFetcherClass::HttpIndy:
      return TkxScannerEngine::HttpSocket;
    case TkxFetcherClass::HttpWinInet:
      return TkxScannerEngine::HttpSystem;
    default:
      return TkxScannerEngine::None;
  }
}

}  // namespace velmora
