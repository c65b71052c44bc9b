#include "libupdater/install/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace InstallLayout {

QString baseName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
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
    return QFileInfo(QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath()).canonicalPath();
}

bool isInstallRoot(const QString& root, const QString& name)
{
    const QFileInfo program(programIn(root, name));
    return !name.isEmpty() && QFileInfo(root).isDir() && !QFileInfo(root).isSymLink() && program.isFile() &&
           !program.isSymLink();
}

} // namespace InstallLayout
