// The end of a rescan: the response facts of every internal address completed from its
// record, compared with the previous scan's, and the files of gone addresses removed
// when the settings ask for it.

#include <set>

#include "crawler/saving/saved_copy.h"
#include "crawler/session/links_fetcher.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

namespace velmora {

void TkxWebSiteLinksFetcher::NoteSavedFile(const TkxUriInfo& record) {
  const TkxSavedRecordFacts facts = saved_copy_->Facts(record);
  if (!(facts.State & kCrawlStateContentSaved)) return;
  rescan_->NoteSavedFile(facts.Address, saved_copy_->StorageName(facts.Relative, facts.ContentKind, false).Path());
}

void TkxWebSiteLinksFetcher::FinishRescan() {
  const TkxResponseFactsTable& previous = rescan_->Previous();
  const TkxResponseFactsTable& noted = rescan_->Current();
  TkxResponseFactsTable final_facts;
  for (int32_t i = 0; i < internal_list_->Count(); ++i) {
    const TkxUriInfo* record = internal_list_->Record(i);
    TkxReadLock hold(RecordLock(record));
    if (record->ResponseCode == kResponseIndexNoRequest) continue;
    const std::string address(record->GetFullAddress());
    // An address not answered with a body this time keeps what the previous scan noted
    // (its saved file stays in the copy).
    std::optional<TkxResponseFacts> facts = noted.Find(address);
    if (!facts) facts = previous.Find(address);
    if (!facts) facts.emplace();
    facts->Code = ResponseIndexToCode(record->ResponseCode);
    facts->Size = record->SizeExpected;
    facts->LastModified = record->LastModified;
    final_facts.Set(address, std::move(*facts));
  }
  // A stopped scan did not reach every address: none counts as gone for being missing.
  change_report_ = CompareScans(previous, final_facts, RunState() != -1);
  if (settings_.RemoveGoneFiles && !settings_.SaveFilesPath.empty()) RemoveGoneFiles(final_facts);
  response_facts_ = std::move(final_facts);
  rescan_->PruneOriginals(response_facts_);
}

void TkxWebSiteLinksFetcher::RemoveGoneFiles(TkxResponseFactsTable& final_facts) {
  std::set<std::string, std::less<>> kept_files;
  for (const auto& [address, facts] : final_facts.Entries()) {
    if (facts.Code >= 200 && facts.Code < 400 && !facts.File.empty()) kept_files.insert(facts.File);
  }
  for (const TkxAddressChangeEntry& entry : change_report_->Entries) {
    if (entry.Change != TkxAddressChange::Gone || entry.Old.File.empty() || kept_files.contains(entry.Old.File)) {
      continue;
    }
    if (rescan_->RemoveSavedFile(entry.Old.File) && entry.New.Code != 0) {
      final_facts.Update(entry.Address, [](TkxResponseFacts& facts) { facts.File.clear(); });
    }
  }
}

}  // namespace velmora
