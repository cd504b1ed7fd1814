#pragma once

// What a scan has fetched so far, for a live display: running totals (bytes received,
// errors by class) and the latest answers. Workers add one entry per answered address;
// a reader on another thread takes the totals and the entries added since its last
// look. Each call holds one short lock, so a reader a few times a second costs the
// scan nothing it could measure.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace velmora {

struct TkxFetchJournalEntry {
  std::string Address;
  uint8_t ResponseCode = 0;  // response code index
  uint8_t ContentKind = 0;   // content kind code of the answer
  int64_t Bytes = 0;         // body bytes received
  int32_t TimeMs = 0;        // time of the request
};

struct TkxFetchJournalTotals {
  int64_t Answers = 0;  // entries added
  int64_t BytesReceived = 0;
  int64_t ClientErrors = 0;   // 4xx
  int64_t ServerErrors = 0;   // 5xx
  int64_t NetworkErrors = 0;  // no usable answer
};

class TkxFetchJournal {
 public:
  // Keeps the newest `kept` entries.
  explicit TkxFetchJournal(std::size_t kept = 200);

  // Any thread.
  void Add(TkxFetchJournalEntry entry);
  TkxFetchJournalTotals Totals() const;
  // The entries added after the first `*seen` ones, oldest first (at most `kept`: older
  // ones are gone); `*seen` becomes the number added so far.
  std::vector<TkxFetchJournalEntry> Since(int64_t* seen) const;

 private:
  std::size_t kept_;
  mutable std::mutex lock_;
  std::vector<TkxFetchJournalEntry> ring_;  // entry n at n % kept_
  TkxFetchJournalTotals totals_;
};

}  // namespace velmora
