#pragma once

// The running marker: a lock held for the whole run so that another copy of the program
// can tell that one is running. A second copy is not refused; it simply does not own
// the marker.

#include <string>
#include <string_view>

namespace velmora {

class TkxRunningMarker {
 public:
  // The marker's fixed name, unique to the product.
  static constexpr std::string_view kName = "6F3B2E91A7C84D05B1E9D27A4C68F03E";

  // Opens (creating when missing) the lock file `kName` in `folder` and takes an
  // exclusive lock on it. When another holder has it, the file is closed again.
  explicit TkxRunningMarker(const std::string& folder = DefaultFolder());
  ~TkxRunningMarker();
  TkxRunningMarker(const TkxRunningMarker&) = delete;
  TkxRunningMarker& operator=(const TkxRunningMarker&) = delete;

  // True when this object holds the marker (no other copy held it when it was opened).
  bool Owned() const { return fd_ >= 0; }

  // $XDG_RUNTIME_DIR, else /tmp.
  static std::string DefaultFolder();

 private:
  int fd_ = -1;
};

}  // namespace velmora
