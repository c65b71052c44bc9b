#pragma once
// The canvas's view manager as the tools and the studio's View actions see it: the view
// converter, the handle sizes, and the switches for safe areas, rulers, guides, dynamic guides,
// grid, snapping and guide locking. The switches are kept and the guides cleared; drawing
// them (safe areas, rulers, grid, guide lines) comes with the canvas view proper.
//
// One instance (Singleton), created and deleted by the studio window. Thread: the user-interface
// thread.

#include "libcommon/core/Singleton.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"

#include <QObject>

class GraphicsView;

class ViewManager : public QObject, public IViewManager, public Singleton<ViewManager> {
    Q_OBJECT
public:
    ViewManager();
    ~ViewManager() override;

    void initialize(GraphicsView* view);

    void gridSize(qreal* x, qreal* y) const override;
    using IViewManager::gridSize;
    bool snapToGrid() const override { return m_snap && m_grid; }
    int handleRadius() const override { return m_handleRadius; }
    void setHandleRadius(int radius) override { m_handleRadius = radius; }
    int grabSensitivity() const override { return m_grabSensitivity; }
    void setGrabSensitivity(int sensitivity) override { m_grabSensitivity = sensitivity; }
    void addShape(KStudio::PathShape*) override {}
    void updateCanvas(const QRectF& rect) override;
    void setCursor(const QCursor& cursor) override;
    const KStudio::ViewConverter* viewConverter() const override { return &m_converter; }
    QList<KStudio::BaseShape*> shapes() override { return {}; }
    QList<KStudio::BaseShape*> shapesAt(const QRectF&, bool) override { return {}; }
    bool isShowGuides() const override { return m_showGuides; }
    bool isDynamicGuides() const override { return m_dynamicGuides; }
    bool isSnap() const override { return m_snap; }
    bool isGrid() const override { return m_grid; }
    void changedGuides() override;

    bool isShowSafeArea() const { return m_safeArea; }
    bool isShowRulers() const { return m_rulers; }
    bool isLockGuides() const { return m_lockGuides; }
    // Reloads the safe-area guides of the current scene's root.
    void updateSafeGuides();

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
    GraphicsView* m_view = nullptr;
    KStudio::ViewConverter m_converter;
    int m_handleRadius = 4;
    int m_grabSensitivity = 5;
    bool m_safeArea = false;
    bool m_rulers = true;
    bool m_showGuides = true;
    bool m_dynamicGuides = true;
    bool m_grid = false;
    bool m_snap = true;
    bool m_lockGuides = false;
};
