/*
 * Merges rectangles pairwise into bounding boxes until no pair is close enough to join.
 */
#include "app/render/JoinedParts.h"

#include <QRegion>

#include <vector>

namespace {

qint64 pixelsOf(const QRect& rect)
{
    return qint64(rect.width()) * rect.height();
}

qint64 pixelsOf(const QRegion& region)
{
    qint64 pixels = 0;
    for (const QRect& rect : region)
        pixels += pixelsOf(rect);
    return pixels;
}

// covered keeps the pixels really asked for while bounds grows, so slack from earlier joins still
// counts in later tests.
struct Group {
    QRect bounds;
    QRegion covered;
};

} // namespace

QVector<QRect> joinedParts(const QVector<QRect>& parts)
{
    std::vector<Group> groups;
    for (const QRect& part : parts)
        if (!part.isEmpty())
            groups.push_back({part, QRegion(part)});
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < groups.size() && !joined; ++i)
            for (size_t j = i + 1; j < groups.size() && !joined; ++j) {
                const QRect bounds = groups[i].bounds.united(groups[j].bounds);
                const QRegion covered = groups[i].covered.united(groups[j].covered);
                const qint64 own = pixelsOf(covered);
                // Two 100x100 tiles 4 pixels apart: 20400 - 20000 = 400, within 20000 / 16 = 1250,
                // so they join; 13 apart leaves 1300 and they stay.
                if (pixelsOf(bounds) - own <= own / 16) {
                    groups[i] = {bounds, covered};
                    groups.erase(groups.begin() + long(j));
                    // Both loops start over, as indices have shifted and the grown group may now
                    // suit one already passed.
                    joined = true;
                }
            }
    }
    QVector<QRect> joinedUp;
    joinedUp.reserve(int(groups.size()));
    for (const Group& group : groups)
        joinedUp.append(group.bounds);
    return joinedUp;
}
