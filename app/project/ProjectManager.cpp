/*
 * Holds the project manager's file helpers: unpacking archives, finding the resources folder and
 * recognising a bundled sample.
 */
#include "app/project/ProjectManager.h"

#include "app/system/Zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#ifndef TQ_RESOURCES_DIR
#define TQ_RESOURCES_DIR ""
#endif

bool ProjectManager::unpack(const QString& archive, const QString& destination)
{
    if (Zip::unCompress(archive, destination))
        return true;
    // Never set back to true here, so one failed archive marks the whole start even if later ones
    // succeed.
    m_firstRunComplete = false;
    qCritical().noquote() << QStringLiteral("Could not unpack %1 into %2.").arg(archive, destination);
    return false;
}

QString ProjectManager::getResourcesPath()
{
    const QString configured = QStringLiteral(TQ_RESOURCES_DIR);
    if (!configured.isEmpty())
        return QDir(configured).absolutePath() + QLatin1Char('/');
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tornquil/");
}

bool ProjectManager::isBundledSample(const QString& path) const
{
    if (path.isEmpty())
        return false;
    // The canonical path resolves links and is empty for a missing file. Only files directly in
    // Templates match, not those in its subfolders.
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString templates = QFileInfo(m_contentsSettings.templatesPath).canonicalFilePath();
    return !file.isEmpty() && !templates.isEmpty() && QFileInfo(file).absolutePath() == templates;
}
