#pragma once
// Mirrors a layer horizontally and/or vertically about the centre of the whole texture.

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

class Flip : public BaseShader, public BaseEffect {
public:
    Flip(LibEffect* library, const QString& categoryName, const QString& effectName);
    bool initialize() override;
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;
    static const char* fragmentSource();
};
