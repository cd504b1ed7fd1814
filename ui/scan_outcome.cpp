/*
 * Reduces a finished scan's data and save tally to a TScanOutcome by tallying response codes for
 * internal and external addresses. The kind is chosen by precedence: failure over stop over done.
 */
#include "ui/scan_outcome.h"

#include "sitedata/data_file_set.h"

namespace velmora {
namespace {

constexpr int kFirstSuccess = 200;
constexpr int kFirstClientError = 400;

// Counts negative system codes and anything 400 or above. Example: codes {200:10, 404:2, -1:1}
// give 3.
int BrokenOf(const TResponseCodeTally& tally) {
  int broken = 0;
  for (const auto& [code, count] : tally.Codes) {
    if (code < 0 || code >= kFirstClientError) broken += count;
  }
  return broken;
}

}  // namespace

TScanOutcome ScanOutcomeOf(const WebsiteData& data, const TkxSaveTally& save, bool stop_requested,
                           const std::string& copy_folder) {
  TScanOutcome outcome;
  outcome.Internal = TallyResponseCodes(data.Internal.get());
  outcome.External = TallyResponseCodes(data.External.get());
  outcome.Save = save;
  outcome.CopyFolder = copy_folder;
  outcome.NothingFetched = true;
  for (const auto& [code, count] : outcome.Internal.Codes) {
    if (code >= kFirstSuccess && code < kFirstClientError) outcome.NothingFetched = false;
  }
  outcome.Broken = BrokenOf(outcome.Internal) + BrokenOf(outcome.External);
  // NothingFetched is cleared only by an internal 2xx or 3xx code, so an empty tally also counts
  // as failed. Failure wins even when a stop was asked for; otherwise Kind keeps its Done default.
  if (outcome.NothingFetched || save.Failed > 0) {
    outcome.Kind = TScanOutcomeKind::Failed;
  } else if (stop_requested) {
    outcome.Kind = TScanOutcomeKind::Stopped;
  }
  return outcome;
}

}  // namespace velmora
