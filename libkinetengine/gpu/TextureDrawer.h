#pragma once
// Draws a 2D texture through a painter that paints on an OpenGL device (a frame-buffer or a GL
// widget): one textured quad in native painting, placed by the painter's combined transform,
// at the painter's opacity, blended as premultiplied colour.
//
// source is in texture pixels, y counted from the texture's first row (the bottom row of a
// frame-buffer); the source's top edge (smallest y) is drawn at the target's top edge, so a
// negative source height turns the picture upside down.

#include <QRectF>
#include <QSize>
#include <QtOpenGL/qgl.h>

class QPainter;

namespace TextureDrawer {

// False (logged) when the painter is not active or does not paint on an OpenGL device.
bool draw(QPainter* painter, const QRectF& target, GLuint texture, const QSize& textureSize, const QRectF& source);

} // namespace TextureDrawer
