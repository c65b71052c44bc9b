#pragma once
// Thumbnails of list items: a checkerboard of the dark look's two transparency greys with the
// picture drawn centred over it as a rounded rectangle.

#include <QImage>
#include <QPixmap>

class MovieItem {
public:
    // A width x height pixmap: 8-pixel checkerboard squares (light first), and image (when not
    // null) scaled to fit, centred, clipped to a rounded rectangle of the given corner radius.
    static QPixmap makeIcon(const QImage& image, int width, int height, int radius);
};
