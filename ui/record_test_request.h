#pragma once

// The "Test" buttons of "Core data": one request of an address with a fetcher of the
// project's engine, sending the project's override user agent (the scan's user agent
// when it is empty). Runs on the calling thread, bounded by the project's time-outs.

#include <string>

#include "ui/record_details_page.h"

namespace velmora {

struct TProjectOptions;

TRecordTestAnswer RequestAddressOnce(const TProjectOptions& options, const std::string& address);

}  // namespace velmora
