/*
 * Keeps running fetch totals and a ring of the newest entries under one mutex. Add counts each
 * entry and writes it at Answers % kept_, appending until the ring is full. Since copies entries
 * from the reader's cursor onward and skips those already overwritten.
 */
#include "crawler/workers/fetch_journal.h"

#include <algorithm>

#include "sitedata/response_class.h"

namespace velmora {

// A kept size of 0 becomes 1, so % kept_ never divides by zero.
TkxFetchJournal::TkxFetchJournal(std::size_t kept) : kept_(std::max<std::size_t>(kept, 1)) {
  ring_.reserve(kept_);
}

void TkxFetchJournal::Add(TkxFetchJournalEntry entry) {
  const TResponseClass kind = ResponseClassOf(entry.ResponseCode);
  std::lock_guard<std::mutex> hold(lock_);
  totals_.BytesReceived += entry.Bytes;
  totals_.ClientErrors += kind == TResponseClass::ClientError;
  totals_.ServerErrors += kind == TResponseClass::ServerError;
  totals_.NetworkErrors += kind == TResponseClass::Network;
  // With kept_ 200, entry 250 overwrites slot 50.
  const auto slot = static_cast<std::size_t>(totals_.Answers++) % kept_;
  if (slot < ring_.size()) {
    ring_[slot] = std::move(entry);
  } else {
    ring_.push_back(std::move(entry));
  }
}

TkxFetchJournalTotals TkxFetchJournal::Totals() const {
  std::lock_guard<std::mutex> hold(lock_);
  return totals_;
}

std::vector<TkxFetchJournalEntry> TkxFetchJournal::Since(int64_t* seen) const {
  std::lock_guard<std::mutex> hold(lock_);
  // With kept_ 200, Answers 250 and *seen 10, entries 50 to 249 are returned and *seen becomes
  // 250.
  const int64_t oldest_kept = std::max<int64_t>(0, totals_.Answers - static_cast<int64_t>(kept_));
  std::vector<TkxFetchJournalEntry> entries;
  for (int64_t n = std::max(*seen, oldest_kept); n < totals_.Answers; ++n) {
    entries.push_back(ring_[static_cast<std::size_t>(n) % kept_]);
  }
  *seen = totals_.Answers;
  return entries;
}

}  // namespace velmora
