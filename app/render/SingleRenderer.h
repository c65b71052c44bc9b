#pragma once
// The program alone (render mode 1 of the main view): the program picture as large as the view
// allows at the canvas's aspect, centred, with the program tile's meters and label. A left
// double click on the picture returns the view to the tiled switcher. It keeps a tile for
// every input slot only so that containInputs answers as the tiled renderer does.
//
// render() runs on the view's display thread with its context current; everything else on the
// user-interface thread. A mutex of the renderer keeps a picture from seeing half a resize.

#include "app/render/BaseRenderer.h"
#include "app/render/TileDrawSizes.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QRect>

class GLFramebufferObject;
class NormalItem;

class SingleRenderer : public BaseRenderer {
public:
    explicit SingleRenderer(BaseRenderView* view);
    ~SingleRenderer() override;

    void initialize(const QSize& canvas) override;
    void canvasChange(const QSize& canvas) override;
    void render(double devicePixelRatio, bool flip) override;
    bool containInputs(int layoutType, int layoutIndex) override;
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override {}
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent*) override {}
    bool dragEnterEvent(QDragEnterEvent* event) override;
    bool dragMoveEvent(QDragMoveEvent* event) override;
    bool dropEvent(QDropEvent* event) override;
    QGLFramebufferObject* frameBuffer() override;
    void restoreGui() override {}
    void setTitle(int, int, const QString&) override {}

    void updateMeters() override;

    NormalItem* programItem() const { return m_program; }
    // Where the program picture is drawn, as last laid out (view coordinates).
    QRect programRect() const;

private:
    TileDrawSizes m_tileSizes; // display thread
    QRect layout(const QRect& area);

    mutable QMutex m_mutex;
    GLFramebufferObject* m_frameBuffer = nullptr;
    QImage m_checker;
    QSize m_canvas;
    QColor m_background;
    int m_rows = 1;
    int m_columns = 1;
    int m_spacing = 1;
    QSize m_pictureSize;
    QRect m_area;
    QRect m_laidOut;
    QRect m_fitted;
    QRect m_union;
    QList<NormalItem*> m_items;
    NormalItem* m_program = nullptr;
};
