#include "app/inputs/MediaManager.h"

#include "app/control/Model.h"
#include "app/inputs/MediaGroup.h"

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
