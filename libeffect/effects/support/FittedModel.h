#pragma once
// Effects read their parameters by position. A model restored from an older or truncated scene
// may hold fewer values, or values of another kind, than the effect defines; render fits such a
// model to the effect's own definition first (missing values take their defaults, extra values
// are dropped), so reading by position never runs past the list.

#include "libeffect/model/EffectModel.h"

#include <QMatrix4x4>
#include <QRect>

namespace fxsupport {

inline EffectModel fittedModel(const EffectModel& given, const EffectModel& definition)
{
    return given.matchesDefinition(definition) ? given : given.reconciledWith(definition);
}

inline float number(const EffectModel& model, int index)
{
    return float(model.values().at(index).value);
}

inline bool checked(const EffectModel& model, int index)
{
    return model.values().at(index).checked;
}

// The top-down pixel matrix of a frame-buffer of width x height: pixel (0, 0) is the top-left
// corner, (width, height) the bottom-right one.
inline QMatrix4x4 pixelMatrix(int width, int height)
{
    QMatrix4x4 m;
    m.ortho(0.0f, float(width), float(height), 0.0f, -1.0f, 1.0f);
    return m;
}

// The matrix that shows the pixel region r of a top-down canvas on the whole viewport.
inline QMatrix4x4 regionMatrix(const QRectF& r)
{
    QMatrix4x4 m;
    m.ortho(float(r.left()), float(r.left() + r.width()), float(r.top() + r.height()), float(r.top()), -1.0f,
            1.0f);
    return m;
}

} // namespace fxsupport
