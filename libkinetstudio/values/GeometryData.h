#pragma once
// One point of a path, and a shape's geometry: a list of subpaths of points.

#include <QList>
#include <QMetaType>
#include <QPointF>

namespace KStudio {

struct GeometryData {
    enum PointProperty { StartPoint = 1, StopPoint = 2, ClosePoint = 8, Smooth = 16, Symmetric = 32 };

    // The three points within 1e-12, the bits and both active flags; selected is not compared.
    bool operator==(const GeometryData& other) const;
    bool operator!=(const GeometryData& other) const { return !(*this == other); }

    QPointF point;
    QPointF controlPoint1;
    QPointF controlPoint2;
    int properties = 0;
    bool activeControlPoint1 = false;
    bool activeControlPoint2 = false;
    bool selected = false; // the editor's selection; neither stored nor compared
};

using GeometryList = QList<GeometryData>;

} // namespace KStudio

Q_DECLARE_METATYPE(KStudio::GeometryData)
Q_DECLARE_METATYPE(QList<KStudio::GeometryList>)
