#pragma once

// Folders a scan must never write its copy into.

#include <string>

namespace velmora {

// True when `folder` (after resolving "..", "." and symbolic links) is the file-system
// root, the user's home folder `home` itself, or a system folder: the top folders of the
// system (/etc, /usr, /var, /opt, ...) themselves, and anything inside those that hold
// only the system's own files (/etc, /usr, /bin, /sbin, /lib*, /boot, /dev, /proc, /sys,
// /run). A site's files there would mix with, or replace, files of the system or user.
bool IsForbiddenSaveFolder(const std::string& folder, const std::string& home);

}  // namespace velmora
