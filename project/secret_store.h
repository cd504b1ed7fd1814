#pragma once

// Where the project's passwords live outside the project file: the desktop's keyring
// (the Secret Service on the session bus) when one answers. The interface keeps the
// keyring's C library out of every header; a store that is not available makes the
// caller fall back to the scrambled form in the file.

#include <memory>
#include <optional>
#include <string>

namespace velmora {

class TSecretStore {
 public:
  virtual ~TSecretStore() = default;
  // True when secrets can be kept: a session bus and a keyring answered. Asked once;
  // the answer holds for the store's life.
  virtual bool Available() = 0;
  // Keeps `secret` under `id` (replacing what the id held); `label` is what a keyring
  // manager shows. False when the keyring refused it (locked, no default collection).
  virtual bool Store(const std::string& id, const std::string& label, const std::string& secret) = 0;
  // The secret kept under `id`; nothing when the id is unknown or the keyring is gone.
  virtual std::optional<std::string> Lookup(const std::string& id) = 0;
  // Forgets `id`; an unknown id is no error.
  virtual void Remove(const std::string& id) = 0;
};

// The Secret Service of the session bus named by $DBUS_SESSION_BUS_ADDRESS. Without
// that variable it is unavailable at once: no bus is ever started for it.
std::unique_ptr<TSecretStore> OpenDesktopSecretStore();
// A store that is never available (headless runs, and tests of the scrambled form).
std::unique_ptr<TSecretStore> NoSecretStore();

}  // namespace velmora
