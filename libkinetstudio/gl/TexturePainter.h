#pragma once
// Draws a GL texture through a painter that paints with OpenGL: the source rectangle of the
// texture (in texture pixels; a negative height turns the picture upside down) stretched over
// the target rectangle (in the painter's coordinates), under the painter's whole transform,
// its clip and its opacity, over what the device holds (added to it under the painter's plus
// composition). The media layers share it.
//
// Thread: the one whose GL context the painter paints in; the texture must belong to that
// context or one it shares with, and no other thread may use it meanwhile (its filter is set
// for the draw): the studio's window draws only textures of its own and the copies of the
// engine's pictures it holds (PictureExchange).

#include <QRectF>
#include <QSize>
#include <QVector>

#include <optional>

class QColor;
class QGLFramebufferObject;
class QPainter;
class QPainterPath;

namespace KStudio {

// False (and nothing drawn) when the painter does not paint with OpenGL or the texture is 0.
bool drawTextureInPainter(QPainter* painter, const QRectF& target, unsigned int texture, const QSize& textureSize,
                          const QRectF& source);

// Draws the parts of a picture over what the device holds (blended as drawTextureInPainter
// blends at full opacity), all in one draw: the texture's source rectangle stretched over target
// as drawTextureInPainter would, of which only the parts (rectangles of the source, in its
// pixels, the same orientation as source) are drawn. A picture that holds little over a wide
// rectangle (a title's shapes and text) is drawn where it holds anything, and nowhere else. False
// (and nothing drawn) when the painter does not paint with OpenGL, the texture is 0, or its clip is
// not a rectangle of whole pixels.
bool drawTexturePartsInPainter(QPainter* painter, const QRectF& target, unsigned int texture, const QSize& textureSize,
                               const QRectF& source, const QVector<QRect>& parts);

// One picture of drawLayersInPainter: the source rectangle of a texture of the size (a negative
// height turns it upside down); none while the texture is 0. A sharp layer keeps its texels whole
// (the nearest is drawn) wherever they land; any other is filtered unless it lands pixel for
// pixel. The texels outside drawn (in texture pixels, when it is not null) are all clear: they
// are not read.
struct TextureLayer {
    unsigned int texture = 0;
    QSize size;
    QRectF source;
    bool sharp = false;
    QRectF drawn;
};

// Draws the three layers into target at once, each over those below it and the bottom one over
// the colour under, the result opaque: what three draws of drawTextureInPainter over a fill
// would leave there, in one pass of the driver that reads each texture once per pixel and blends
// nothing with what the device held. The painter's opacity and composition are not applied.
// False (and nothing drawn) when the painter does not paint with OpenGL or its clip is not a
// rectangle of whole pixels.
bool drawLayersInPainter(QPainter* painter, const QRectF& target, const QColor& under, const TextureLayer& bottom,
                         const TextureLayer& middle, const TextureLayer& top);

// Fills target, a frame buffer of the current context, with the whole of texture turned upside
// down over transparent: a picture whose rows lie top first (the scene player's) copied into a
// frame buffer as its own rows lie. False when nothing was drawn.
bool copyTextureUpsideDown(QGLFramebufferObject& target, unsigned int texture, const QSize& textureSize);

// The rectangle a path fills when it is one upright rectangle (of any size or place), else
// nothing: a turned, curved or pieced path.
std::optional<QRectF> rectangleOf(const QPainterPath& path);

// True when the painter paints through the OpenGL 2 paint engine.
bool paintsWithOpenGL(const QPainter* painter);

} // namespace KStudio
