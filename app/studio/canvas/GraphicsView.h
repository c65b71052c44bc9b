#pragma once
// The studio's canvas: the open scene's canvas scene shown in a graphics view, fitted or zoomed,
// one of the engine's video renders while the studio is visible (each finished frame repaints
// it), with the current canvas tool and the drop registry of the canvas.
//
// This canvas shows the scene's items as the scene itself paints them; the engine's picture of
// the scene, the rulers, the trackers' own painting, the shape tools and the canvas commands
// (arrange, align, layer effect, blend mode, conversions, preview outputs) come with the canvas
// view proper: their slots exist so that the studio's actions reach them, and do nothing yet.
//
// Thread: the user-interface thread; mixing() and mixingFinished() are called on the engine's
// threads and only queue a repaint.

#include "app/studio/canvas/DragDrop.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetstudio/facade/HostInterfaces.h"

#include <QGraphicsView>

#include "libcommon/gl/GLWrappers.h"
class QAction;
class QGLFormat;
class QGLWidget;

namespace KStudio {
class GraphicsScene;
}

class GraphicsView : public QGraphicsView, public IGraphicsView, public IVideoRender, public DragDrop {
    Q_OBJECT
public:
    explicit GraphicsView(QWidget* parent = nullptr);
    ~GraphicsView() override;

    void initialize(const QGLFormat& format, QGLWidget* share, int samples);
    // Rebuilds what depends on the canvas size (the multisample count given).
    void createResource(int samples);
    void invalidateBackgroundCache();
    void setGraphicsScene(KStudio::GraphicsScene* scene);
    KStudio::GraphicsScene* graphicsScene() const { return m_scene; }

    // The applied zoom factor for a percentage (0: fit).
    float setZoom(float percent);
    void setFitZoom(bool fit) { m_fitZoom = fit; }
    bool isFitZoom() const { return m_fitZoom; }
    qreal zoomFactor() const { return transform().m11(); }

    TOOL_TYPE toolType() override { return m_tool; }
    TOOL_TYPE lastToolType() override { return m_lastTool; }
    void setSelectTool(TOOL_TYPE tool) override;
    void deleteSelectedObject(bool points, bool objects) override;

    void mixing() override {}
    void mixingFinished() override;
    unsigned pictures() const override { return 0; }

    // Repaints the canvas.
    void update();

signals:
    void zoomLabelUpdate(qreal factor);
    void zoomChange(int index);
    void thumbnail(GLFramebufferObject* frame);

public slots:
    void fitInWindow();
    void fitInWindow(bool fit);
    void setSelectTool(QAction* action);
    void bringToFront() {}
    void bringFoward() {}
    void sendBackward() {}
    void sendToBack() {}
    void convertToPath() {}
    void convertToRasterize(bool) {}
    void itemLeft() {}
    void itemHCenter() {}
    void itemRight() {}
    void itemTop() {}
    void itemVCenter() {}
    void itemBottom() {}
    void setLayerEffect(QAction*) {}
    void setBlendMode(QAction*) {}
    void enableDeckOutput(bool) {}
    void enableNdiOutput(bool) {}
    void enableRemoteOutput(bool) {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KStudio::GraphicsScene* m_scene = nullptr;
    TOOL_TYPE m_tool = ToolSelect;
    TOOL_TYPE m_lastTool = ToolSelect;
    bool m_fitZoom = true;
};
