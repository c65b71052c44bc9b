/*
 * Mirrors a texture by changing the coordinates it is sampled at, leaving the geometry alone.
 * setUp defines two switches, and setUniforms passes them to the shader by the same positions.
 */
#include "libeffect/passes/Flip.h"

#include "libeffect/passes/PassUniforms.h"

namespace {

// Coordinates run from 0 to 1, so a flipped 0.25 samples at 0.75. With both switches off the
// texture is drawn unchanged.
const char* const kFlip =
    "uniform lowp sampler2D texsrc;\n"
    "uniform bool flipX;\n"
    "uniform bool flipY;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    vec2 c = qt_TexCoord0;\n"
    "    if (flipX) c.s = 1.0 - c.s;\n"
    "    if (flipY) c.t = 1.0 - c.t;\n"
    "    gl_FragColor = texture2D(texsrc, c);\n"
    "}\n";

} // namespace

QString Flip::fragmentSource() const
{
    return QString::fromLatin1(kFlip);
}

// A pass may be initialised again by its library: its parameters are appended once.
void Flip::setUp()
{
    if (values().isEmpty()) {
        addSwitch("flipX", false);
        addSwitch("flipY", false);
    }
}

void Flip::setUniforms(GLShaderProgram* p, const QList<EffectValue>&, const Frame& frame)
{
    using PassUniforms::valueAt;
    // The list argument is ignored in favour of frame.given, which must therefore not be null.
    p->setUniformValue("flipX", GLint(valueAt(*frame.given, 0, values().at(0)).checked));
    p->setUniformValue("flipY", GLint(valueAt(*frame.given, 1, values().at(1)).checked));
}
