/*
 * Sharpens by adding to the source its difference from a blurred copy. render has the library's
 * "GaussianBlur" effect fill scratch buffer 0, then draws the combination into the target, so the
 * blur must be complete and its buffer released before the target is bound. It returns false
 * without drawing if initialize has not succeeded or the blur effect is not found.
 */
#include "libeffect/effects/noise/HighpassSharpen.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/effects/support/FittedModel.h"

namespace {

// An original of 0.6 over a blur of 0.5 gives 0.7, and 0.4 gives 0.3; where both agree the pixel
// is unchanged. Alpha is treated the same way.
const char* const kSharpenFragment =
    "uniform lowp sampler2D texblur;\n"
    "uniform lowp sampler2D texdst;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    highp vec4 blurred = texture2D(texblur, qt_TexCoord0);\n"
    "    highp vec4 original = texture2D(texdst, qt_TexCoord0);\n"
    "    gl_FragColor = original + (original - blurred);\n"
    "}\n";

} // namespace

HighpassSharpen::HighpassSharpen(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

bool HighpassSharpen::initialize()
{
    if (!setFragmentShader(QString::fromLatin1(kSharpenFragment)))
        return false;
    initialized = true;
    appendValue(EffectValue("Radius", "Radius", 0.0, 32.0, 8.0));
    return true;
}

bool HighpassSharpen::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject*,
                             const QRect& rect, const QMatrix4x4& matrix, const EffectModel& given, float time,
                             float progress)
{
    if (!initialized || !isLinked() || !target || !source || !library() || rect.width() <= 0 ||
        rect.height() <= 0)
        return false;
    const EffectModel model = fxsupport::fittedModel(given, *this);
    BaseEffect* blur = library()->findEffect(QStringLiteral("GaussianBlur"));
    const QList<GLFramebufferObject*>& scratch = library()->tempFbos();
    if (!blur || scratch.isEmpty()) {
        qCritical("HighpassSharpen: no \"GaussianBlur\" effect or scratch frame-buffer");
        return false;
    }
    GLFramebufferObject* temp = scratch[0];
    // The blur covers the whole scratch buffer; rect limits just the final draw.
    const QRect whole(0, 0, temp->width(), temp->height());

    EffectModel blurModel{QString(), QString()};
    // The Radius value is passed on as the blur's first value, followed by full opacity.
    blurModel.setValues({model.values().at(0), EffectValue("opacity", "opacity", 0.0, 100.0, 100.0)});
    // The blur is laid over what the buffer holds; start from transparent so that an earlier
    // user's picture cannot show through transparent parts of the source.
    temp->bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    blur->render(temp, source, nullptr, whole, matrix, blurModel, time, progress);
    temp->release();

    target->bind();
    program()->bind();
    renderEffect(temp, source, drawRect(rect), matrix);
    program()->release();
    target->release();
    return true;
}

TQ_EFFECT_CLASS(HighpassSharpen)
