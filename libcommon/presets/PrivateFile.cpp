/*
 * Writes data through a temporary file whose permissions are narrowed first, and can narrow a file
 * that already exists.
 */
#include "libcommon/presets/PrivateFile.h"

#include <QFile>
#include <QSaveFile>
#include <QtDebug>

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

bool PrivateFile::write(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCritical("PrivateFile: cannot open %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    // Narrow the temporary file before any byte is written to it.
    if (!file.setPermissions(OwnerOnly)) {
        qCritical("PrivateFile: cannot restrict the permissions of %s", qPrintable(path));
        file.cancelWriting();
        return false;
    }
    // A short or failed write skips commit(); the temporary file is then discarded when file is
    // destroyed, and the target stays untouched.
    if (file.write(data) != data.size() || !file.commit()) {
        qCritical("PrivateFile: cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

bool PrivateFile::restrict(const QString& path)
{
    if (!QFile::exists(path))
        return false;
    // Replaces the whole permission set rather than adding to it, so group and other access is
    // dropped.
    return QFile::setPermissions(path, OwnerOnly);
}
