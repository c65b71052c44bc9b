#pragma once
// The one effect drawn around an object's layer. All six groups stay whatever the type, so
// switching back restores earlier settings.

#include <QColor>
#include <QMetaType>

class QDataStream;

namespace KStudio {

struct LayerEffect {
    enum Type { None = 0, DropShadow = 1, InnerShadow = 2, OuterGlow = 3, InnerGlow = 4, Extrusion3D = 5, Mirror = 6 };

    struct Shadow {
        QColor color{Qt::black};
        int opacity = 75;
        double blur = 10;
        double distance = 10;
        double angle = 135;
        bool flag = true;
    };
    struct Glow {
        QColor color{215, 75, 157};
        int opacity = 100;
        double blur = 50;
    };
    struct Reflection {
        double radius = 60;
        double opacity = 80;
        double offset = 0;
    };
    struct Extrusion {
        QColor color{Qt::black};
        int opacity = 100;
        double distance = 10;
        double angle = 135;
    };

    // Every field exactly (a NaN field makes the record unequal even to itself).
    bool operator==(const LayerEffect& other) const;
    bool operator!=(const LayerEffect& other) const { return !(*this == other); }

    int type = None;
    Shadow dropShadow;
    Shadow innerShadow;
    Glow outerGlow;
    Glow innerGlow;
    Reflection reflection;
    Extrusion extrusion;
};

// Lengths relative to the canvas width; a length that is not a number reads as its default.
QDataStream& operator<<(QDataStream& stream, const LayerEffect& effect);
QDataStream& operator>>(QDataStream& stream, LayerEffect& effect);

} // namespace KStudio

Q_DECLARE_METATYPE(KStudio::LayerEffect)
