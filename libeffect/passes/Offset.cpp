/*
 * Colours the area that a shifted copy of the layer leaves uncovered, the reverse of a drop
 * shadow. setUp defines colour, two offsets and opacity, and setUniforms converts them to the
 * shader's units.
 */
#include "libeffect/passes/Offset.h"

#include "libeffect/passes/PassUniforms.h"

namespace {

// Outside the shifted texture the full colour is used, so the sampled alpha has no effect there.
// Inside, coverage of 0.25 leaves 0.75 of the colour, and the default opacity of 80 makes that
// 0.6.
const char* const kOffset =
    "uniform lowp sampler2D source;\n"
    "uniform lowp vec4 color;\n"
    "uniform highp float horizontalOffset;\n"
    "uniform highp float verticalOffset;\n"
    "uniform lowp float qt_Opacity;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    vec2 p = qt_TexCoord0 - vec2(horizontalOffset, verticalOffset);\n"
    "    float inside = (p.x >= 0.0 && p.x <= 1.0 && p.y >= 0.0 && p.y <= 1.0) ? 1.0 : 0.0;\n"
    "    float covered = texture2D(source, p).a;\n"
    "    gl_FragColor = (color * (1.0 - inside) + color * (1.0 - covered) * inside) * qt_Opacity;\n"
    "}\n";

} // namespace

QString Offset::fragmentSource() const
{
    return QString::fromLatin1(kOffset);
}

// A pass may be initialised again by its library: its parameters are appended once.
void Offset::setUp()
{
    if (values().isEmpty()) {
        addColour("Color", QColor(0, 0, 0, 255));
        addNumber("horizontalOffset", -1000.0, 1000.0, 0.0);
        addNumber("verticalOffset", -1000.0, 1000.0, 0.0);
        addNumber("opacity", 0.0, 100.0, 80.0);
    }
}

void Offset::setUniforms(GLShaderProgram* p, const QList<EffectValue>&, const Frame& frame)
{
    using PassUniforms::valueAt;
    p->setUniformValue("color", PassUniforms::colour(valueAt(*frame.given, 0, values().at(0)).color));
    // Offsets are thousandths of the texture's size, not pixels: 100 becomes 0.1, a tenth of the
    // width.
    p->setUniformValue("horizontalOffset", GLfloat(valueAt(*frame.given, 1, values().at(1)).value / 1000.0));
    p->setUniformValue("verticalOffset", GLfloat(valueAt(*frame.given, 2, values().at(2)).value / 1000.0));
    p->setUniformValue("qt_Opacity", GLfloat(valueAt(*frame.given, 3, values().at(3)).value / 100.0));
}
