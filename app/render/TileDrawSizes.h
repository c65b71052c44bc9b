#pragma once
// The sizes at which a renderer's tiles drew sources' whole pictures, in device pixels, for its
// view's IVideoRender::sourceDrawSize: each tile's size is noted as the tile is drawn (a tile
// not drawn again keeps the one noted last) and the largest is handed to the view after each
// picture. Display thread.

#include <QSize>
#include <QSizeF>
#include <QVector>

class BaseRenderView;
class QPainter;

class TileDrawSizes {
public:
    // size (the painter's units) in device pixels under the painter's scale.
    static QSize inDevice(const QPainter& painter, const QSizeF& size);

    // Keeps the sizes of tiles tiles (a tile added has none yet).
    void setTiles(int tiles);
    void note(int tile, const QSize& size);
    // Hands the largest size noted to view.
    void publish(BaseRenderView* view) const;

private:
    QVector<QSize> m_sizes;
};
