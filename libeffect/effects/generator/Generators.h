#pragma once
// Generators draw a picture from the clock alone (the render's time argument) into the layer
// rectangle: glowing wave lines, a nebula with stars, water caustics, a laser glow and a
// striped backdrop. StarNest and LinearGreadient are not created by the registry.

#include "libeffect/effects/single/SinglePassEffect.h"

#define TQ_GENERATOR(Class) \
    TQ_SINGLE_PASS_EFFECT_MEMBERS(Class, void draw(const Frame& frame, const QMatrix4x4& matrix) override;)

// The generators run by the clock alone: one "Opacity" parameter (0..100, 100) for qt_Opacity,
// the render's time as "time" and, for those that work in window coordinates, the pixel size
// as "resolution"; each draws the layer rectangle without a source.
class ClockGenerator : public SinglePassEffect {
public:
    ClockGenerator(LibEffect* library, const QString& category, const QString& name, bool usesResolution);

protected:
    void setUp() override;
    void setUniforms(GLShaderProgram* program, const QList<EffectValue>& values, const Frame& frame) override;
    void draw(const Frame& frame, const QMatrix4x4& matrix) override;

private:
    bool m_usesResolution;
};

#define TQ_CLOCK_GENERATOR(Class, UsesResolution)                                                            \
    class Class : public ClockGenerator {                                                                    \
    public:                                                                                                  \
        Class(LibEffect* library, const QString& category, const QString& name)                             \
            : ClockGenerator(library, category, name, UsesResolution)                                        \
        {                                                                                                    \
        }                                                                                                    \
                                                                                                             \
    protected:                                                                                               \
        QString fragmentSource() const override;                                                             \
    };

TQ_CLOCK_GENERATOR(Wave, false)
TQ_CLOCK_GENERATOR(Wave2, false)
TQ_CLOCK_GENERATOR(Space, true)
TQ_CLOCK_GENERATOR(WaterTurbulence, false)
TQ_CLOCK_GENERATOR(Lazer, false)
TQ_CLOCK_GENERATOR(Background, true)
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
