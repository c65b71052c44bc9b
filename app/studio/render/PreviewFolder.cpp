/*
 * Makes and checks the preview folder afresh on each call and builds movie paths inside it; a
 * failure gives an empty string, which callers must test for.
 */
#include "app/studio/render/PreviewFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

QString previewFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return QString();
    const QString folder = QDir(cache).filePath(QStringLiteral("previews"));
    if (!QDir().mkpath(folder))
        return QString();
    struct stat info {};
    // lstat does not follow symbolic links, so a link named previews fails the directory test even
    // when it points to a folder.
    if (lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return QString();
    if ((info.st_mode & 0777) != 0700 && chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        return QString();
    return folder;
}

QString previewMoviePath(const QString& name, const QString& container)
{
    const QString folder = previewFolder();
    if (folder.isEmpty())
        return QString();
    // baseName drops the path and everything from the first dot: "/a/intro.v2.xml" with "mov"
    // gives "intro.mov".
    return QDir(folder).filePath(QFileInfo(name).baseName() + QLatin1Char('.') + container);
}
