/*
 * Scales a layer by a factor read from a mask texture at the same coordinate. The switches choose
 * the mask's channel, its inverse and a vertical flip, and setUniforms reads them in the order in
 * which setUp appends them.
 */
#include "libeffect/passes/Mask.h"

#include "libeffect/passes/PassUniforms.h"

namespace {

// The mask's alpha is used only when alpha and clearColor are both on; otherwise its red channel
// is. flipY turns layer and mask together. A mask of 0.25 inverted is 0.75, so at opacity 50 the
// layer is scaled by 0.375.
const char* const kMask =
    "uniform lowp sampler2D texsrc;\n"
    "uniform lowp sampler2D texmask;\n"
    "uniform lowp float qt_Opacity;\n"
    "uniform bool alpha;\n"
    "uniform bool invert;\n"
    "uniform bool clearColor;\n"
    "uniform bool flipY;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    vec2 c = qt_TexCoord0;\n"
    "    if (flipY) c.t = 1.0 - c.t;\n"
    "    vec4 S = texture2D(texsrc, c);\n"
    "    vec4 M = texture2D(texmask, c);\n"
    "    float m = (clearColor && alpha) ? M.a : M.r;\n"
    "    gl_FragColor = qt_Opacity * S * (invert ? 1.0 - m : m);\n"
    "}\n";

} // namespace

QString Mask::fragmentSource() const
{
    return QString::fromLatin1(kMask);
}

// A pass may be initialised again by its library: its parameters are appended once.
void Mask::setUp()
{
    if (values().isEmpty()) {
        addSwitch("alpha", true);
        addSwitch("invert", false);
        addSwitch("clearColor", true);
        addSwitch("flipY", false);
        addNumber("opacity", 0.0, 100.0, 100.0);
    }
}

void Mask::setUniforms(GLShaderProgram* p, const QList<EffectValue>&, const Frame& frame)
{
    using PassUniforms::valueAt;
    // The indices follow setUp's order; a parameter inserted there shifts the later ones here.
    p->setUniformValue("alpha", GLint(valueAt(*frame.given, 0, values().at(0)).checked));
    p->setUniformValue("invert", GLint(valueAt(*frame.given, 1, values().at(1)).checked));
    p->setUniformValue("clearColor", GLint(valueAt(*frame.given, 2, values().at(2)).checked));
    p->setUniformValue("flipY", GLint(valueAt(*frame.given, 3, values().at(3)).checked));
    p->setUniformValue("qt_Opacity", GLfloat(valueAt(*frame.given, 4, values().at(4)).value / 100.0));
}
