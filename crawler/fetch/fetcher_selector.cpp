#include "crawler/fetch/fetcher_selector.h"

#include "crawler/fetch/disk_fetcher.h"
#include "crawler/fetch/fetcher_helper.h"
#include "crawler/fetch/http_fetcher.h"

namespace velmora {
namespace {

std::unique_ptr<TkxWebPageContentFetcher> NewWebFetcher(TkxFetcherClass cls) {
  if (cls == TkxFetcherClass::HttpWinInet) return std::make_unique<TkxWebPageContentFetcher_HttpPaths__WinInet>();
  return std::make_unique<TkxWebPageContentFetcher_HttpPaths__Indy>();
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
  const TkxFetcherClass cls = TkxWebPageContentFetcherHelper::ClassFor(address, default_class);
  const TkxFetcherClass family = cls != TkxFetcherClass::None
                                     ? RootClassOf(cls)
                                     : TkxWebPageContentFetcherHelper::FamilyOf(address, default_class);
  std::unique_ptr<TkxWebPageContentFetcher>* slot = &FPlain;
  if (family == TkxFetcherClass::HttpRoot) {
    slot = &FWeb;
  } else if (family == TkxFetcherClass::DiskRoot && !ReadsNoLocalFiles(settings)) {
    slot = &FDisk;
  }
  if (!*slot) {
    if (slot == &FWeb) {
      *slot = NewWebFetcher(cls);
    } else if (slot == &FDisk) {
      *slot = std::make_unique<TkxWebPageContentFetcher_DiskPaths____Core>();
    } else {
      *slot = std::make_unique<TkxWebPageContentFetcher>();
    }
    (*slot)->SetSettings(settings);
    (*slot)->ApplySettings();
  }
  return slot->get();
}

}  // namespace velmora
