#pragma once

// Where a saved address lives below the save folder: a relative folder (empty, or
// segments each ended by a backslash) and a file name that the local file system
// accepts. The mapping is a pure function of the address and a few settings, except for
// addresses that cannot keep a name of their own (queries, altered or overlong names,
// content whose kind wants another extension): those get a numbered name, remembered in
// the session's table so that every later call for the same address gives it again.
//
// Names keep the backslash form; the file operations turn backslashes into "/".

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "crawler/options/crawl_options.h"
#include "foundation/read_write_lock.h"

namespace velmora {

class TkxLinkScope;

struct TkxStorageName {
  std::string Folder;    // "" or "a\b\"
  std::string FileName;  // "" only for a directory asked with the directory flag
  std::string Path() const { return Folder + FileName; }
};

// The numbered names of one session: key (the address, lower-cased unless paths are
// case-sensitive) to folder plus file name. Thread-safe; a key gets one number only.
class TkxStorageNameTable {
 public:
  std::optional<std::string> Find(std::string_view key);
  // The stored path of `key`, or a new "prefix<counter>extension" in `folder`.
  std::string Number(const std::string& key, std::string_view folder, std::string_view prefix,
                     std::string_view extension);
  int32_t Counter();

 private:
  TkxMultiReadExclusiveWrite_CounterLock lock_;
  std::map<std::string, std::string, std::less<>> paths_;
  int32_t counter_ = 0;
};

// `settings` must have been prepared by `scope` (its extension filter decides which files
// get the page extension). `content_kind` is the record's content kind when the address
// has a record: images and PDF files whose extension does not match it get a numbered
// name with the right one.
TkxStorageName StorageName(std::string_view address, std::optional<uint8_t> content_kind, bool directory,
                           const TkxWebSiteLinksFetcher_Options& settings, const TkxLinkScope& scope,
                           TkxStorageNameTable& table);

// Splits a stored "folder\name" path at its last backslash.
TkxStorageName SplitStoragePath(std::string_view path);

}  // namespace velmora
