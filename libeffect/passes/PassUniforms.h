#pragma once
// Small helpers the passes share for turning model values into uniforms.

#include "libeffect/model/EffectModel.h"

#include <QVector4D>

namespace PassUniforms {

// A colour as (red, green, blue, alpha) on the 0..1 scale.
inline QVector4D colour(const QColor& c)
{
    return QVector4D(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
}

// The value at index, or the fallback when the model is shorter (callers reconcile models with
// the effect's definition first; this only keeps a direct caller from reading past the end).
inline const EffectValue& valueAt(const EffectModel& model, int index, const EffectValue& fallback)
{
    const QList<EffectValue>& values = model.values();
    return index < values.size() ? values.at(index) : fallback;
}

} // namespace PassUniforms
