#include "libeffect/passes/Mask.h"

#include "libeffect/passes/PassUniforms.h"

namespace {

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

const char* Mask::fragmentSource()
{
    return kMask;
}

Mask::Mask(LibEffect* library, const QString& categoryName, const QString& effectName)
    : BaseEffect(library, categoryName, effectName)
{
}

bool Mask::initialize()
{
    initialized = setFragmentShader(QString::fromLatin1(kMask));
    if (!initialized)
        return false;
    if (values().isEmpty()) {
        appendValue(EffectValue("alpha", "alpha", true));
        appendValue(EffectValue("invert", "invert", false));
        appendValue(EffectValue("clearColor", "clearColor", true));
        appendValue(EffectValue("flipY", "flipY", false));
        appendValue(EffectValue("opacity", "opacity", 0.0, 100.0, 100.0));
    }
    return true;
}

bool Mask::render(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject* source2,
                  const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float, float)
{
    if (!isLinked())
        return false;
    using PassUniforms::valueAt;
    GLShaderProgram* p = program();
    p->bind();
    p->setUniformValue("alpha", GLint(valueAt(model, 0, values().at(0)).checked));
    p->setUniformValue("invert", GLint(valueAt(model, 1, values().at(1)).checked));
    p->setUniformValue("clearColor", GLint(valueAt(model, 2, values().at(2)).checked));
    p->setUniformValue("flipY", GLint(valueAt(model, 3, values().at(3)).checked));
    p->setUniformValue("qt_Opacity", GLfloat(valueAt(model, 4, values().at(4)).value / 100.0));
    renderEffect(source, source2, drawRect(rect), matrix);
    p->release();
    return true;
}
