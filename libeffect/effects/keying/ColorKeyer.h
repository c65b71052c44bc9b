#pragma once
// One-pass keyer: pixels near a chosen colour become transparent; colours stay as they are.

#include "libeffect/effects/single/SinglePassEffect.h"

class ColorKeyer : public SinglePassEffect {
public:
    ColorKeyer(LibEffect* library, const QString& category, const QString& name);

protected:
    QString fragmentSource() const override;
    void setUp() override;
    void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame) override;
};
