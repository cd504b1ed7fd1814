#pragma once

// Where a saved address lives below the save folder: a relative folder (empty, or
// segments each ended by a backslash) and a file name that the local file system
// accepts. Names keep the backslash form; the file operations turn backslashes into "/".
//
// The layout of the copy:
// - The site's own files (a relative part) keep their path: "dir/page.html" is
//   "dir\page.html", "dir/" is "dir\index.html".
// - A file of another host lives in a folder of its scheme and one of its host:
//   "https://cdn.example.net/lib/app.js" is "https\cdn.example.net\lib\app.js". A port
//   other than the scheme's own follows the host after an underscore:
//   "http://127.0.0.2:18760/x.css" is "http\127.0.0.2_18760\x.css". A host that holds an
//   underscore itself always carries its port ("http://a_b/" is "http\a_b_80\"), so the
//   part after a folder's last underscore is a port exactly when the folder names one, and
//   no two hosts or ports share a folder. An IPv6 host keeps its brackets with "-" for
//   every colon ("[--1]").
// - An address keeps its own file name where the file system can hold it. A name is
//   numbered (prefix, a number, an extension) for an address with a query, a name that
//   had to be altered (characters a file system refuses, "&", doubled separators), a
//   path of 256 characters or more, or a name the table already holds for another
//   address. The number is a hash of the address, so the same site copied twice gets the
//   same names whatever order the workers meet its files in.
// - The extension follows the content type when the response tells one and the name's
//   own extension does not fit it (content_type_extension.h): "/css2?family=x" sent as
//   text/css is a numbered ".css", "/fonts/face" sent as font/woff2 is "face.woff2",
//   "dir/page.php" sent as HTML is "page.php.html".
//
// A name that depends on the response, or is numbered, is remembered in the session's
// table when it is first given; later calls for the address (a page's link being
// converted knows no response) find it there. Other names are computed again each time.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "crawler/options/crawl_options.h"
#include "foundation/read_write_lock.h"
#include "foundation/text_hash.h"

namespace velmora {

class TkxLinkScope;

struct TkxStorageName {
  std::string Folder;    // "" or "a\b\"
  std::string FileName;  // "" only for a directory asked with the directory flag
  std::string Path() const { return Folder + FileName; }
};

// The remembered names of one session: key (the address, lower-cased unless paths are
// case-sensitive) to folder plus file name. Thread-safe; a key gets one name only, and no
// two keys get the same path.
class TkxStorageNameTable {
 public:
  std::optional<std::string> Find(std::string_view key);
  // The stored path of `key`; else `path` when no other key holds it; else (and for an
  // empty `path`) a numbered "prefix<number>extension" in `folder`, the number from a
  // hash of the key, counted on past numbers other keys hold.
  std::string Claim(const std::string& key, std::string_view path, std::string_view folder, std::string_view prefix,
                    std::string_view extension);
  std::size_t Count();

 private:
  TkxMultiReadExclusiveWrite_CounterLock lock_;
  std::map<std::string, std::string, std::less<>> paths_;
  TkxTextSet taken_;
};

// `settings` must have been prepared by `scope` (its extension filter decides which files
// get the page extension). `content_type` is what the response said ("text/css",
// parameters allowed), "" when unknown.
TkxStorageName StorageName(std::string_view address, std::string_view content_type, bool directory,
                           const TkxWebSiteLinksFetcher_Options& settings, const TkxLinkScope& scope,
                           TkxStorageNameTable& table);
// The same with a record's content kind (its name is the content type).
TkxStorageName StorageName(std::string_view address, std::optional<uint8_t> content_kind, bool directory,
                           const TkxWebSiteLinksFetcher_Options& settings, const TkxLinkScope& scope,
                           TkxStorageNameTable& table);

// Splits a stored "folder\name" path at its last backslash.
TkxStorageName SplitStoragePath(std::string_view path);

}  // namespace velmora
