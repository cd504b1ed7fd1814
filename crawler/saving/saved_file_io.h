#pragma once

// File operations confined to the save folder. A stored name's folder (backslash or "/"
// separated) is walked one segment at a time below the save folder with descriptors that
// never follow a symbolic link, so no name, whatever the address it came from, reaches a
// file outside the folder: "." and ".." segments, absolute parts and links planted inside
// the folder make the operation fail instead.

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class TkxCriticalSection;
class TkxSpilledBody;

// Writes `bytes` to folder\name below `save_folder`, replacing the file in place; missing
// folders are created (while holding `folder_lock` when given). False when the name is
// refused or anything fails. The saved copy can always be fetched again, so the write is
// neither synced nor made atomic: a crash may leave a partial file, which the next scan
// that saves the site writes again. (Project, option and data files, which cannot be
// fetched again, keep their atomic, synced writes.)
bool WriteSavedFile(const std::string& save_folder, std::string_view folder, std::string_view name,
                    std::string_view bytes, TkxCriticalSection* folder_lock);
// Moves a spilled body (written to a temporary file in the save folder) to folder\name,
// replacing what stands there, with the same confinement and folder creation as
// WriteSavedFile. False, with errno set, when the name is refused or anything fails;
// the temporary file is then removed.
bool PlaceSavedFile(const std::string& save_folder, std::string_view folder, std::string_view name,
                    TkxSpilledBody& body, TkxCriticalSection* folder_lock);
// The bytes of folder\name, or nullopt when it is missing, refused or unreadable.
std::optional<std::string> ReadSavedFile(const std::string& save_folder, std::string_view folder,
                                         std::string_view name);
bool SavedFileExists(const std::string& save_folder, std::string_view folder, std::string_view name);
// Removes folder\name when it exists (a symbolic link in its place is removed, not its
// target); true when a file was removed.
bool RemoveSavedFile(const std::string& save_folder, std::string_view folder, std::string_view name);

}  // namespace velmora
