#pragma once
// The canvas size shared by every scene of the studio library, and the two scalings between
// pixel coordinates and canvas-relative ones that saved values go through.

#include <QList>
#include <QMatrix>
#include <QRectF>
#include <QSize>

namespace KStudio {

class BaseEditor;
class SceneEditor;

class GraphicsScene {
public:
    // -1 x -1 until the host sets it.
    static QSize canvasSize();
    static void setCanvasSize(const QSize& size);
    // Scales by (1/width, 1/height): pixels to canvas-relative coordinates.
    static QMatrix saveForMatrix();
    // Scales by (width, height): canvas-relative coordinates to pixels.
    static QMatrix loadForMatrix();

    // The objects of the scene that are not selected; keyframe managers, scenes and groups are
    // not objects of the canvas here.
    static QList<BaseEditor*> unSelectedLayers(SceneEditor* scene);
    // The union of the selected objects' scene rectangles, each measured on the object's own
    // rectangle; empty when nothing is selected.
    static QRectF selectedBoundingRect(SceneEditor* scene);
    // The object's scene rectangle measured on its own rectangle.
    static QRectF originalSceneRect(BaseEditor* object);
};

} // namespace KStudio
