/*
 * Computes sizes with plain integer arithmetic from a width, a height and a format code. The size
 * functions go through sane() first, which keeps their int products from overflowing, and a bad
 * size comes out as 0, false or an invalid QSize. Halved sides round down, so sizeSupported() is
 * the test for whether a frame divides evenly.
 */
#include "libkinetengine/readback/ReadbackLayout.h"

#include <limits>

namespace ReadbackLayout {

namespace {

bool sane(int width, int height)
{
    // Every packed format stays below 4 bytes per pixel: keep 4 * w * h within an int.
    return width > 0 && height > 0 && qint64(width) * height <= std::numeric_limits<int>::max() / 4;
}

} // namespace

bool isPacked(int format)
{
    return format == NV12 || format == UYVY || format == UYVA || format == BGRA;
}

int packedFormat(int format)
{
    if (isPacked(format))
        return format;
    return format == 3 ? UYVY : NV12;
}

int frameSize(int width, int height, int format)
{
    if (!sane(width, height))
        return 0;
    switch (format) {
    case NV12:
        // The product by 3 is formed before halving and still fits, since sane() caps width *
        // height at a quarter of the int range. 1920x1080 gives 3110400.
        return width * height * 3 / 2;
    case UYVY:
        return 2 * width * height;
    case UYVA:
        return 3 * width * height;
    case BGRA:
        return 4 * width * height;
    default:
        return 0;
    }
}

QSize targetSize(int width, int height, int format)
{
    if (!sane(width, height))
        return QSize();
    switch (format) {
    case NV12:
        return QSize(width, height);
    case UYVY:
        return QSize(width / 2, height);
    case UYVA:
        // The extra half height holds the alpha plane: 1920x1080 gives 960x1620, which at 4 bytes
        // a pixel is 6220800, equal to frameSize().
        return QSize(width / 2, 3 * height / 2);
    case BGRA:
        return QSize(width, height);
    default:
        return QSize();
    }
}

QSize chromaTargetSize(int width, int height, int format)
{
    if (format != NV12 || !sane(width, height) || width < 2 || height < 2)
        return QSize();
    return QSize(width / 2, height / 2);
}

int targetBytes(int width, int height, int format)
{
    const QSize target = targetSize(width, height, format);
    if (!target.isValid() || target.isEmpty())
        return 0;
    if (format == NV12) {
        const QSize chroma = chromaTargetSize(width, height, format);
        return target.width() * target.height() + (chroma.isValid() ? 2 * chroma.width() * chroma.height() : 0);
    }
    // An odd width loses a column in the target: UYVY at 3x2 has a 1x2 target of 8 bytes but a
    // frame size of 12, so 12 is returned.
    return qMax(4 * target.width() * target.height(), frameSize(width, height, format));
}

bool sizeSupported(int width, int height, int format)
{
    if (!sane(width, height))
        return false;
    switch (format) {
    case NV12:
        return width % 2 == 0 && height % 2 == 0;
    case UYVA:
        return width % 4 == 0 && height % 2 == 0;
    case UYVY:
        return width % 2 == 0;
    case BGRA:
        return true;
    default:
        return false;
    }
}

} // namespace ReadbackLayout
