#pragma once
// Pyramid blur: the registered "GaussianBlur" and the compositor's "Feather" pass.
// Parameters: "radius" (0..64, 16), "opacity" (0..100, 100).

#include "libeffect/effects/blur/PyramidBlurEffect.h"

class FastBlur : public PyramidBlurEffect {
public:
    FastBlur(LibEffect* library, const QString& category, const QString& name);
    ~FastBlur() override;

    bool initialize() override;
    // Lays the blurred region rect of source over the target (which this pass binds itself).
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;
};
