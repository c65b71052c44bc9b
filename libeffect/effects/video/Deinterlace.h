#pragma once
// Field deinterlacing and the video denoise pass-through. Deinterlace is both the engine's
// "BobDeinterlace" pass and the user's "Deinterlace" effect: mode 1 doubles the lines of one
// field, mode 2 interpolates the missing field (or blends neighbouring rows without frame
// doubling); any other mode passes the picture through unchanged.

#include "libeffect/effects/single/SinglePassEffect.h"

class Deinterlace : public SinglePassEffect {
public:
    Deinterlace(LibEffect* library, const QString& category, const QString& name);
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;

protected:
    QString fragmentSource() const override;
    void setUp() override;
    void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame) override;
};

// A temporal mix of a previous and a current picture; both read the same source, so the
// picture passes through at every strength.
class DeNoise : public SinglePassEffect {
public:
    DeNoise(LibEffect* library, const QString& category, const QString& name);

protected:
    QString fragmentSource() const override;
    void setUp() override;
    void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame) override;
    void draw(const Frame& frame, const QMatrix4x4& matrix) override;
};

// Adaptive deinterlacer predicting the missing lines from 5 x 5 neighbourhoods of the previous
// and the current picture (the same source for both). Not created by the registry.
class KinetAdaptiveDeinterlace : public SinglePassEffect {
public:
    KinetAdaptiveDeinterlace(LibEffect* library, const QString& category, const QString& name);
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;

protected:
    QString fragmentSource() const override;
    void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame) override;
    void draw(const Frame& frame, const QMatrix4x4& matrix) override;
};
