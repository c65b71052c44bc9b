#pragma once
// A white spot in the middle of the drawn rectangle fading to black at 0.15 of its size from
// the centre, opaque everywhere. Kept in the library but not registered; the "Feather" pass of
// the compositor is the fast blur.

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

class Feather : public BaseShader, public BaseEffect {
public:
    Feather(LibEffect* library, const QString& categoryName, const QString& effectName);
    bool initialize() override;
    // The spot is centred on rect, which should start at the frame-buffer's origin.
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;
    static const char* fragmentSource();
};
