#include "libeffect/passes/Flip.h"

#include "libeffect/passes/PassUniforms.h"

namespace {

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

const char* Flip::fragmentSource()
{
    return kFlip;
}

Flip::Flip(LibEffect* library, const QString& categoryName, const QString& effectName)
    : BaseEffect(library, categoryName, effectName)
{
}

bool Flip::initialize()
{
    initialized = setFragmentShader(QString::fromLatin1(kFlip));
    if (!initialized)
        return false;
    if (values().isEmpty()) {
        appendValue(EffectValue("flipX", "flipX", false));
        appendValue(EffectValue("flipY", "flipY", false));
    }
    return true;
}

bool Flip::render(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject* source2,
                  const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float, float)
{
    if (!isLinked())
        return false;
    using PassUniforms::valueAt;
    GLShaderProgram* p = program();
    p->bind();
    p->setUniformValue("flipX", GLint(valueAt(model, 0, values().at(0)).checked));
    p->setUniformValue("flipY", GLint(valueAt(model, 1, values().at(1)).checked));
    renderEffect(source, source2, drawRect(rect), matrix);
    p->release();
    return true;
}
