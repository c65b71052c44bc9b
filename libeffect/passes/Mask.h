#pragma once
// Masks a layer by another frame-buffer: the layer scaled by the mask's alpha (or red) or its
// inverse.

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

class Mask : public BaseShader, public BaseEffect {
public:
    Mask(LibEffect* library, const QString& categoryName, const QString& effectName);
    bool initialize() override;
    // source in the first slot, source2 (the mask) in the second.
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;
    static const char* fragmentSource();
};
