#pragma once
// The compositor's drop-shadow pass: the pyramid blur of the layer, moved by "distance" along
// "angle" (0 up, 90 right, 180 down). It draws the layer's own colours; the compositor fills
// the layer with the shadow colour before calling it.
// Parameters: "radius" (0..64, 16), "opacity" (0..100, 100), "distance" (0..100, 10),
// "angle" (-360..360, 45).

#include "libeffect/effects/blur/PyramidBlurEffect.h"

class DropShadow : public PyramidBlurEffect {
public:
    DropShadow(LibEffect* library, const QString& category, const QString& name);
    ~DropShadow() override;

    bool initialize() override;
    // The single-rectangle form draws nothing; the compositor uses the two-rectangle form.
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;
    // rect2 is not used.
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QRect& rect2, const QMatrix4x4& matrix, const EffectModel& model,
                float time, float progress);


    // The shadow's shift (dx, dy) in pixels, y downwards, before scaling to the target.
    static QPointF shadowShift(double distance, double angleDegrees);
};
