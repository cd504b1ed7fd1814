/*
 * Moves the project's passwords between the project file and a secret store. On save, each
 * secret-bearing scanner key whose written value is not empty is stored under an id and replaced
 * in the file by a reference; the id comes from the previous file's reference or is newly drawn.
 * On load, each reference is looked up and put back into the options, while keys without a
 * reference keep the value read from the file.
 */
#include "project/project_secrets.h"

#include <array>
#include <cstdio>
#include <optional>
#include <random>

#include "foundation/ascii_text.h"
#include "project/project_file_format.h"

namespace velmora {
namespace {

constexpr std::string_view kScanner = "Scanner";

// Null unless the Scanner value starts with the prefix and has at least one character after it; a
// bare prefix counts as no reference.
std::optional<std::string> ReferencedId(const IniFile& ini, std::string_view key) {
  std::optional<std::string> value = ini.FindValue(kScanner, key);
  if (!value || !value->starts_with(kSecretReferencePrefix) || value->size() == kSecretReferencePrefix.size()) {
    return std::nullopt;
  }
  return value->substr(kSecretReferencePrefix.size());
}

// The password keys, and the login form's values, which carry the site's password
// as one of their fields.
bool HoldsSecret(const TProjectScannerKey& key) {
  return key.Kind == TProjectKeyKind::Password || key.Key == "LoginFieldsValues";
}

// Four 32-bit draws, each printed as eight zero-padded hex digits, give a 32-character id.
std::string NewSecretId() {
  std::random_device random;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    std::array<char, 9> hex{};
    std::snprintf(hex.data(), hex.size(), "%08x", random());
    id += hex.data();
  }
  return id;
}

}  // namespace

bool MovePasswordsToStore(const TProjectOptions& options, const IniFile* previous, std::string_view file_name,
                          TSecretStore& store, IniFile& ini) {
  bool all_kept = true;
  for (const TProjectScannerKey& key : ProjectScannerKeys()) {
    if (!HoldsSecret(key)) continue;
    const std::optional<std::string> old_id = previous != nullptr ? ReferencedId(*previous, key.Key) : std::nullopt;
    // Password keys are stored trimmed of blanks; the login values go in as they stand.
    const std::string password =
        key.Kind == TProjectKeyKind::Password ? std::string(TrimBlanks(options.*key.Text)) : options.*key.Text;
    if (ini.ReadString(kScanner, key.Key, "").empty()) {
      // Nothing to keep (a password of blanks only is written empty as well).
      if (old_id) store.Remove(*old_id);
      continue;
    }
    const std::string id = old_id.value_or(NewSecretId());
    const std::string label = "Velmora project " + std::string(file_name) + ": " + std::string(key.Key);
    // When the store is unavailable or refuses the item, the file keeps what WriteProjectIni wrote
    // and the result turns false; the remaining keys are still tried.
    if (store.Available() && store.Store(id, label, password)) {
      ini.WriteString(kScanner, key.Key, std::string(kSecretReferencePrefix) + id);
    } else {
      all_kept = false;
    }
  }
  return all_kept;
}

std::vector<std::string> ReadPasswordsFromStore(const IniFile& ini, TSecretStore& store, TProjectOptions& options) {
  std::vector<std::string> missing;
  for (const TProjectScannerKey& key : ProjectScannerKeys()) {
    if (!HoldsSecret(key)) continue;
    const std::optional<std::string> id = ReferencedId(ini, key.Key);
    if (!id) continue;
    std::optional<std::string> secret = store.Lookup(*id);
    // A missing secret clears the option rather than leaving the reference text as a password.
    if (!secret) missing.emplace_back(key.Key);
    options.*key.Text = secret.value_or(std::string());
  }
  return missing;
}

}  // namespace velmora
