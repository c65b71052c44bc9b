#pragma once
// A separable Gaussian of eight alternating horizontal and vertical passes between scratch
// frame-buffers 2 and 3, with the step shrinking from 7 x s to 0 (s = "threshold" / 100); the
// source and then the blurred picture are laid over the target inside rect.
// Parameter: "threshold" (0..1000, 100).

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

class FastGaussianBlur : public BaseShader, public BaseEffect {
public:
    FastGaussianBlur(LibEffect* library, const QString& category, const QString& name);
    ~FastGaussianBlur() override;

    bool initialize() override;
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;

private:
    GLShaderProgram* m_blurProgram = nullptr;
};
