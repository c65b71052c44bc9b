#pragma once
// When a new value of a property counts as a change: the value type's own equality, reals
// exactly (a NaN always changes), points within 1e-12 per coordinate, effect models in every
// field their saved form holds.

#include "libkinetstudio/values/FuzzyCompare.h"
#include "libkinetstudio/values/ValueMetaTypes.h"

namespace KStudio {

template <class T>
struct PropertyEquality {
    static bool equal(const T& a, const T& b) { return a == b; }
};

template <>
struct PropertyEquality<QPointF> {
    static bool equal(const QPointF& a, const QPointF& b) { return fuzzyPointEqual(a, b); }
};

template <>
struct PropertyEquality<EffectModel> {
    static bool equal(const EffectModel& a, const EffectModel& b) { return ForeignStreams::sameEffect(a, b); }
};

template <>
struct PropertyEquality<MediaPreset> {
    // The source's settings: screen capture, media info and both device records.
    static bool equal(const MediaPreset& a, const MediaPreset& b);
};

} // namespace KStudio
