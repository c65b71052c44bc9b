#pragma once
// The checkerboard drawn under pictures with transparency: 8-pixel squares of the dark style's
// two checkerboard colours, painted once per size into an image the GL paint engine keeps as a
// texture, then drawn with one textured draw per picture.

#include <QImage>
#include <QRect>

class QPainter;

namespace Checkerboard {

// The view background chosen in the preferences.
enum Background { CheckerboardBackground = 0, BlackBackground = 1 };
Background preference();

// Draws the checkerboard into rect; cache is remade when its size (rect times the painter's
// scale) changes.
void draw(QPainter& painter, QImage& cache, const QRect& rect);

} // namespace Checkerboard
