#pragma once
// The program picture as the switcher view composed it, read back from the view: the program
// rectangle, 2 pixels in from its edges (the frame drawn round it left out).

#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "libkinetengine/tests/EngineTestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QString>

namespace apptest {

// Null when the view gave no picture.
inline QImage composedProgram(RenderViewGL* view, const NormalRenderer* renderer)
{
    const QImage shot = view->grabPicture(2000);
    if (shot.isNull())
        return shot;
    const double ratio = double(shot.width()) / view->width();
    const QRectF program = QRectF(renderer->programRect());
    const QRect area(int(program.x() * ratio) + 2, int(program.y() * ratio) + 2, int(program.width() * ratio) - 4,
                     int(program.height() * ratio) - 4);
    return shot.copy(area);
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
