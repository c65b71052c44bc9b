#pragma once
// How an outline is drawn. The fields from color on mean what they mean in FillStyle.

#include "libkinetstudio/values/FillStyle.h"

namespace KStudio {

struct StrokeStyle {
    explicit StrokeStyle(int type = FillStyle::None);

    bool operator==(const StrokeStyle& other) const;
    bool operator!=(const StrokeStyle& other) const { return !(*this == other); }

    int type;
    int lineStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot (Qt's style minus 1)
    int capStyle = 2; // 0 flat, 1 square, 2 round
    int joinStyle = 2; // 0 miter, 1 bevel, 2 round
    double width = 6; // pixels
    int position = 0; // 0 under the fill, 1 over it
    QColor color{85, 170, 255};
    int alpha = 255;
    QGradientStops stops;
    int activeStop = 0;
    QPointF linearStart{0, 0.5};
    QPointF linearEnd{1, 0.5};
    QPointF radialCenter{0.5, 0.5};
    QPointF radialEdge{1, 0.5};
    QPointF textureOffset{0, 0};
    double textureScale = 100;
    int textureAlpha = 255;
};

// The width is stored divided by the canvas width; written at stream version Qt 5.6 whatever
// the stream's own version.
QDataStream& operator<<(QDataStream& stream, const StrokeStyle& stroke);
QDataStream& operator>>(QDataStream& stream, StrokeStyle& stroke);

} // namespace KStudio

Q_DECLARE_METATYPE(KStudio::StrokeStyle)
