/*
 * Builds the alignment guides of an object from its rectangle, three for each orientation, through
 * one helper that fills in the fields of a Guide.
 */
#include "libkinetstudio/tools/snapping/ObjectGuides.h"

#include <algorithm>

namespace KStudio {

namespace {

Guide makeGuide(int orientation, const QPointF& position, bool left, bool right, bool top, bool bottom,
                bool centre, const QRectF& source)
{
    Guide g;
    g.orientation = orientation;
    g.position = position;
    const bool flags[5] = {left, right, top, bottom, centre};
    std::copy(flags, flags + 5, g.switches);
    g.rect = source;
    g.indicatorRect = QRectF();
    return g;
}

} // namespace

QList<Guide> objectEdgeGuides(const QRectF& r)
{
    // For a rectangle at (10, 20) of size 100 x 40 the centre is (60, 40). The guides of
    // orientation 1 then lie at y = 20, 60 and 40, those of orientation 2 at x = 10, 110 and 60.
    const QPointF centre(r.x() + r.width() / 2, r.y() + r.height() / 2);
    return {
        makeGuide(1, QPointF(r.x(), r.y()), false, false, true, true, true, r),
        makeGuide(1, QPointF(r.x(), r.y() + r.height()), false, false, true, true, true, r),
        makeGuide(1, centre, false, false, false, false, true, r),
        makeGuide(2, QPointF(r.x(), r.y()), true, true, false, false, true, r),
        makeGuide(2, QPointF(r.x() + r.width(), r.y()), true, true, false, false, true, r),
        makeGuide(2, centre, false, false, false, false, true, r),
    };
}

} // namespace KStudio
