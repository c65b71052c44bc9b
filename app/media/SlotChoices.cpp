/*
 * Packs slot pairs into combo box entries and unpacks them again. Both directions share the
 * one-entry map, so value and pairOf must change together.
 */
#include "app/media/SlotChoices.h"

#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>

namespace SlotChoices {

QVariant value(int layoutType, int layoutIndex)
{
    Pair pair;
    pair.insert(layoutType, layoutIndex);
    return QVariant::fromValue(pair);
}

QPair<int, int> pairOf(const QVariant& data)
{
    const Pair pair = data.value<Pair>();
    // Data of another type, or none, converts to an empty map, which has no first key to read.
    if (pair.isEmpty())
        return {-2, -2};
    return {pair.firstKey(), pair.first()};
}

void fill(QComboBox* combo, const char* context, bool withDefault, const QList<int>& layoutTypes)
{
    combo->addItem(QIcon(), QCoreApplication::translate(context, "NONE"), value(-2, -2));
    if (withDefault)
        combo->addItem(QIcon(), QCoreApplication::translate(context, "DEFAULT"), value(-1, -1));
    MediaManager* media = MediaManager::instance();
    if (!media)
        return;
    for (int type : layoutTypes) {
        // Entries are numbered by counting groups of the type, so three groups give indexes 0, 1
        // and 2.
        int count = 0;
        for (MediaGroup* group : media->mediaItems())
            if (group->layoutType() == type)
                ++count;
        for (int index = 0; index < count; ++index)
            combo->addItem(QIcon(), ModelManager::DisplayLayoutNameTr(type, index, true, true), value(type, index));
    }
}

} // namespace SlotChoices
