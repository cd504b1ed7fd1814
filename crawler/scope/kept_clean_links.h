#pragma once

// CleanLink with its answers kept per thread. The pages of a site name the same addresses
// over and over (menus, indexes, the pages of one folder among themselves), and a scan
// cleans every reference of every page once when it is found and again when the page's
// links are converted. An answer is kept only when nothing but its key decides it: the
// text (without its fragment when every fragment is cut off), and for a text that is not
// a full web address, the directory of the page it was found on and the base path.

#include <cstdint>

#include "crawler/options/crawl_options.h"
#include "crawler/scope/clean_link.h"

namespace velmora {

// A new generation for a set of settings that no longer changes: answers kept under
// another generation are never given.
uint64_t NewCleanLinkGeneration();

// CleanLink(data, options), answered from the kept answers of `generation` when it can be.
void CleanLinkKept(TkxCleanLinkData& data, const TkxWebSiteLinksFetcher_Options& options, uint64_t generation);

}  // namespace velmora
