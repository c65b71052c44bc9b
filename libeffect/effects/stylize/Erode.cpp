/*
 * Darkens and shrinks bright or opaque areas by taking the lowest of 25 samples around each pixel.
 * Each render rebuilds the shared offset table from the parameter and the buffer size, uploads it
 * and draws into the frame-buffer the caller has bound. Because the table is global, the upload
 * must follow the rebuild with no other erosion in between.
 */
#include "libeffect/effects/stylize/Erode.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/effects/support/FittedModel.h"

float texCoordOffsets[50] = {};

namespace {

// Starting from 1.0, the top of a normalised texture's range, lets the first sample always take
// over. The count 25 must agree with the loop, the array and the upload in render.
const char* const kErodeFragment =
    "uniform lowp sampler2D texture;\n"
    "uniform highp vec2 tcOffset[25];\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 low = vec4(1.0);\n"
    "    for (int i = 0; i < 25; ++i)\n"
    "        low = min(low, texture2D(texture, qt_TexCoord0 + tcOffset[i]));\n"
    "    gl_FragColor = low;\n"
    "}\n";

} // namespace

Erode::Erode(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

bool Erode::initialize()
{
    if (!setFragmentShader(QString::fromLatin1(kErodeFragment)))
        return false;
    initialized = true;
    appendValue(EffectValue("Erode", "Erode", 0.0, 500.0, 100.0));
    return true;
}

void Erode::genTexCoordOffsets(unsigned int width, unsigned int height, float step)
{
    // A zero size has no pixel spacing; sample the centre only.
    const float xInc = width ? step / float(width) : 0.0f;
    const float yInc = height ? step / float(height) : 0.0f;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            // With width 200 and step 1 the x offsets run from -0.01 to 0.01 in steps of 0.005.
            // Pair 12 (i = j = 2) is the pixel itself.
            texCoordOffsets[(i * 5 + j) * 2] = float(i - 2) * xInc;
            texCoordOffsets[(i * 5 + j) * 2 + 1] = float(j - 2) * yInc;
        }
    }
}

bool Erode::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                   const QRect& rect, const QMatrix4x4& matrix, const EffectModel& given, float, float)
{
    if (!initialized || !isLinked() || !source || rect.width() <= 0 || rect.height() <= 0)
        return false;
    const EffectModel model = fxsupport::fittedModel(given, *this);
    // The spacing is measured in pixels of the target; without one, of the source.
    GLFramebufferObject* measure = target ? target : source;
    // Negative sizes are raised to 0 first, since converting them to unsigned would give huge
    // values. The default of 100 gives a step of one pixel; 0 puts all samples on the centre and
    // leaves the picture unchanged.
    genTexCoordOffsets(unsigned(qMax(0, measure->width())), unsigned(qMax(0, measure->height())),
                       fxsupport::number(model, 0) / 100.0f);
    program()->bind();
    program()->setUniformValueArray("tcOffset", texCoordOffsets, 25, 2);
    renderEffect(source, source2, drawRect(rect), matrix);
    return true;
}

TQ_EFFECT_CLASS(Erode)
