/*
 * Finds pictures inside the open document's package and fills picture fields with their names. The
 * constructor records a path only after the registration has succeeded, and both resolve() and the
 * destructor go by that record. listPictures() makes a short-lived instance of its own for the
 * lookups.
 */
#include "app/studio/properties/PackageResources.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/io/RccManager.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"

#include <QFileInfo>
#include <QSignalBlocker>
#include <QStringList>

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
    // Folders are dropped before the lookup, so "pics/logo.png" and "logo.png" both become
    // ":/project/logo.png". An empty name, or one that ends in a slash, gives no file part and
    // comes back unchanged.
    const QString file = QFileInfo(name).fileName();
    const QString inPackage = QStringLiteral(":/project/%1").arg(file);
    if (!m_path.isEmpty() && !file.isEmpty() && QFileInfo::exists(inPackage))
        return fileNameOnly ? file : inPackage;
    return name;
}

void PackageResources::listPictures(ComboFileChooser* field, KStudio::BaseEditor* object, const QString& url)
{
    if (!field || !object)
        return;
    QStringList entries;
    QString current;
    {
        // The inner block ends this instance, and with it its registration, before the field is
        // filled; only plain strings leave the block.
        PackageResources package;
        if (KStudio::RootEditor* root = object->rootEditor())
            for (const QString& path : root->mediaPath())
                entries << package.resolve(path, true);
        current = package.resolve(url, true);
    }
    // A picture chosen through the field itself is in no media list: it is offered all the same.
    if (!current.isEmpty() && !entries.contains(current))
        entries << current;
    const QSignalBlocker quiet(field);
    field->clear();
    field->addItems(entries);
    field->setFileName(current);
}
