#pragma once

// The project's passwords in the desktop keyring: the password keys and the login
// form's values. The project file then holds only a reference per value ("keyring:" and
// a random id); where no keyring answers, the file keeps its older form (scrambled
// passwords, the login values as typed). Both forms are read, so older files keep working.

#include <string>
#include <string_view>
#include <vector>

#include "foundation/ini_file.h"
#include "project/project_options.h"
#include "project/secret_store.h"

namespace velmora {

// Runs over a file just written by WriteProjectIni: every non-empty password of `options`
// goes into `store`, and its file value becomes a reference. A reference that `previous`
// (the file being replaced; may be null) held for the same key keeps its id, so saving
// again replaces the keyring item instead of adding one; an emptied password forgets it.
// False when a non-empty password stayed scrambled because no keyring took it.
bool MovePasswordsToStore(const TProjectOptions& options, const IniFile* previous, std::string_view file_name,
                          TSecretStore& store, IniFile& ini);

// Runs after ReadProjectIni: each reference of `ini` is replaced in `options` by the
// keyring's secret. Answers the keys whose secret could not be found (their passwords
// are left empty).
std::vector<std::string> ReadPasswordsFromStore(const IniFile& ini, TSecretStore& store, TProjectOptions& options);

}  // namespace velmora
