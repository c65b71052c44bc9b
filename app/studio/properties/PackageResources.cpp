#include "app/studio/properties/PackageResources.h"

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/io/RccManager.h"

#include <QFileInfo>

PackageResources::PackageResources()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    KStudio::SceneManager* document = library ? library->sceneManager() : nullptr;
    if (document && !document->projectPath.isEmpty() && KStudio::RccManager::registerResource(document->projectPath))
        m_path = document->projectPath;
}

PackageResources::~PackageResources()
{
    if (!m_path.isEmpty())
        KStudio::RccManager::unregisterResource(m_path);
}

QString PackageResources::resolve(const QString& name, bool fileNameOnly) const
{
    const QString file = QFileInfo(name).fileName();
    const QString inPackage = QStringLiteral(":/project/%1").arg(file);
    if (!m_path.isEmpty() && !file.isEmpty() && QFileInfo::exists(inPackage))
        return fileNameOnly ? file : inPackage;
    return name;
}
