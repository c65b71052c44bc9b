#pragma once
// The tiled switcher layout of the main view (render mode 0): PREVIEW and PROGRAM side by side
// in one area, a tile for every CAM, CLIP, STILL and M/E slot in a grid in the other, and a
// draggable splitter handle between them. A landscape canvas puts the big tiles above the
// sources, a portrait one to their right. The handle's place is kept in the settings under
// "tq.splitterpos.horizontal" (landscape) and "tq.splitterpos.vertical" (portrait).
//
// render() runs on the view's display thread with its context current; everything else on the
// user-interface thread. A mutex of the renderer keeps a picture from seeing half a layout
// change; the engine's canvas-change mutex is held around one source's draw at a time. The
// picture is kept from one composition to the next: a tile is drawn again when its picture
// (the engine's mix, the preview mix, the slot's texture) or its look (meters, label, tally,
// hover) changed, the whole picture when the layout or colours changed and once a second.

#include "app/render/BaseRenderer.h"
#include "app/render/TileDrawSizes.h"

#include <QBrush>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPoint>
#include <QRect>
#include <QVector>

#include <atomic>

class GLFramebufferObject;
class NormalItem;
class QPainter;

class NormalRenderer : public BaseRenderer {
public:
    explicit NormalRenderer(BaseRenderView* view);
    ~NormalRenderer() override;

    void initialize(const QSize& canvas) override;
    void canvasChange(const QSize& canvas) override;
    void render(double devicePixelRatio, bool flip) override;
    bool renderOnWindow(QGLWidget* window, bool kept) override;
    bool containInputs(int layoutType, int layoutIndex) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent*) override {}
    bool dragEnterEvent(QDragEnterEvent* event) override;
    bool dragMoveEvent(QDragMoveEvent* event) override;
    bool dropEvent(QDropEvent* event) override;
    QGLFramebufferObject* frameBuffer() override;
    Change lastChange() const override { return m_lastChange; }
    void restoreGui() override;
    void setTitle(int layoutType, int layoutIndex, const QString& title) override;

    void updateMeters() override;
    // The full name of the tile whose label lies under the point.
    QString toolTipAt(const QPoint& pos) const override;

    // The tiles in their fixed order: PREVIEW, PROGRAM, then the CAM, CLIP, STILL and M/E slots.
    const QList<NormalItem*>& items() const { return m_items; }
    NormalItem* item(int layoutType, int layoutIndex) const;
    // The program tile's rectangle as last laid out (view coordinates).
    QRect programRect() const;
    QRect handleRect() const;
    double splitterPosition() const;
    bool isPortrait() const { return m_portrait; }
    // A whole picture is drawn at least this often, the tiles that changed in between.
    static constexpr int kWholeMs = 1000;
    // Pictures drawn whole, and tiles drawn (in whole pictures and on their own), since made.
    qint64 wholePictures() const { return m_wholePictures.load(); }
    qint64 tilesDrawn() const { return m_tilesDrawn.load(); }
    // The splitter position used when none is stored: 0.63522 portrait, else 0.68 with two
    // source rows and 0.73 with any other number.
    static double defaultPosition(bool portrait, int sourceRows);

private:
    TileDrawSizes m_tileSizes; // display thread
    struct Section {
        int rows = 1;
        int columns = 1;
        int spacing = 2;
        int minimum = 200;
        int maximum = 9999;
        QSize natural;
        QRect area;
        QRect fitted;
        QRect bounding;
    };

    void computeAreas(const QSize& view);
    void areasFromHandle(const QSize& view);
    QRect layoutSection(int index, const QRect& area);
    int minExtent(int index) const;
    QRect grabZone() const;
    // What a source tile's picture depends on (its slot's source, texture, crop, flip and turn,
    // the engine's frame while it has a texture); taken under the canvas-change mutex.
    quint64 sourceKey(NormalItem* item) const;
    // What the whole picture's layout and colours depend on.
    quint64 wholeKey(const QSize& size, double ratio, bool flip, int background) const;
    QString settingsKey() const;
    // Draws the picture with the painter (on the frame buffer or the window) at `size` device
    // pixels: the whole of it, or over the picture last drawn there the tiles that changed.
    // Under m_mutex.
    void compose(QPainter& painter, const QSize& size, double ratio, bool flip, bool whole);

    mutable QMutex m_mutex;
    GLFramebufferObject* m_frameBuffer = nullptr;
    QImage m_checker[2];
    Section m_sections[2];
    QColor m_background;
    QColor m_handleColor;
    QBrush m_backgroundBrush;
    QBrush m_handleBrush;
    QRect m_handle;
    QRect m_programArea;
    QRect m_sourceArea;
    double m_position = 0.73;
    bool m_dragging = false;
    QPoint m_dragPoint;
    QList<NormalItem*> m_items;
    QSize m_canvas;
    bool m_portrait = false;
    int m_sourceRows = 1;
    int m_safeArea = 0;
    // The kept picture: the layout it was drawn whole for, each tile's key as last drawn, and
    // counts for checks and diagnostics.
    quint64 m_wholeKey = 0;
    QVector<quint64> m_drawnKeys;
    Change m_lastChange; // display thread
    // The kept picture is the one drawn on the window's back buffer, not in m_frameBuffer.
    bool m_keptOnWindow = false;
    QElapsedTimer m_sinceWhole;
    std::atomic<qint64> m_wholePictures{0};
    std::atomic<qint64> m_tilesDrawn{0};
};
