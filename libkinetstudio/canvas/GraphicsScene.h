#pragma once
// The canvas of one scene (a graphics scene without item index, three frames wide and high
// around its frame), the canvas size shared by every scene of the studio library, and the two
// scalings between pixel coordinates and canvas-relative ones that saved values go through.

#include <QGraphicsScene>
#include <QList>
#include <QMatrix>
#include <QRectF>
#include <QSize>

namespace KStudio {

class BaseEditor;
class SceneEditor;
class SceneManager;

class GraphicsScene : public QGraphicsScene {
public:
    // Starts with the shared canvas size as its frame size.
    explicit GraphicsScene(SceneManager* manager = nullptr, QObject* parent = nullptr);

    SceneManager* sceneManager() const { return m_manager; }
    QSize frameSize() const { return m_frameSize; }
    // Stores the frame size and sets the scene rectangle (-w, -h, 3w, 3h) from it.
    void setFrameSize(const QSize& size);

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

protected:
    // The current scene's background brush, unless it is the empty brush.
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    SceneManager* m_manager;
    QSize m_frameSize;
};

} // namespace KStudio
