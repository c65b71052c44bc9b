#pragma once
// The common part of the main view's renderers: the frame buffer of the view's size times the
// pixel ratio (RGBA8, remade when the size changes), a painter on it scaled by the ratio, the
// engine's mix pictures drawn as textures, and the statistics overlay drawn last while it is
// shown. Input events do nothing here; a derived renderer composes its layout in compose().
//
// render() and the destructor run on the view's display thread with its context current.

#include "app/render/BaseRenderer.h"

#include <QRectF>

#include <memory>

class QGLFramebufferObject;
class QOpenGLTextureBlitter;
class QPainter;

class PictureRenderer : public BaseRenderer {
public:
    explicit PictureRenderer(BaseRenderView* view);
    ~PictureRenderer() override;

    void initialize(const QSize& canvas) override { m_canvas = canvas; }
    void canvasChange(const QSize& canvas) override { m_canvas = canvas; }
    void render(double devicePixelRatio, bool flip) override;
    bool containInputs(int, int) override { return false; }
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void resizeEvent(QResizeEvent*) override {}
    void leaveEvent(QEvent*) override {}
    void contextMenuEvent(QContextMenuEvent*) override {}
    bool dragEnterEvent(QDragEnterEvent*) override { return false; }
    bool dragMoveEvent(QDragMoveEvent*) override { return false; }
    bool dropEvent(QDropEvent*) override { return false; }
    QGLFramebufferObject* frameBuffer() override { return m_frameBuffer; }
    void restoreGui() override {}
    void setTitle(int, int, const QString&) override {}

    // The largest rectangle of the canvas's aspect inside area, centred.
    QRectF fitted(const QRectF& area) const;

protected:
    // Paints the layout; the painter is in view coordinates (device-independent pixels).
    virtual void compose(QPainter& painter, const QSizeF& viewSize) = 0;
    // Draws the engine's mix frame-buffer (0 program, 2 preview) into target, black without one.
    void drawMix(QPainter& painter, int mix, const QRectF& target);

    QSize m_canvas;

private:
    QGLFramebufferObject* m_frameBuffer = nullptr;
    std::unique_ptr<QOpenGLTextureBlitter> m_blitter;
    double m_ratio = 1.0;
};
