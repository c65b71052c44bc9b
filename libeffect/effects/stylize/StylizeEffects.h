#pragma once
// Looks rather than corrections: mosaic cells, a black-and-white threshold, a vignette and an
// old-film look. ThresholdMask and Erode have headers of their own.
//
// Pixelate: "Size" (1..100, 8).
// Threshold: "Threshold" (0..100, 50).
// Vignette: "Vignetting" (0..100, 65).
// OldFilm: "Sepia" (0..100, 10), "Noise" (0..100, 20), "Scratch" (0..100, 30),
//          "Vignetting" (0..100, 50), "Animated" (on).

#include "libeffect/effects/single/SinglePassEffect.h"

// Each samples its source: without one it draws nothing.
TQ_SOURCE_EFFECT(Pixelate)
TQ_SOURCE_EFFECT(Threshold)
TQ_SOURCE_EFFECT(Vignette)

class OldFilm : public SinglePassEffect {
public:
    OldFilm(LibEffect* library, const QString& category, const QString& name)
        : SinglePassEffect(library, category, name)
    {
    }

    // The scratch bands' phase: 0 at construction, +0.001 per animated render, back to 0 on the
    // render after it passed 1.
    float timeLapse() const { return m_timeLapse; }
    // Animated (checked, or a model of another number of values) draws new grain and moves
    // the scratches at every render.
    bool changesEachRender(const EffectModel& model) const override;

protected:
    QString fragmentSource() const override;
    bool needsSource() const override { return true; }
    void setUp() override;
    void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame) override;

private:
    float m_timeLapse = 0.0f;
};

// low + (r mod (high - low + 1)) for a fresh draw r of the library's pseudo-random generator.
int randomValue(int low, int high);
