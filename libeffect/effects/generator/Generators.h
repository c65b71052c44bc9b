#pragma once
// Generators draw a picture from the clock alone (the render's time argument) into the layer
// rectangle: glowing wave lines, a nebula with stars, water caustics, a laser glow and a
// striped backdrop. StarNest and LinearGreadient are not created by the registry.

#include "libeffect/effects/single/SinglePassEffect.h"

#define TQ_GENERATOR(Class) \
    TQ_SINGLE_PASS_EFFECT_MEMBERS(Class, void draw(const Frame& frame, const QMatrix4x4& matrix) override;)

TQ_GENERATOR(Wave)
TQ_GENERATOR(Wave2)
TQ_GENERATOR(Space)
TQ_GENERATOR(WaterTurbulence)
TQ_GENERATOR(Lazer)
TQ_GENERATOR(Background)
TQ_GENERATOR(StarNest)

// A gradient picture (source) masked by the alpha of a second picture (source2), through a
// vertex stage of its own. Not created by the registry.
class LinearGreadient : public SinglePassEffect {
public:
    LinearGreadient(LibEffect* library, const QString& category, const QString& name)
        : SinglePassEffect(library, category, name)
    {
    }

protected:
    QString vertexSource() const override;
    QString fragmentSource() const override;
    void setUp() override;
    void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame) override;
};
