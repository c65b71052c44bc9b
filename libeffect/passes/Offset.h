#pragma once
// A coloured copy of everything outside a layer's shifted shape: the building block of the
// inner shadow. Offsets are in thousandths of the texture's width and height.

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

class Offset : public BaseShader, public BaseEffect {
public:
    Offset(LibEffect* library, const QString& categoryName, const QString& effectName);
    bool initialize() override;
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;
    static const char* fragmentSource();
};
