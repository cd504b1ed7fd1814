#pragma once

// What a scan learned of each internal address's answer that the website data files do
// not hold: the validators the server sent (entity tag, last-modified text as sent), a
// hash of the body, the saved file and the header text. The next scan of the project
// asks with these validators and tells what changed.
//
// Kept in a file of its own beside the data files ("responses.txt"), so that the data
// files keep their exact format and their readers never meet an element they do not
// know. The file is text, UTF-8: a first line "velmora-responses 1", then one line per
// address with tab-separated fields (address, code, size, last-modified as days,
// last-modified text, entity tag, content hash, saved file, header kinds, content
// language, header text); a backslash, tab, CR or LF inside a field is written as "\\",
// "\t", "\r" or "\n". A line that does not parse is skipped.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kResponseFactsFileName = "responses.txt";

struct TkxResponseFacts {
  int Code = 0;                  // the HTTP status of the last answer; 0: none came
  int64_t Size = 0;              // the body's length
  double LastModified = 0;       // as the record holds it (days, local time); 0: none
  std::string LastModifiedText;  // the "Last-Modified" value as the server sent it
  std::string ETag;              // the "ETag" value as the server sent it
  std::string ContentHash;       // SHA-256 of the body as it came, lower-case hex; empty: unknown
  std::string File;              // the saved file's storage name in the copy; empty: none
  uint16_t HeaderKinds = 0;      // content kind (low byte) and charset kind announced
  std::string ContentLanguage;
  std::string Headers;  // the response header text of the answer that carried the body

  bool operator==(const TkxResponseFacts&) const = default;
};

// The facts of one scan by address. Safe to use from several threads.
class TkxResponseFactsTable {
 public:
  TkxResponseFactsTable() = default;
  TkxResponseFactsTable(const TkxResponseFactsTable& other);
  TkxResponseFactsTable& operator=(const TkxResponseFactsTable& other);

  std::optional<TkxResponseFacts> Find(std::string_view address) const;
  void Set(const std::string& address, TkxResponseFacts facts);
  // Changes the entry of `address` (made empty when missing) under the table's lock.
  template <class Change>
  void Update(const std::string& address, Change change) {
    std::lock_guard hold(lock_);
    change(entries_[address]);
  }
  bool Empty() const;
  // A copy of every entry, by address.
  std::map<std::string, TkxResponseFacts, std::less<>> Entries() const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, TkxResponseFacts, std::less<>> entries_;
};

std::string ResponseFactsText(const TkxResponseFactsTable& table);
// Adds the entries of `text` to `table`; false when the first line is not the header.
bool ParseResponseFactsText(std::string_view text, TkxResponseFactsTable& table);

// Writes the file atomically; false when it could not be written.
bool SaveResponseFactsFile(const std::filesystem::path& path, const TkxResponseFactsTable& table);
// Reads the file; a missing or unreadable file gives an empty table.
TkxResponseFactsTable LoadResponseFactsFile(const std::filesystem::path& path);

}  // namespace velmora
