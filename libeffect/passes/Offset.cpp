#include "libeffect/passes/Offset.h"

#include "libeffect/passes/PassUniforms.h"

namespace {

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

const char* Offset::fragmentSource()
{
    return kOffset;
}

Offset::Offset(LibEffect* library, const QString& categoryName, const QString& effectName)
    : BaseEffect(library, categoryName, effectName)
{
}

bool Offset::initialize()
{
    initialized = setFragmentShader(QString::fromLatin1(kOffset));
    if (!initialized)
        return false;
    if (values().isEmpty()) {
        appendValue(EffectValue("Color", "Color", QColor(0, 0, 0, 255)));
        appendValue(EffectValue("horizontalOffset", "horizontalOffset", -1000.0, 1000.0, 0.0));
        appendValue(EffectValue("verticalOffset", "verticalOffset", -1000.0, 1000.0, 0.0));
        appendValue(EffectValue("opacity", "opacity", 0.0, 100.0, 80.0));
    }
    return true;
}

bool Offset::render(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject* source2,
                    const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float, float)
{
    if (!isLinked())
        return false;
    using PassUniforms::valueAt;
    GLShaderProgram* p = program();
    p->bind();
    p->setUniformValue("color", PassUniforms::colour(valueAt(model, 0, values().at(0)).color));
    p->setUniformValue("horizontalOffset", GLfloat(valueAt(model, 1, values().at(1)).value / 1000.0));
    p->setUniformValue("verticalOffset", GLfloat(valueAt(model, 2, values().at(2)).value / 1000.0));
    p->setUniformValue("qt_Opacity", GLfloat(valueAt(model, 3, values().at(3)).value / 100.0));
    renderEffect(source, source2, drawRect(rect), matrix);
    p->release();
    return true;
}
