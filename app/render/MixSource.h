#pragma once
// The program and preview tiles of a view. On frames where the engine lets a source stand for
// a mix (KinetEngine::programSource() and previewSource(): a lone source filling the canvas)
// the tile draws that source's texture, its whole picture scaled to the tile, and over the
// program's the keyers' still layers the engine offers with it (programLayers()), which is the
// picture the mix would have given; otherwise the mix frame-buffer. The source's texture is
// drawn as a view draws it (GLTexture::drawViewTexture: the monitors' picture where the engine
// made one), so a renderer notes the tile's size as one a source is drawn at (TileDrawSizes). Views that draw their
// program and preview tiles here say IVideoRender::MixFromSource. Display threads, with a
// context of the engine's share group current.

#include <QPoint>
#include <QRect>
#include <QVector>

#include <functional>

class BaseItem;
class GLTexture;
class Media;
class QPainter;

namespace MixSource {

enum class Mix { Program, Preview };

// A keyer's still layer over the program's standing source: its texture (the canvas's size)
// and the part of the canvas it covers (empty: not known, the whole is drawn).
struct Layer {
    GLTexture* texture = nullptr;
    QRect cover;
};

// Draws the mix into rect through item (the frame-buffer road) or from its standing source.
// background draws what shows through the picture's transparent parts (the checkerboard); it
// is left out under an opaque standing source, which covers the whole tile. offset: the
// translation the painter carries, which the source's texture drawing applies itself.
void draw(QPainter& painter, Mix mix, BaseItem* item, const QRect& rect, const std::function<void()>& background,
          const QPoint& offset = QPoint());

// Where the program and the preview are one opaque standing source (a clip still on preview
// after its take): draws it into rect as draw() would for either mix and copies the drawn tile
// to twin, a tile of the same size in the same frame-buffer, in place of drawing it twice
// (what of twin lies across from pixels outside the frame-buffer is drawn there); the tiles'
// own overlays come after. False, with nothing drawn, where the mixes differ, either comes
// from its frame-buffer or the picture is not opaque.
bool drawTwins(QPainter& painter, const QRect& rect, const QRect& twin);

// For a tile of the switched-off output delay, whose picture is the live program: the texture
// of the source standing for the program and, in crop, its whole picture, with in layers (when
// given) the keyers' still layers to draw over it, the lowest first, each over the whole of
// that picture; null when the delay's own texture is to be drawn (no source stands for the
// program, the delay runs, or the tile shows a part of it). Under the engine's canvas-change
// mutex.
GLTexture* delayStandIn(Media* media, QRect& crop, QVector<Layer>* layers = nullptr);

// Draws the layers over a picture drawn into target (frame as GLTexture::drawItemTexture takes
// it, offset the painter's translation), each where it covers.
void drawLayers(QPainter& painter, const QVector<Layer>& layers, const QRect& frame, const QRect& target,
                const QPoint& offset, bool mirror, int quarterTurns);

} // namespace MixSource
