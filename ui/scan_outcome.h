#pragma once

// How a scan ended, as the window tells it: done, stopped or failed, with the response
// codes of its addresses and the files of its saved copy. No Qt.

#include <cstdint>
#include <string>

#include "crawler/saving/saved_copy.h"
#include "project/response_code_tally.h"

namespace velmora {

struct WebsiteData;

enum class TScanOutcomeKind : uint8_t { Done, Stopped, Failed };

struct TScanOutcome {
  TScanOutcomeKind Kind = TScanOutcomeKind::Done;
  TResponseCodeTally Internal;
  TResponseCodeTally External;
  TkxSaveTally Save;
  std::string CopyFolder;  // empty when no copy was saved
  // No internal address answered with a page (2xx) or a redirect (3xx).
  bool NothingFetched = false;
  // Addresses that answered 4xx or 5xx or gave no answer (system codes below 0).
  int Broken = 0;
};

// A scan that ran: failed when nothing could be fetched or a file of the copy could not be
// written, else stopped when a stop was asked for, else done.
TScanOutcome ScanOutcomeOf(const WebsiteData& data, const TkxSaveTally& save, bool stop_requested,
                           const std::string& copy_folder);

}  // namespace velmora
