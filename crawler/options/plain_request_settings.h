#pragma once

// Settings of one request made outside a scan (a validation service call, the window's
// request test): the bare request of the engines, without a scan's redirect following,
// cookies, language preference or kept-open connection.

#include "crawler/options/crawl_options.h"

namespace velmora {

inline TkxWebSiteLinksFetcher_Options PlainRequestSettings() {
  TkxWebSiteLinksFetcher_Options settings;
  settings.AllowRedirects = false;
  settings.AllowCookies = false;
  settings.ConnectUseGetNoHead = false;
  settings.ConnectUsePersistent = false;
  settings.RequestHeaderAcceptLanguage.clear();
  return settings;
}

}  // namespace velmora
