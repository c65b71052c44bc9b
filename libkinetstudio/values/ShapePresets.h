#pragma once
// Parameters of the parametric rectangle, ellipse and polygon shapes.

#include <QMetaType>

namespace KStudio {

struct RectanglePreset {
    bool operator==(const RectanglePreset& o) const
    {
        return cornerRadiusX == o.cornerRadiusX && cornerRadiusY == o.cornerRadiusY && topRight == o.topRight &&
               bottomRight == o.bottomRight && bottomLeft == o.bottomLeft && topLeft == o.topLeft;
    }
    bool operator!=(const RectanglePreset& o) const { return !(*this == o); }

    // Stored divided by the canvas width, so a preset saved at one canvas width loads scaled
    // at another.
    double cornerRadiusX = 0;
    double cornerRadiusY = 0;
    bool topRight = true;
    bool bottomRight = true;
    bool bottomLeft = true;
    bool topLeft = true;
};

struct EllipsePreset {
    bool operator==(const EllipsePreset& o) const
    {
        return type == o.type && startAngle == o.startAngle && endAngle == o.endAngle;
    }
    bool operator!=(const EllipsePreset& o) const { return !(*this == o); }

    int type = 0; // the ellipse shape's type code
    int startAngle = 0; // degrees
    int endAngle = 0;
};

struct PolygonPreset {
    bool operator==(const PolygonPreset& o) const
    {
        return cornerCount == o.cornerCount && rotation == o.rotation && baseRadius == o.baseRadius &&
               tipRadius == o.tipRadius && baseRoundness == o.baseRoundness && tipRoundness == o.tipRoundness;
    }
    bool operator!=(const PolygonPreset& o) const { return !(*this == o); }

    int cornerCount = 5;
    double rotation = 0; // radians, added to the star's default tip angle
    double baseRadius = 25;
    double tipRadius = 50;
    double baseRoundness = 0;
    double tipRoundness = 0;
};

} // namespace KStudio

Q_DECLARE_METATYPE(KStudio::RectanglePreset)
Q_DECLARE_METATYPE(KStudio::EllipsePreset)
Q_DECLARE_METATYPE(KStudio::PolygonPreset)
