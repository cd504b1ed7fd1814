#pragma once

// File operations confined to the save folder. A stored name's folder (backslash or "/"
// separated) is walked one segment at a time below the save folder with descriptors that
// never follow a symbolic link, so no name, whatever the address it came from, reaches a
// file outside the folder: "." and ".." segments, absolute parts and links planted inside
// the folder make the operation fail instead.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/critical_section.h"

namespace velmora {

class TkxSpilledBody;

// The save folder of one copy. It keeps the folders it used last open: a site's files
// come folder by folder, and walking the chain of folders again for every file cost
// most of the system calls of saving. A folder removed while it is kept open is walked
// to again (and made again) when an operation in it finds nothing.
class TkxSaveFolder {
 public:
  explicit TkxSaveFolder(std::string path);
  ~TkxSaveFolder();
  TkxSaveFolder(const TkxSaveFolder&) = delete;
  TkxSaveFolder& operator=(const TkxSaveFolder&) = delete;

  const std::string& Path() const { return path_; }

  // Writes `pieces`, one after the other, to folder\name; missing folders are created.
  // The bytes go to a temporary file beside it (".~<pid>-<n>-<name>.tmp") that is renamed
  // over the name, so a scan killed at any moment leaves the old file or the new one,
  // never a mix (a rescan replaces a copy people browse). A file that already holds
  // exactly these bytes is left alone, time included: a rescan of an unchanged site
  // rewrites nothing. Not synced: the copy can always be fetched again. False, with
  // errno set where a call failed, when the name is refused or anything fails.
  bool Write(std::string_view folder, std::string_view name, const std::vector<std::string_view>& pieces);
  // Makes the folder of folder\name and tells whether the file could be written there
  // now, without writing it: false as Write would be for a refused name, a folder that
  // cannot be made or one that is not writable.
  bool Prepare(std::string_view folder, std::string_view name);
  // Moves a spilled body (written to a temporary file in the save folder) to folder\name,
  // replacing what stands there, with the same confinement and folder creation as Write.
  // False, with errno set, when the name is refused or anything fails; the temporary file
  // is then removed.
  bool Place(std::string_view folder, std::string_view name, TkxSpilledBody& body);
  // The bytes of folder\name, or nullopt when it is missing, refused or unreadable.
  std::optional<std::string> Read(std::string_view folder, std::string_view name);
  bool Exists(std::string_view folder, std::string_view name);
  // Removes folder\name when it exists (a symbolic link in its place is removed, not its
  // target); true when a file was removed.
  bool Remove(std::string_view folder, std::string_view name);

  // An open descriptor, closed when dropped.
  class Descriptor;

 private:
  using Handle = std::shared_ptr<const Descriptor>;
  struct KeptFolder {
    std::string Folder;
    Handle Open;
  };

  // The open folder below the save folder, made when `create` asks, or null when a segment
  // is refused, missing or not a real folder. With `kept`, the folder may come from the
  // kept ones (and `kept` says so: it may name a folder removed since) and is kept.
  Handle OpenFolder(std::string_view folder, bool create, bool* kept);
  // Walks to the folder from the save folder.
  Handle Walk(std::string_view folder, bool create) const;
  // Runs `operation` on the folder, walked to again when a kept one found nothing.
  template <class Operation>
  auto InFolder(std::string_view folder, bool create, Operation operation) -> decltype(operation(0));
  void Forget(std::string_view folder);

  const std::string path_;
  TkxCriticalSection make_lock_;  // one thread at a time makes folders
  std::mutex kept_lock_;
  std::vector<KeptFolder> kept_;
  std::size_t next_kept_ = 0;  // the entry the next folder replaces once all are used
};

}  // namespace velmora
