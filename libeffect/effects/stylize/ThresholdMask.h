#pragma once
// The source shown through a cloud mask: where the mask's alpha is above the threshold the
// source shows, below it the result is transparent, with a soft edge "Spread" wide. The mask is
// the library's image ":/resources/fog.png", stretched over the rectangle.
// Parameters: "Threshold" (0..100, 40), "Spread" (0..100, 20).

#include "libeffect/core/ContextFramebuffers.h"
#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

class ThresholdMask : public BaseShader, public BaseEffect {
public:
    ThresholdMask(LibEffect* library, const QString& category, const QString& name);
    ~ThresholdMask() override;
    bool initialize() override;
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;

    // The current context's mask frame-buffer, null until its first render (frame-buffer
    // objects are per context, so each drawing context makes its own).
    GLFramebufferObject* maskFramebuffer();

private:
    GLFramebufferObject* createMask();

    ContextFramebuffers m_masks;
};
