#pragma once
// Where an installed program lies: its install root R is a folder named after the executable
// B, holding bin/B and lib/ (the program finds its libraries through $ORIGIN/../lib). An update
// package is a zip whose top level is the folder B/.

#include <QString>

namespace InstallLayout {

// A file name up to its first ".": "tornquil.4.1.zip" gives "tornquil".
QString baseName(const QString& path);
// The running executable's base name.
QString executableName();
// root + "/bin/" + name.
QString programIn(const QString& root, const QString& name);
// The running program's install root: the canonical parent of its own folder.
QString installRoot();
// True when root is a folder holding the program bin/name as a regular file.
bool isInstallRoot(const QString& root, const QString& name);

// True when the package's entries all lie in its top-level folder name/ (and it has some).
bool packageHoldsOnly(const QString& package, const QString& name);

} // namespace InstallLayout
