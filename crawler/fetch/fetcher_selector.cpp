/*
 * Picks, and creates on first need, the single fetcher per slot that a selector keeps. The
 * address's class is worked out with the settings' engine as the default. Its family then decides
 * between the web, disk and plain slots. A fetcher gets the settings only when it is created.
 */
#include "crawler/fetch/fetcher_selector.h"

#include "crawler/fetch/address_family.h"
#include "crawler/fetch/disk_fetcher.h"
#include "crawler/fetch/socket_engine_fetcher.h"
#include "crawler/fetch/system_engine_fetcher.h"

namespace velmora {
namespace {

std::unique_ptr<TkxWebPageContentFetcher> NewWebFetcher(TkxFetcherClass cls) {
  if (cls == TkxFetcherClass::SystemEngine) return std::make_unique<TkxSystemEngineFetcher>();
  // Any class other than SystemEngine, None included, gets the built-in socket client.
  return std::make_unique<TkxSocketEngineFetcher>();
}

// A website names files of this computer in its file: links; a web scan records them
// but never opens them (the plain fetcher answers without reading anything).
bool ReadsNoLocalFiles(const TkxWebSiteLinksFetcher_Options* settings) {
  return settings != nullptr && IsWebEngine(settings->ScannerEngine);
}

}  // namespace

TkxWebPageContentFetcherSelector::TkxWebPageContentFetcherSelector() = default;
TkxWebPageContentFetcherSelector::~TkxWebPageContentFetcherSelector() = default;

TkxWebPageContentFetcher* TkxWebPageContentFetcherSelector::GetFetcher(std::string_view address,
                                                                       const TkxWebSiteLinksFetcher_Options* settings) {
  const TkxFetcherClass default_class =
      FetcherClassOfEngine(settings != nullptr ? settings->ScannerEngine : TkxScannerEngine::None);
  const TkxFetcherClass cls = FetcherClassFor(address, default_class);
  const TkxFetcherClass family =
      cls != TkxFetcherClass::None ? FamilyOfClass(cls) : AddressFamily(address, default_class);
  std::unique_ptr<TkxWebPageContentFetcher>* slot = &FPlain;
  if (family == TkxFetcherClass::WebFamily) {
    slot = &FWeb;
  } else if (family == TkxFetcherClass::DiskFamily && !ReadsNoLocalFiles(settings)) {
    slot = &FDisk;
  }
  // A fetcher already in its slot keeps the settings and engine it was made with; settings passed
  // in later calls are not applied to it.
  if (!*slot) {
    if (slot == &FWeb) {
      *slot = NewWebFetcher(cls);
    } else if (slot == &FDisk) {
      *slot = std::make_unique<TkxDiskFetcher>();
    } else {
      *slot = std::make_unique<TkxWebPageContentFetcher>();
    }
    (*slot)->SetSettings(settings);
    (*slot)->ApplySettings();
  }
  return slot->get();
}

}  // namespace velmora
