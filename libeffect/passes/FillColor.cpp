/*
 * Recolours a layer: its alpha is kept as the shape and its colour replaced by the parameter's.
 * initialize links the shader and defines the two parameters, and render reads them from the
 * caller's model by position, with the effect's own values as defaults.
 */
#include "libeffect/passes/FillColor.h"

#include "libeffect/passes/PassUniforms.h"

namespace {

const char* const kFillColor =
    "uniform lowp sampler2D texsrc;\n"
    "uniform lowp vec4 fillColor;\n"
    "uniform lowp float qt_Opacity;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    float a = texture2D(texsrc, qt_TexCoord0).a;\n"
    "    gl_FragColor = vec4(fillColor.rgb * a, a) * qt_Opacity;\n"
    "}\n";

} // namespace

const char* FillColor::fragmentSource()
{
    return kFillColor;
}

FillColor::FillColor(LibEffect* library, const QString& categoryName, const QString& effectName)
    : BaseEffect(library, categoryName, effectName)
{
}

bool FillColor::initialize()
{
    initialized = setFragmentShader(QString::fromLatin1(kFillColor));
    if (!initialized)
        return false;
    // A second initialize finds the values present and does not append them twice. Position 0 is
    // the colour and position 1 the opacity, as render expects.
    if (values().isEmpty()) {
        appendValue(EffectValue("Color", "Color", QColor(0, 0, 0, 255)));
        appendValue(EffectValue("Opacity", "Opacity", 0.0, 100.0, 100.0));
    }
    return true;
}

bool FillColor::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                       const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                       float progress)
{
    // Using one rectangle for both sampling and drawing keeps the layer in its place.
    return render(target, source, source2, rect, rect, matrix, model, time, progress);
}

bool FillColor::render(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject* source2,
                       const QRect& sourceRect, const QRect& targetRect, const QMatrix4x4& matrix,
                       const EffectModel& model, float, float)
{
    if (!isLinked())
        return false;
    using PassUniforms::valueAt;
    GLShaderProgram* p = program();
    p->bind();
    p->setUniformValue("fillColor", PassUniforms::colour(valueAt(model, 0, values().at(0)).color));
    p->setUniformValue("qt_Opacity", GLfloat(valueAt(model, 1, values().at(1)).value / 100.0));
    renderEffect(source, source2, drawRect(sourceRect), drawRect(targetRect), matrix);
    p->release();
    return true;
}
