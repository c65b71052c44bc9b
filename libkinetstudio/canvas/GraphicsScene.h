#pragma once
// The canvas of one scene (a graphics scene without item index, three frames wide and high
// around its frame), the canvas size shared by every scene of the studio library, the two
// scalings between pixel coordinates and canvas-relative ones that saved values go through, and
// the snapping of a dragged selection to guides and to the edges of the other objects.

#include "libkinetstudio/values/Guide.h"

#include <QGraphicsScene>
#include <QList>
#include <QMatrix>
#include <QRectF>
#include <QSize>

#include <atomic>

namespace KStudio {

class BaseEditor;
class BaseLayer;
class RootEditor;
class SceneEditor;
class SceneManager;

class GraphicsScene : public QGraphicsScene {
    Q_OBJECT
public:
    // Starts with the shared canvas size as its frame size.
    explicit GraphicsScene(SceneManager* manager = nullptr, QObject* parent = nullptr);
    ~GraphicsScene() override;

    SceneManager* sceneManager() const { return m_manager; }
    const QSize& frameSize() const { return m_frameSize; }
    // Stores the frame size and sets the scene rectangle (-w, -h, 3w, 3h) from it.
    void setFrameSize(const QSize& size);

    // -1 x -1 until the host sets it.
    static QSize& canvasSize();
    static void setCanvasSize(const QSize& size);
    // The shared size is usable for loading and saving (both sides above 0).
    static bool isCanvasSizeValid();
    static QRect canvasRect();
    // Scales by (1/width, 1/height): pixels to canvas-relative coordinates.
    static QMatrix saveForMatrix();
    // Scales by (width, height): canvas-relative coordinates to pixels.
    static QMatrix loadForMatrix();

    RootEditor* rootEditor() const;
    // The current scene's background brush.
    QBrush brush() const;
    // Breaks the selection link made at construction (before the document goes).
    void disConnect();

    // The selected objects, without those whose parent object is selected too.
    QList<BaseLayer*> selectedLayers();
    // The unselected objects, topmost first, without scenes, groups and keyframe containers and
    // without anything inside a selected object.
    QList<BaseLayer*> unSelectedLayers();
    // The union of the selected objects' scene rectangles measured on their own rectangles;
    // (0, 0, 0, 0) when nothing is selected.
    QRectF boundingRect();
    // True from a press that leaves a selection until the release.
    bool isSelectionDrag() const { return m_selectionDrag; }
    // How often the canvas of an edit-mode document announced a change (an object's look or
    // place, a repaint asked for: QGraphicsScene::changed, on the user-interface thread); read
    // on any thread. A player that draws the canvas only when it changed compares it with the
    // count it drew at. Always 0 in a document that is only played.
    unsigned changes() const { return m_changes.load(std::memory_order_acquire); }
    // Counts a change the canvas may not announce itself (any change of an object's property,
    // also one drawn without the item asking for a repaint); nothing in a document that is only
    // played.
    void noteChange();

    // The objects of the scene's canvas that are not selected (as unSelectedLayers of its canvas
    // scene); empty without a scene.
    static QList<BaseEditor*> unSelectedLayers(SceneEditor* scene);
    // The selection rectangle of the scene's canvas (as boundingRect of its canvas scene).
    static QRectF selectedBoundingRect(SceneEditor* scene);
    // The object's scene rectangle measured on its own rectangle.
    static QRectF originalSceneRect(BaseEditor* object);
    // The guide the last snapping move hit, shared by every canvas scene.
    static Guide& lastSnapGuide();

public slots:
    void selectionChanged();

protected:
    // Every event under the engine's canvas lock (the engine's thread draws this scene under it),
    // but for a context menu and a drag, whose handlers take it where they change the scene: a
    // menu or a drag runs an event loop of its own, all of which the engine would wait out.
    // The scene's own deferred work comes as events too: polishing the items a command added,
    // bringing changed items up to date and telling the views. The engine's drawing polishes
    // the same items and reads their state, so that work must not run while it draws.
    bool event(QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    // The current scene's background brush, unless it is the empty brush.
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    // Moves the dragged selection onto the guides and object edges it comes near.
    void snapSelection();

    SceneManager* m_manager;
    QSize m_frameSize;
    bool m_selectionDrag = false;
    QMetaObject::Connection m_selectionLink;
    std::atomic<unsigned> m_changes{0};
};

} // namespace KStudio
