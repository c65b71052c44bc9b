#include "app/inputs/MediaManager.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/project/ProjectManager.h"

#include <QBuffer>
#include <QJsonObject>

MediaManager::MediaManager()
{
    const int kinds[][2] = {{LayoutType::Cam, SlotCount::Cam},
                            {LayoutType::Clip, SlotCount::Clip},
                            {LayoutType::Still, SlotCount::Still},
                            {LayoutType::Me, SlotCount::Me},
                            {LayoutType::Audio, SlotCount::Audio}};
    for (const auto& kind : kinds)
        for (int i = 0; i < kind[1]; ++i)
            m_mediaItems.append(new MediaGroup(kind[0], i, nullptr));
}

MediaManager::~MediaManager()
{
    qDeleteAll(m_mediaItems);
    m_mediaItems.clear();
}

MediaGroup* MediaManager::itemOfType(int layoutType, int layoutIndex) const
{
    for (MediaGroup* item : m_mediaItems)
        if (item->layoutType() == layoutType && item->layoutIndex() == layoutIndex)
            return item;
    return nullptr;
}

MediaGroup* MediaManager::itemOfMedia(Media* media) const
{
    if (!media)
        return nullptr;
    for (MediaGroup* item : m_mediaItems)
        if (item->media() && item->media()->mediaPreset() == media->mediaPreset())
            return item;
    return nullptr;
}

MediaGroup* MediaManager::createMediaGroup(int layoutType, int layoutIndex)
{
    return new MediaGroup(layoutType, layoutIndex, nullptr);
}

void MediaManager::stopItems()
{
    for (MediaGroup* item : m_mediaItems)
        item->pause();
}

void MediaManager::removeEffectSetting(int layout, int index, const QString& key)
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return;
    QJsonObject effects = project->jsonObject().value(QStringLiteral("MEDIA_EFFECT")).toObject();
    const QString name = ModelManager::DisplayLayoutName(layout, index, true, true);
    if (key.isEmpty()) {
        effects.remove(name);
    } else {
        QJsonObject entry = effects.value(name).toObject();
        entry.remove(key);
        effects.insert(name, entry);
    }
    project->write(QStringLiteral("MEDIA_EFFECT"), effects);
}

QJsonValue MediaManager::jsonValFromPixmap(const QPixmap& pixmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return QJsonValue(QString::fromLatin1(bytes.toBase64()));
}

QPixmap MediaManager::pixmapFrom(const QString& text)
{
    QPixmap pixmap;
    if (!text.isEmpty())
        pixmap.loadFromData(QByteArray::fromBase64(text.toLatin1()), "PNG");
    return pixmap;
}
