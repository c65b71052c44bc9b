#pragma once
// Draws a 2D texture through a painter that paints on an OpenGL device (a frame-buffer or a GL
// widget): one textured quad in native painting, placed by the painter's combined transform,
// at the painter's opacity, blended as premultiplied colour.
//
// source is in texture pixels, y counted from the texture's first row (row 0). As the GL paint
// engine's own texture call does, the target's top edge takes the source's upper edge in rows
// (y + height) and the target's bottom edge row y: drawn into an engine frame-buffer the rows
// keep their order, and a negative source height shows row 0 at the target's top, which is how
// a view shows an engine picture upright (see the orientation note in GLTexture.h).
//
// The painter's clip holds: only the part of the target inside it is drawn.

#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QVector>
#include <QSize>
#include <QtOpenGL/qgl.h>

class QPainter;

namespace TextureDrawer {

// How the texture meets what lies under it: blended as premultiplied colour, or (an opaque
// picture at the painter's full opacity) written over it without reading it.
enum class Blend { Premultiplied, Opaque };

// False (logged) when the painter is not active or does not paint on an OpenGL device.
bool draw(QPainter* painter, const QRectF& target, GLuint texture, const QSize& textureSize, const QRectF& source,
          Blend blend = Blend::Premultiplied);

// Draws the whole texture over the whole viewport of the bound frame-buffer (a window showing
// a composed picture), rows in the texture's own order (row 0 at the bottom), not blended:
// sampled nearest at the same size, bilinear scaled. False without a current context.
bool present(GLuint texture, const QSize& textureSize, const QSize& viewport);
// The same into the part target of the viewport (window pixels, counted from the top left as Qt
// counts them; what lies around it is left as it is), the texture's row 0 at the top where
// topDown is set: how the monitor windows show a picture fitted into their screen.
bool present(GLuint texture, const QSize& textureSize, const QSize& viewport, const QRect& target, bool topDown);
// The whole-viewport present limited to the parts given (window pixels, from the top left):
// only their pixels are drawn, the rest of the frame-buffer keeps what it held. False without
// a current context.
bool presentParts(GLuint texture, const QSize& textureSize, const QSize& viewport, const QVector<QRect>& parts);

// Appends the triangles (three points each) that cover a simple polygon, in any winding.
void triangulate(const QPolygonF& polygon, QVector<QPointF>& triangles);

} // namespace TextureDrawer
