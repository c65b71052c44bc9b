#pragma once
// Film grain: simplex noise per colour channel (or one grey grain) added to every visible pixel.
// Parameters: "NoiseValue" (0..100, 20), "Color" (on), "Animated" (on).

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

class Noise : public BaseShader, public BaseEffect {
public:
    Noise(LibEffect* library, const QString& category, const QString& name);
    bool initialize() override;
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;
    // With "Animated" checked the grain is drawn afresh at every render.
    bool changesEachRender(const EffectModel& model) const override;
};

// low + (r mod (high - low + 1)) for a fresh draw r of the library's pseudo-random generator.
int randInt(int low, int high);
