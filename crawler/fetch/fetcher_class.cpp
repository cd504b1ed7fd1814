/*
 * Maps each fetcher class to its family, and converts between a scan's engine setting and the
 * three classes that stand for an engine, both ways. The two engine switches must therefore list
 * the same three pairs.
 */
#include "crawler/fetch/fetcher_class.h"

namespace velmora {

TkxFetcherClass FamilyOfClass(TkxFetcherClass cls) {
  switch (cls) {
    case TkxFetcherClass::Web:
    case TkxFetcherClass::SystemEngine:
    case TkxFetcherClass::SocketEngine:
      return TkxFetcherClass::WebFamily;
    case TkxFetcherClass::Disk:
      return TkxFetcherClass::DiskFamily;
    // Plain, None and every family value are their own family, so a family passed in comes back
    // unchanged.
    default:
      return cls;
  }
}

TkxFetcherClass FetcherClassOfEngine(TkxScannerEngine engine) {
  switch (engine) {
    case TkxScannerEngine::Disk:
      return TkxFetcherClass::Disk;
    case TkxScannerEngine::HttpSocket:
      return TkxFetcherClass::SocketEngine;
    case TkxScannerEngine::HttpSystem:
      return TkxFetcherClass::SystemEngine;
    default:
      return TkxFetcherClass::None;
  }
}

TkxScannerEngine EngineOfFetcherClass(TkxFetcherClass cls) {
  switch (cls) {
    case TkxFetcherClass::Disk:
      return TkxScannerEngine::Disk;
    case TkxFetcherClass::SocketEngine:
      return TkxScannerEngine::HttpSocket;
    case TkxFetcherClass::SystemEngine:
      return TkxScannerEngine::HttpSystem;
    default:
      return TkxScannerEngine::None;
  }
}

}  // namespace velmora
