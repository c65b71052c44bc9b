#pragma once
// How an area is filled: none, a solid colour, a linear or radial gradient (points in fractions
// of the object's bounding box) or a texture the object supplies.

#include <QColor>
#include <QGradientStops>
#include <QMetaType>
#include <QPointF>

class QDataStream;

namespace KStudio {

struct FillStyle {
    enum Type { None = 0, Solid = 1, Linear = 2, Radial = 3, Texture = 4 };

    explicit FillStyle(int type = Solid, const QColor& color = Qt::white);

    bool operator==(const FillStyle& other) const;
    bool operator!=(const FillStyle& other) const { return !(*this == other); }

    int type;
    QColor color;
    int alpha = 255; // replaces the colour's own alpha when the brush is made
    QGradientStops stops;
    int activeStop = 0;
    QPointF linearStart{0.5, 0};
    QPointF linearEnd{0.5, 1};
    QPointF radialCenter{0.5, 0};
    QPointF radialEdge{0.5, 1};
    QPointF textureOffset{0, 0}; // pixels
    double textureScale = 100; // percent
    int textureAlpha = 255;
};

// Written at stream version Qt 5.6 whatever the stream's own version (the settings store hands
// these operators a stream of its own version), so the bytes are always the same.
QDataStream& operator<<(QDataStream& stream, const FillStyle& fill);
QDataStream& operator>>(QDataStream& stream, FillStyle& fill);

} // namespace KStudio

Q_DECLARE_METATYPE(KStudio::FillStyle)
