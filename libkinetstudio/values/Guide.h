#pragma once
// One guide line of the canvas.

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRectF>

namespace KStudio {

struct Guide {
    bool operator==(const Guide& other) const;
    bool operator!=(const Guide& other) const { return !(*this == other); }

    int orientation = 1; // Qt::Orientation: 1 a horizontal line at y, 2 a vertical line at x
    QPointF position; // pixels
    bool switches[5] = {true, true, true, true, true};
    QRectF rect; // the object a snapping guide came from; not stored
    QRectF indicatorRect; // the dragged objects a hit guide reaches to; not stored, not compared
};

} // namespace KStudio

Q_DECLARE_METATYPE(QList<KStudio::Guide>)
