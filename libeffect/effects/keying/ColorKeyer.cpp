/*
 * Turns pixels transparent by their RGB distance from a key colour; setUniforms reads the
 * parameters by position, so it depends on the order of the calls in setUp.
 */
#include "libeffect/effects/keying/ColorKeyer.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/passes/PassUniforms.h"

ColorKeyer::ColorKeyer(LibEffect* library, const QString& category, const QString& name)
    : SinglePassEffect(library, category, name)
{
}

QString ColorKeyer::fragmentSource() const
{
    return QString::fromLatin1(R"(#version 120
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp vec4 keyColor;
uniform highp float strength;
varying highp vec2 qt_TexCoord0;
void main()
{
    vec4 c = texture2D(source, qt_TexCoord0);
    float d = distance(keyColor.rgb, c.rgb);
    float keep = clamp(max(d - strength, 0.0) / 0.001, 0.0, 1.0);
    gl_FragColor = vec4(c.rgb, c.a * keep);
}
)");
}

void ColorKeyer::setUp()
{
    addColour("Color", QColor(0, 0, 0, 255));
    addNumber("Strength", 0, 100, 0);
}

void ColorKeyer::setUniforms(GLShaderProgram* p, const QList<EffectValue>& v, const Frame&)
{
    const QColor& c = v.at(0).color;
    p->setUniformValue("keyColor", PassUniforms::colour(c));
    // The setting 0..100 becomes a distance of 0..0.5. At 40, pixels within 0.2 of the key vanish,
    // and alpha is back in full 0.001 further out.
    p->setUniformValue("strength", float(v.at(1).value / 200.0));
    p->setUniformValue("qt_Opacity", 1.0f);
}

TQ_EFFECT_CLASS(ColorKeyer)
