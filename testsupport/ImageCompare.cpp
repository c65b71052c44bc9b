/*
 * Reads pixels back from OpenGL and compares 8-bit RGBA pictures channel by channel. The
 * comparisons first convert their input to RGBA8888, so x * 4 is a pixel's byte offset whatever
 * format came in, and they stop at the first channel outside the tolerance. The reading functions
 * need a current GL context.
 */
#include "testsupport/ImageCompare.h"
#include "libcommon/image/ImageOps.h"

#include <QGLFramebufferObject>
#include <cstdlib>

namespace tqtest {

QImage readBound(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    // Rows of four-byte pixels are multiples of 4 bytes long, so with this alignment GL adds no
    // padding and the rows land just where QImage keeps them.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // GL delivers the bottom row first; the flip puts y = 0 at the top.
    return image.mirrored(false, true);
}

QImage readFramebuffer(QGLFramebufferObject* fbo)
{
    fbo->bind();
    QImage image = readBound(fbo->width(), fbo->height());
    fbo->release();
    return image;
}

static QString describe(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return QString("(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

bool pixelClose(const QImage& image, int x, int y, int r, int g, int b, int a, int tolerance, QString* why)
{
    const QImage rgba = ImageOps::converted(image, QImage::Format_RGBA8888);
    // x and y must lie inside the picture: the offset is used as given.
    const uchar* p = rgba.constScanLine(y) + x * 4;
    const int expected[4] = {r, g, b, a};
    for (int c = 0; c < 4; ++c) {
        if (std::abs(int(p[c]) - expected[c]) > tolerance) {
            if (why)
                *why = QString("pixel (%1,%2) is %3, expected (%4,%5,%6,%7) within %8")
                           .arg(x).arg(y).arg(describe(rgba, x, y))
                           .arg(r).arg(g).arg(b).arg(a).arg(tolerance);
            return false;
        }
    }
    return true;
}

bool imagesClose(const QImage& a, const QImage& b, int tolerance, QString* why)
{
    if (a.size() != b.size()) {
        if (why)
            *why = QString("sizes differ: %1x%2 against %3x%4")
                       .arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
        return false;
    }
    const QImage ra = ImageOps::converted(a, QImage::Format_RGBA8888);
    const QImage rb = ImageOps::converted(b, QImage::Format_RGBA8888);
    for (int y = 0; y < ra.height(); ++y) {
        const uchar* pa = ra.constScanLine(y);
        const uchar* pb = rb.constScanLine(y);
        // x counts bytes, not pixels: byte 9 is pixel 9 / 4 = 2, channel 1 (green).
        for (int x = 0; x < ra.width() * 4; ++x) {
            if (std::abs(int(pa[x]) - int(pb[x])) > tolerance) {
                if (why)
                    *why = QString("pixel (%1,%2) is %3, expected %4 within %5")
                               .arg(x / 4).arg(y).arg(describe(ra, x / 4, y))
                               .arg(describe(rb, x / 4, y)).arg(tolerance);
                return false;
            }
        }
    }
    return true;
}

QImage solidImage(int width, int height, int r, int g, int b, int a)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(QColor(r, g, b, a));
    return image;
}

} // namespace tqtest
