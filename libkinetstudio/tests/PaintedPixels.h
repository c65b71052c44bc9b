#pragma once
// Where a picture was painted: the bounding rectangle of an image's pixels that are not fully
// transparent.

#include <QImage>
#include <QRect>

namespace painttest {

inline QRect paintedRect(const QImage& image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace painttest
