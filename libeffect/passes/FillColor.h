#pragma once
// Fills a layer's shape with one colour: the layer's alpha, the parameter's colour.

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

class FillColor : public BaseShader, public BaseEffect {
public:
    FillColor(LibEffect* library, const QString& categoryName, const QString& effectName);
    bool initialize() override;
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;
    // Samples sourceRect of the source and draws it at targetRect.
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& sourceRect, const QRect& targetRect, const QMatrix4x4& matrix,
                const EffectModel& model, float time, float progress);
    static const char* fragmentSource();
};
