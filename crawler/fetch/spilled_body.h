#pragma once

// A response body that left memory: it goes to a temporary file ".~<pid>-<n>-body.tmp" in a folder (the save
// folder, so the file can later be moved into place by a rename, or read back whole once it is complete), or,
// without a folder, is only counted. The file is removed unless it was moved away, so a body that fails or is not
// kept leaves nothing behind; a run that is killed leaves a name the next scan's clean-up of leftovers knows.
//
// Move-only; one thread at a time.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class TkxSpilledBody {
 public:
  TkxSpilledBody() = default;
  ~TkxSpilledBody();
  TkxSpilledBody(TkxSpilledBody&& other) noexcept;
  TkxSpilledBody& operator=(TkxSpilledBody&& other) noexcept;
  TkxSpilledBody(const TkxSpilledBody&) = delete;
  TkxSpilledBody& operator=(const TkxSpilledBody&) = delete;

  // Starts a body of its own in `folder` (empty: counted only). A file that cannot be
  // made is remembered as an error, like a failed write.
  void Start(const std::string& folder);
  // Appends bytes; after a failed write the rest is only counted.
  void Append(std::string_view bytes);
  // Removes the file and forgets everything.
  void Discard();

  // A body was started (whether it has a file or is only counted).
  bool Active() const { return active_; }
  bool HasFile() const { return fd_ >= 0; }
  uint64_t Size() const { return size_; }
  // The errno of the first failure to make or write the file; 0 when none.
  int Error() const { return error_; }
  // Renames the file to `name` in the folder open as `directory`, replacing what stands
  // there (a link is replaced, never followed). True when it was moved; the body is then
  // no longer active. False with errno set otherwise.
  bool MoveTo(int directory, const std::string& name);
  // Replaces `into` with the whole body. False (errno set) when there is no file, a write
  // failed, or the file could not be read whole.
  bool ReadAll(std::string& into) const;

 private:
  bool active_ = false;
  int folder_fd_ = -1;
  int fd_ = -1;
  std::string name_;
  uint64_t size_ = 0;
  int error_ = 0;
};

}  // namespace velmora
