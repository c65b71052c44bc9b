#pragma once
// The canvas size shared by every scene of the studio library, and the two scalings between
// pixel coordinates and canvas-relative ones that saved values go through.

#include <QMatrix>
#include <QSize>

namespace KStudio {

class GraphicsScene {
public:
    // -1 x -1 until the host sets it.
    static QSize canvasSize();
    static void setCanvasSize(const QSize& size);
    // Scales by (1/width, 1/height): pixels to canvas-relative coordinates.
    static QMatrix saveForMatrix();
    // Scales by (width, height): canvas-relative coordinates to pixels.
    static QMatrix loadForMatrix();
};

} // namespace KStudio
