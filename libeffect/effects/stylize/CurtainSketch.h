#pragma once
// Two stylize classes that the registry does not create.
//
// Curtain: squeezes the picture towards its left edge and shades it in vertical folds through
// its own vertex stage. Parameter: "amplitude" (0..100, 0.1), used unscaled.
// Sketch: an opaque grey pencil look, 1 - the Sobel edge strength of the red channel. No
// parameters.

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

class Curtain : public BaseShader, public BaseEffect {
public:
    Curtain(LibEffect* library, const QString& category, const QString& name);
    bool initialize() override;
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;
};

class Sketch : public BaseShader, public BaseEffect {
public:
    Sketch(LibEffect* library, const QString& category, const QString& name);
    bool initialize() override;
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;
};
