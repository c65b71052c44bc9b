#pragma once
// The program picture (or another tile's) as the switcher view composed it, read back from the
// view: the tile's rectangle, 2 pixels in from its edges (the frame drawn round it left out).

#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "libkinetengine/tests/EngineTestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QString>

namespace apptest {

// The picture of the tile whose rectangle (view coordinates) is given, as the view composed it;
// null when the view gave no picture.
inline QImage composedTile(RenderViewGL* view, const QRect& tile)
{
    const QImage shot = view->grabPicture(2000);
    if (shot.isNull())
        return shot;
    const double ratio = double(shot.width()) / view->width();
    const QRectF rect = QRectF(tile);
    const QRect area(int(rect.x() * ratio) + 2, int(rect.y() * ratio) + 2, int(rect.width() * ratio) - 4,
                     int(rect.height() * ratio) - 4);
    return shot.copy(area);
}

// Null when the view gave no picture.
inline QImage composedProgram(RenderViewGL* view, const NormalRenderer* renderer)
{
    return composedTile(view, renderer->programRect());
}

// Whether the composed program shows the quadrants upright within 60 read-backs; why tells
// what the last one showed.
inline bool programShowsQuadrants(RenderViewGL* view, const NormalRenderer* renderer, QString* why)
{
    bool upright = false;
    for (int attempt = 0; attempt < 60 && !upright; ++attempt) {
        QCoreApplication::processEvents();
        const QImage program = composedProgram(view, renderer);
        if (program.isNull())
            continue;
        upright = enginetest::quadrantsUpright(program, why, 60);
    }
    return upright;
}

} // namespace apptest
