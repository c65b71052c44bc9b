#pragma once
// The canvas's view manager: the View menu's switches (rulers, guides, dynamic guides, grid,
// snap, guide lock, safe areas), the zoom converter shared with the two rulers, the guides'
// pointer handling and undo steps, and the painting of every overlay over the canvas (safe
// areas, grid, guides, dynamic guides, rulers, snap indicator). The studio library reaches it
// as its IViewManager (handle sizes, grid, snapping switches, repaint, cursor, shapes).
//
// One instance (Singleton), created and deleted by the studio window. Thread: the user-interface
// thread; the canvas view holds the engine's canvas-change mutex around the mouse hooks.

#include "app/studio/canvas/Ruler.h"
#include "libcommon/core/Singleton.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/facade/HostInterfaces.h"

#include <QColor>
#include <QCursor>
#include <QObject>
#include <QRectF>
#include <memory>

class GraphicsView;
class QMouseEvent;
class QPainter;

namespace KStudio {
class SceneEditor;
}

// The safe areas as the safe-area page sets them.
struct SafeArea {
    enum Type { None = 0, SmpteEbu = 1, NinetyEighty = 2, Custom = 3 };
    int type = None;
    bool magnet = false; // the title-safe rectangle's edges become guides objects snap to
    bool fourThree = false; // carried through; nothing is drawn from it
    double titleScale = 0.8;
    double actionScale = 0.9;
    QColor titleColor = Qt::lightGray;
    QColor actionColor = Qt::lightGray;
};

class ViewManager : public QObject, public IViewManager, public Singleton<ViewManager> {
    Q_OBJECT
public:
    // Drag orientations of a guide being made or moved (bits).
    enum GuideDrag { DragNone = 0, DragHorizontal = 2, DragVertical = 4, DragBoth = 6 };
    static constexpr int RulerSize = 16;

    ViewManager();
    ~ViewManager() override;

    void initialize(GraphicsView* view);
    GraphicsView* view() const { return m_view; }

    bool isShowRulers() const { return m_rulers; }
    bool isShowGuides() const override { return m_showGuides; }
    bool isDynamicGuides() const override { return m_dynamicGuides; }
    bool isGrid() const override { return m_grid; }
    bool isSnap() const override { return m_snap; }
    bool isLockGuides() const { return m_lockGuides; }
    bool isShowSafeArea() const { return m_safeArea.type > 0; }

    const SafeArea& safeArea() const { return m_safeArea; }
    void setSafeArea(const SafeArea& area);
    const QList<KStudio::Guide>& safeGuides() const { return m_safeGuides; }
    // Hands the magnetic guides to the current document's root again.
    void updateSafeGuides();

    // CanvasBase services.
    void gridSize(qreal* x, qreal* y) const override;
    bool snapToGrid() const override { return isGrid(); }
    int handleRadius() const override { return m_handleRadius; }
    void setHandleRadius(int radius) override;
    int grabSensitivity() const override { return m_grabSensitivity; }
    void setGrabSensitivity(int sensitivity) override;
    void addShape(KStudio::PathShape* shape) override;
    void updateCanvas(const QRectF& rect) override;
    void setCursor(const QCursor& cursor) override;
    const KStudio::ViewConverter* viewConverter() const override { return m_converter.get(); }
    KStudio::ViewConverter* viewConverter() { return m_converter.get(); }
    QPoint documentOffset() const override { return QPoint(0, 0); }
    QList<KStudio::BaseShape*> shapes() override;
    QList<KStudio::BaseShape*> shapesAt(const QRectF& rect, bool omitHidden) override;

    // IViewManager services.
    void setContainGuides(const QList<KStudio::Guide>& guides) override;
    const QList<KStudio::Guide>& containGuides() const { return m_containGuides; }
    // The guide hit distance in scene units: the guide tolerance (8 view pixels) at the view's scale.
    double gridSize() const override;
    void updateTimeLine() override;
    // Mirrors the current scene's guides into the guide lines snapping uses.
    void changedGuides() override;

    // Canvas view hooks.
    void draw(QPainter* painter, const QRectF& rect);
    void resize(const QSize& size);
    // True when the press starts making or moving a guide (the view does nothing more with it).
    bool mousePress(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);
    bool isActive() const { return m_creatingGuide || m_movingGuide >= 0; }
    void setLastCursor(const QCursor& cursor) { m_lastCursor = cursor; }
    const QCursor& lastCursor() const { return m_lastCursor; }

    Ruler* horizontalRuler() const { return m_horizontalRuler.get(); }
    Ruler* verticalRuler() const { return m_verticalRuler.get(); }
    QRectF cornerRect() const { return m_corner; }
    QRectF canvasArea() const { return m_canvasArea; }
    // The text of the guide coordinate read-out at the drag position ("y : 48").
    QString guideReadout() const;

    // The guides of the open scene; empty without one.
    static KStudio::SceneEditor* currentScene();

public slots:
    void showSafeArea(bool on);
    void showRulers(bool on);
    void showGuides(bool on);
    void dynamicGuides(bool on);
    void showGrid(bool on);
    void snap(bool on);
    void lockGuides(bool on);
    void clearGuides();

private:
    void repaint();
    // The first scene guide within the hit distance of the scene point; -1 none.
    int hitGuide(const QList<KStudio::Guide>& guides, const QPointF& scenePoint) const;
    bool onTrackerHandle(const QPointF& scenePoint) const;
    // Puts guides into the scene as one undo step.
    void storeGuides(const QString& caption, const QList<KStudio::Guide>& guides);
    void drawSafeAreas(QPainter* painter);
    void drawGrid(QPainter* painter);
    void drawGuides(QPainter* painter);
    void drawDynamicGuides(QPainter* painter);
    void drawRulers(QPainter* painter);

    GraphicsView* m_view = nullptr;
    std::unique_ptr<KStudio::ViewConverter> m_converter;
    std::unique_ptr<Ruler> m_horizontalRuler;
    std::unique_ptr<Ruler> m_verticalRuler;
    SafeArea m_safeArea;
    bool m_rulers = true;
    bool m_showGuides = true;
    bool m_dynamicGuides = true;
    bool m_grid = false;
    bool m_snap = true;
    bool m_lockGuides = false;
    bool m_creatingGuide = false;
    QPointF m_dragPos;
    int m_dragOrientation = DragNone;
    int m_movingGuide = -1;
    QCursor m_lastCursor;
    QRectF m_canvasArea;
    double m_guideTolerance = 8.0;
    QRectF m_corner;
    int m_handleRadius = 4;
    int m_grabSensitivity = 5;
    QList<KStudio::Guide> m_containGuides;
    QList<KStudio::Guide> m_safeGuides;
};
