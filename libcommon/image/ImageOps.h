#pragma once
// Picture conversions and smooth scaling that never leave a thread's stack to Qt's split work.
//
// Qt 5.15 splits a large picture's conversion or smooth scaling among the threads of its global
// pool and waits for the parts on a semaphore on the caller's stack. The last part's release
// adds its token and then still writes to that semaphore: the caller, woken by the tokens,
// may have returned by then, and the write lands in whatever stack frame is there next (a
// stack guard, seen as "stack smashing detected", or a number on the stack). These functions
// give Qt only work it does whole on the thread that asks: a conversion in bands of rows too
// small to split (counted at the picture's own row length, its padding included), a smooth scaling of a large picture on a thread of the pool itself. Every
// function may run on any thread.

#include <QImage>
#include <QSize>

class ImageOps {
public:
    ImageOps() = delete;

    // image in format, as QImage::convertToFormat gives it (a null image for Format_Invalid).
    static QImage converted(const QImage& image, QImage::Format format,
                            Qt::ImageConversionFlags flags = Qt::AutoColor);

    // image scaled to size with smooth filtering, as QImage::scaled gives it. A large picture
    // waits for a thread of Qt's global pool: never call it from work that pool's threads wait on.
    static QImage smoothScaled(const QImage& image, const QSize& size,
                               Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio);
    static QImage smoothScaled(const QImage& image, int width, int height,
                               Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio)
    {
        return smoothScaled(image, QSize(width, height), mode);
    }

    // The most bytes of a picture Qt converts whole, and the most pixels it scales whole:
    // from twice 65536 on it splits the work.
    static constexpr qint64 kWholeBytes = 2 * 65536 - 1;
    static constexpr qint64 kWholePixels = 2 * 65536 - 1;
};
