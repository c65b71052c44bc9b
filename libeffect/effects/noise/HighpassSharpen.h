#pragma once
// Unsharp-mask sharpening: 2 x source - blurred, the blur being the registered "GaussianBlur"
// drawn into scratch frame-buffer 0.
// Parameter: "Radius" (0..32, 8), handed to the blur as its radius.

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

class HighpassSharpen : public BaseShader, public BaseEffect {
public:
    HighpassSharpen(LibEffect* library, const QString& category, const QString& name);
    bool initialize() override;
    // Binds target itself and leaves no frame-buffer bound.
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;
};
