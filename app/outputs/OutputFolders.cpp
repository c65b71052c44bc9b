/*
 * Builds default folders from the system's standard locations and settles which folder a setup
 * uses, without creating any.
 */
#include "app/outputs/OutputFolders.h"

#include <QCoreApplication>
#include <QDir>

QString OutputFolders::defaultFolder(QStandardPaths::StandardLocation location)
{
    // An empty file name makes locate look for the location's folder itself; it returns an empty
    // string when that folder does not exist.
    QString root = QStandardPaths::locate(location, QString(), QStandardPaths::LocateDirectory);
    if (root.isEmpty() || QDir::isRelativePath(root))
        root = QDir::homePath() + QLatin1Char('/');
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + QCoreApplication::applicationName();
}

QString OutputFolders::defaultMoviesFolder()
{
    return defaultFolder(QStandardPaths::MoviesLocation);
}

QString OutputFolders::defaultPicturesFolder()
{
    return defaultFolder(QStandardPaths::PicturesLocation);
}

QString OutputFolders::absoluteFolder(const QString& folder, const QString& fallback)
{
    if (folder.isEmpty())
        return folder;
    // Cleaning resolves dots and doubled slashes: "/rec/../a//b" becomes "/a/b".
    if (QDir::isAbsolutePath(folder))
        return QDir::cleanPath(folder);
    return fallback;
}
