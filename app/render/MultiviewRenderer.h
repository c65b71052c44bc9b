#pragma once
// The multiview's picture: a canvas of the project's aspect centred in the window, cut into 4,
// 9, 10, 13 or 16 tiles (PREVIEW, PROGRAM, input slots or nothing) with tally frames, meters
// and titles, composed into the renderer's own frame buffer. Mouse and drag events reach the
// tiles at their canvas positions.
//
// render() runs on the window's display thread with a context of the engine's share group
// current; everything else on the user-interface thread. The setting, its sources and the
// tiles are changed only on the user-interface thread and only under the renderer's mutex
// (tiles are made and deleted there too); a picture takes that mutex, copies the setting and
// draws the tiles under it, so it never sees half a change.

#include "app/render/BaseRenderer.h"
#include "app/render/MultiviewSetting.h"
#include "app/render/TileDrawSizes.h"

#include <QBrush>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class GLFramebufferObject;
class NormalItem;
class QPainter;

class MultiviewRenderer : public QObject, public BaseRenderer {
    Q_OBJECT
public:
    explicit MultiviewRenderer(BaseRenderView* view);
    ~MultiviewRenderer() override;

    // Lays out the canvas for viewSize and rebuilds the tiles; setting may be null (the stored
    // one is used).
    void initialize(const QSize& viewSize, const MultiviewSetting* setting);
    // The default tiles for a count: PREVIEW, PROGRAM, the slots in order, then NONE tiles,
    // with the sources of the stored setting applied.
    QList<NormalItem*> defaultItems(int count) const;
    // Takes a copy of setting (sources included) and lays the tiles out again for it.
    void setSetting(const MultiviewSetting& setting);
    void setEnableMouse(bool enable);
    void setEnableVolumeMeter(bool enable);
    void setEnableText(bool enable);
    void setTextPosition(int position);
    // The project's frame size the canvas takes its aspect from (before initialize).
    void setFrameSize(const QSize& frame);
    // The tile under pos (view coordinates), or null.
    NormalItem* containItem(const QPoint& pos) const;
    // Sets the source of a listed tile.
    void setItemSource(NormalItem* item, int layoutType, int layoutIndex);

    MultiviewSetting setting() const;
    QList<NormalItem*> items() const;
    // The tiles' slot names in tile order, as the project stores them.
    QStringList itemNames() const;
    QPoint canvasOffset() const;
    QSize canvasSize() const;

    void initialize(const QSize&) override {}
    void canvasChange(const QSize& size) override;
    void render(double devicePixelRatio, bool flip) override;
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
    void restoreGui() override {}
    void setTitle(int, int, const QString&) override {}
    void updateMeters() override;
    // Frees the frame buffer; display thread, with its context current.
    void releaseFrameBuffer();

signals:
    void changed();

private:
    TileDrawSizes m_tileSizes; // display thread
    void rebuild(const QSize& viewSize);
    void layoutTiles();
    // A copy of event at its canvas position, handed to fn for every tile (lock held).
    template <typename Fn> void forTiles(QMouseEvent* event, Fn fn);

    mutable QMutex m_mutex;
    GLFramebufferObject* m_frameBuffer = nullptr;
    QList<NormalItem*> m_items;
    QSize m_viewSize;
    QSize m_canvas;
    QSize m_frame{1920, 1080};
    QPoint m_offset;
    MultiviewSetting m_setting;
    bool m_portrait = false;
    QBrush m_backgroundBrush{Qt::black};
    int m_safeArea = 0;
};
