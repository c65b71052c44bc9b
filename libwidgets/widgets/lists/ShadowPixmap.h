#pragma once
// The soft edge shadow that scrolled lists and trees paint at their top and bottom: a 30 x 30
// pixmap of a blurred black bar, and the painting of it stretched across a viewport.
// User-interface thread.

#include <QPixmap>

class QPainter;

namespace ShadowPixmap {

// A 30 x 30 pixmap holding a black bar over the top six rows, blurred with radius 30.
QPixmap edgeShadow();

// Draws the shadow across width at the top (when top is set) and mirrored at the bottom of a
// viewport of the given height (when bottom is set).
void paintEdgeShadows(QPainter& painter, int width, int height, bool top, bool bottom);

} // namespace ShadowPixmap
