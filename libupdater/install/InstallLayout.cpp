/*
 * Derives an install's names and folders from paths on disk, and tests whether a folder or a
 * package has the shape that these names demand.
 */
#include "libupdater/install/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtGui/private/qzipreader_p.h>

namespace InstallLayout {

QString baseName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Without a dot the whole name is kept; a name that begins with a dot gives an empty string.
    return name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
}

QString executableName()
{
    return baseName(QCoreApplication::applicationFilePath());
}

QString programIn(const QString& root, const QString& name)
{
    return root + QStringLiteral("/bin/") + name;
}

QString installRoot()
{
    // Links are resolved before the parent is taken: a bin folder at /opt/tornquil/bin gives
    // /opt/tornquil.
    return QFileInfo(QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath()).canonicalPath();
}

bool isInstallRoot(const QString& root, const QString& name)
{
    const QFileInfo program(programIn(root, name));
    return !name.isEmpty() && QFileInfo(root).isDir() && !QFileInfo(root).isSymLink() && program.isFile() &&
           !program.isSymLink();
}

bool packageHoldsOnly(const QString& package, const QString& name)
{
    QZipReader reader(package, QIODevice::ReadOnly);
    const QVector<QZipReader::FileInfo> entries = reader.fileInfoList();
    if (entries.isEmpty() || name.isEmpty())
        return false;
    for (const QZipReader::FileInfo& entry : entries) {
        // The slash belongs to the prefix, so for the name "tornquil" an entry "tornquil2/x" is
        // refused.
        if (entry.filePath != name && !entry.filePath.startsWith(name + QLatin1Char('/')))
            return false;
    }
    return true;
}

} // namespace InstallLayout
