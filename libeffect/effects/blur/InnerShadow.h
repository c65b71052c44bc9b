#pragma once
// The compositor's inner-shadow pass: the coloured complement of the layer's alpha, moved by
// the offsets, blurred by the pyramid and laid inside the layer.
// Parameters: "horizontalOffset" (-100..100, 0), "verticalOffset" (-100..100, 0),
// "radius" (0..64, 16), "opacity" (0..100, 80), "Color" (opaque black).

#include "libeffect/effects/blur/PyramidBlurEffect.h"

class InnerShadow : public PyramidBlurEffect {
public:
    InnerShadow(LibEffect* library, const QString& category, const QString& name);
    ~InnerShadow() override;

    bool initialize() override;
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;
};
