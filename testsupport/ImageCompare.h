#pragma once
// Reading frame-buffers back and comparing pictures with a tolerance.

#include <QImage>
#include <QRect>
#include <QString>

class QGLFramebufferObject;

namespace tqtest {

// The frame-buffer's colour attachment as a top-down RGBA8888 image (premultiplied values as
// stored, no conversion). Leaves no frame-buffer bound.
QImage readFramebuffer(QGLFramebufferObject* fbo);
// The currently bound read frame-buffer, rectangle in GL's bottom-up coordinates.
QImage readBound(int width, int height);

// True when every channel of every pixel differs by at most tolerance (0..255); otherwise
// false with the first difference described in *why.
bool imagesClose(const QImage& a, const QImage& b, int tolerance, QString* why = nullptr);
// One pixel against an expected RGBA value.
bool pixelClose(const QImage& image, int x, int y, int r, int g, int b, int a, int tolerance,
                QString* why = nullptr);
// A uniform picture of one RGBA value, for expectations.
QImage solidImage(int width, int height, int r, int g, int b, int a);

} // namespace tqtest
