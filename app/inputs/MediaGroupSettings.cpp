// A slot's entries of the project's "CAMERA" and "PTZ" objects.

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/inputs/CameraSetting.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"

#include <QJsonObject>
#include <QUuid>

// Changes one key in a copy of the whole object and writes that back, so the other slots' entries
// survive. The same name keys the slot's entry and the address held by CameraSetting.
void MediaGroup::saveCameraSetting(MediaPreset* preset)
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return;
    const QString name = ModelManager::DisplayLayoutName(m_layoutType, m_layoutIndex, true, true);
    QJsonObject cameras = project->jsonObject().value(QStringLiteral("CAMERA")).toObject();
    if (!preset) {
        // The effect settings are removed only when a filled entry existed, since the ID passed on
        // comes from it. With a missing or null entry, the key is written as an explicit null.
        const QJsonObject old = cameras.value(name).toObject();
        if (!old.isEmpty()) {
            if (MediaManager* manager = MediaManager::instance())
                manager->removeEffectSetting(m_layoutType, m_layoutIndex, old.value(QStringLiteral("ID")).toString());
            cameras.remove(name);
        } else {
            cameras.insert(name, QJsonValue());
        }
        CameraSetting::forgetAddress(name);
        project->write(QStringLiteral("CAMERA"), cameras);
        return;
    }
    QJsonObject entry = CameraSetting::entryOf(*preset);
    if (entry.contains(QStringLiteral("TYPE"))) {
        // Each save makes a new ID, so saving one preset twice gives two different IDs.
        entry.insert(QStringLiteral("ID"), QUuid::createUuid().toString(QUuid::WithBraces));
        const QString type = entry.value(QStringLiteral("TYPE")).toString();
        // For these two types the entry holds what storeAddress returns in place of the URL; any
        // other type drops the address held under this name.
        if (type == QLatin1String("STREAM") || type == QLatin1String("BROWSER"))
            entry.insert(QStringLiteral("URL"),
                         CameraSetting::storeAddress(name, entry.value(QStringLiteral("URL")).toString()));
        else
            CameraSetting::forgetAddress(name);
    }
    cameras.insert(name, entry);
    project->write(QStringLiteral("CAMERA"), cameras);
}

void MediaGroup::setPtzSetting(const PtzSettings& settings, bool write)
{
    // Stored first, because ptzWrite saves m_ptz, not the argument.
    m_ptz = settings;
    if (write)
        ptzWrite();
}

void MediaGroup::ptzWrite()
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return;
    const QString key = ModelManager::DisplayLayoutName(LayoutType::Ptz, -1, true, false);
    QJsonObject all = project->jsonObject().value(key).toObject();
    all.insert(ModelManager::DisplayLayoutName(m_layoutType, m_layoutIndex, true, true), CameraSetting::ptzEntryOf(m_ptz));
    project->write(key, all);
}
