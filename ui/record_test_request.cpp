/*
 * Performs the single request behind the record page's Test buttons. It starts from the plain
 * request settings, copies the project's engine choice, user agent, time-outs and certificate rule
 * into them, and lets the selector pick a fetcher for the address. It returns the response code
 * and last-modified value the fetcher reports.
 */
#include "ui/record_test_request.h"

#include "crawler/fetch/fetcher_selector.h"
#include "crawler/options/plain_request_settings.h"
#include "project/project_options.h"
#include "project/scan_preparation.h"

namespace velmora {

TRecordTestAnswer RequestAddressOnce(const TProjectOptions& options, const std::string& address) {
  TkxWebSiteLinksFetcher_Options settings = PlainRequestSettings();
  settings.ScannerEngine = ChooseEngine(options.ScannerEngine, options.RootPath);
  settings.UserAgentID = options.OverrideUserAgent.empty() ? options.UserAgentID : options.OverrideUserAgent;
  settings.TimeOutConnect = options.TimeOutConnect;
  settings.TimeOutRead = options.TimeOutRead;
  settings.TimeOutTransfer = options.TimeOutTransfer;
  settings.AllowInvalidCertificates = options.AllowInvalidCertificates;
  TkxWebPageContentFetcherSelector selector;
  TkxWebPageContentFetcher* fetcher = selector.GetFetcher(address, &settings);
  fetcher->Reset();
  fetcher->BeginRequests();
  fetcher->GetContent(address);
  fetcher->EndRequests();
  // Both values are read after EndRequests, from what the fetcher kept of this one request.
  return TRecordTestAnswer{fetcher->GetResponseCode(), fetcher->GetLastModified()};
}

}  // namespace velmora
