/*
 * Looks up the group of each camera index in ascending order and keeps its media when that can
 * record; a null manager gives an empty map.
 */
#include "app/outputs/RecordingSources.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"

QMap<QString, Media*> RecordingSources::cameraSources(const MediaManager* media)
{
    return media ? cameraSources(media->mediaItems()) : QMap<QString, Media*>();
}

QMap<QString, Media*> RecordingSources::cameraSources(const QList<MediaGroup*>& groups)
{
    QMap<QString, Media*> sources;
    // With one device in indexes 0 and 2, index 0 inserts it and index 2 finds it listed, so the
    // lower name stays.
    for (int i = 0; i < SlotCount::Cam; ++i) {
        MediaGroup* group = nullptr;
        for (MediaGroup* candidate : groups)
            if (!group && candidate->layoutType() == LayoutType::Cam && candidate->layoutIndex() == i)
                group = candidate;
        Media* source = group ? group->media() : nullptr;
        if (!source || !source->isSupportRecording())
            continue;
        // Two slots showing one device record it once.
        bool listed = false;
        for (Media* known : qAsConst(sources))
            listed = listed || known == source;
        if (!listed)
            sources.insert(ModelManager::DisplayLayoutName(LayoutType::Cam, i, true, true), source);
    }
    return sources;
}
