/*
 * Finds or makes the update folder and vouches for its owner, type and mode at the time of the
 * call; an empty string means no usable folder.
 */
#include "libupdater/download/DownloadFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace DownloadFolder {

QString path()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return QString();
    const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("tornquil")
                                                                       : QCoreApplication::applicationName();
    const QString folder = cache + QLatin1Char('/') + app + QStringLiteral("/updates");
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at this name fails the folder test below
    // even when it points to a folder.
    if (::lstat(native.constData(), &info) != 0) {
        // Only the parents come from mkpath; the last folder is made by mkdir, private from its
        // first moment.
        if (!QDir().mkpath(QFileInfo(folder).path()) || ::mkdir(native.constData(), 0700) != 0)
            return QString();
        if (::lstat(native.constData(), &info) != 0)
            return QString();
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        qWarning("Update folder %s is not a folder of this user; updates are off", native.constData());
        return QString();
    }
    // An existing folder with mode 0755, for example, is tightened to 0700 here.
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return QString();
    return folder;
}

} // namespace DownloadFolder
