#pragma once
// The folder update packages are stored and unpacked in: "updates" in the user's own cache
// folder, mode 0700 and owned by the user, so that no other local user can place, link or
// swap a package between its signature check and its unpacking.

#include <QString>

namespace DownloadFolder {

// The folder's path, created (with its parents) when missing; empty when it cannot be made or
// is not a plain folder owned by this user with mode 0700.
QString path();

} // namespace DownloadFolder
