#pragma once
// Writing files that hold secrets (stream keys, passwords): the file is replaced atomically
// and readable and writable by its owner only.

#include <QByteArray>
#include <QString>

namespace PrivateFile {

// Writes data to path through a temporary file that is renamed over the old one; the result
// has owner-only permissions, also when an old file had wider ones. False (and a log line)
// when the file cannot be written; an old file then stays as it was.
bool write(const QString& path, const QByteArray& data);

// Narrows the permissions of an existing file to its owner; false when that fails.
bool restrict(const QString& path);

} // namespace PrivateFile
