#include <libsecret/secret.h>

#include <cstdlib>

#include "project/secret_store.h"

namespace velmora {
namespace {

// One attribute: the random id that the project file names. Items do not follow the
// file's path, so a project moved to another folder keeps its passwords.
const SecretSchema kProjectPasswordSchema = {
    "org.velmora.ProjectPassword",
    SECRET_SCHEMA_NONE,
    {{"id", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Frees a GError the library handed out and says whether there was one.
bool Failed(GError* error) {
  if (error == nullptr) return false;
  g_error_free(error);
  return true;
}

class DesktopSecretStore final : public TSecretStore {
 public:
  DesktopSecretStore() = default;
  DesktopSecretStore(const DesktopSecretStore&) = delete;
  DesktopSecretStore& operator=(const DesktopSecretStore&) = delete;
  ~DesktopSecretStore() override {
    if (bus_ != nullptr) g_object_unref(bus_);
  }

  bool Available() override {
    if (!available_) available_ = Probe();
    return *available_;
  }

  bool Store(const std::string& id, const std::string& label, const std::string& secret) override {
    if (!Available()) return false;
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_sync(&kProjectPasswordSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                   nullptr, &error, "id", id.c_str(), nullptr);
    return !Failed(error) && stored != FALSE;
  }

  std::optional<std::string> Lookup(const std::string& id) override {
    if (!Available()) return std::nullopt;
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(&kProjectPasswordSchema, nullptr, &error, "id", id.c_str(), nullptr);
    if (Failed(error) || found == nullptr) return std::nullopt;
    std::string secret(found);
    secret_password_free(found);
    return secret;
  }

  void Remove(const std::string& id) override {
    if (!Available()) return;
    GError* error = nullptr;
    secret_password_clear_sync(&kProjectPasswordSchema, nullptr, &error, "id", id.c_str(), nullptr);
    Failed(error);
  }

 private:
  bool Probe() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') return false;
    GError* error = nullptr;
    // The library shares one session connection per process, which by default ends the
    // process when the bus goes away: a keyring that quits must not take a scan with it.
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (Failed(error) || bus_ == nullptr) return false;
    g_dbus_connection_set_exit_on_close(bus_, FALSE);
    // Opening a session asks the service itself, not only the bus.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (Failed(error) || service == nullptr) return false;
    g_object_unref(service);
    return true;
  }

  std::optional<bool> available_;
  GDBusConnection* bus_ = nullptr;  // held, so the shared connection keeps its setting
};

class UnavailableSecretStore final : public TSecretStore {
 public:
  bool Available() override { return false; }
  bool Store(const std::string&, const std::string&, const std::string&) override { return false; }
  std::optional<std::string> Lookup(const std::string&) override { return std::nullopt; }
  void Remove(const std::string&) override {}
};

}  // namespace

std::unique_ptr<TSecretStore> OpenDesktopSecretStore() {
  return std::make_unique<DesktopSecretStore>();
}

std::unique_ptr<TSecretStore> NoSecretStore() {
  return std::make_unique<UnavailableSecretStore>();
}

}  // namespace velmora
