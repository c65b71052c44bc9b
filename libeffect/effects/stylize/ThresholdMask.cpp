/*
 * Multiplies the source by a soft step over the alpha of a mask texture. initialize compiles the
 * shader and adds the parameters; render does nothing until that has succeeded, then fits the
 * model, finds or makes the mask, sets the uniforms and draws. Masks are kept per context in
 * m_masks, so the image is decoded and uploaded on a context's first render and reused afterwards.
 * Both steps need that context to be current.
 */
#include "libeffect/effects/stylize/ThresholdMask.h"

#include "libcommon/image/ImageOps.h"
#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/effects/support/FittedModel.h"

#include <QImage>

namespace {

// With no spread the edge is a step at the threshold (smoothstep with equal edges is undefined).
const char* const kThresholdMaskFragment =
    "uniform lowp sampler2D source;\n"
    "uniform lowp sampler2D maskSource;\n"
    "uniform lowp float qt_Opacity;\n"
    "uniform highp float threshold;\n"
    "uniform highp float spread;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 c = texture2D(source, qt_TexCoord0);\n"
    "    highp float a = texture2D(maskSource, qt_TexCoord0).a;\n"
    "    highp float hi = threshold * (1.0 + spread);\n"
    "    highp float lo = hi - spread;\n"
    "    highp float k = hi - lo > 0.00001 ? smoothstep(lo, hi, a) : step(hi, a);\n"
    "    gl_FragColor = c * k * qt_Opacity;\n"
    "}\n";

} // namespace

ThresholdMask::ThresholdMask(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

ThresholdMask::~ThresholdMask()
{
    // m_masks frees the current context's mask.
}

// The shader is compiled first, so a failure leaves the effect uninitialized and without
// parameters. render reads Threshold at index 0 and Spread at index 1, in the order they are
// appended here.
bool ThresholdMask::initialize()
{
    if (!setFragmentShader(QString::fromLatin1(kThresholdMaskFragment)))
        return false;
    initialized = true;
    appendValue(EffectValue("Threshold", "Threshold", 0.0, 100.0, 40.0));
    appendValue(EffectValue("Spread", "Spread", 0.0, 100.0, 20.0));
    return true;
}

// A missing list and an empty one both mean that there is no mask yet, which makes render call
// createMask.
GLFramebufferObject* ThresholdMask::maskFramebuffer()
{
    QList<GLFramebufferObject*>* kept = m_masks.list(0);
    return kept && !kept->isEmpty() ? kept->first() : nullptr;
}

GLFramebufferObject* ThresholdMask::createMask()
{
    QImage fog(QStringLiteral(":/resources/fog.png"));
    if (fog.isNull()) {
        // Without the mask nothing would be defined; show the source unmasked.
        qCritical("ThresholdMask: the mask image :/resources/fog.png could not be read");
        // One white pixel has alpha 1 everywhere. At the default parameters the upper edge is 0.4
        // * 1.2 = 0.48, so the source shows in full.
        fog = QImage(1, 1, QImage::Format_ARGB32);
        fog.fill(Qt::white);
    }
    // The picture as a painter would leave it on a cleared frame-buffer: premultiplied, its top
    // row at the top of the texture.
    const QImage pixels = ImageOps::converted(fog, QImage::Format_RGBA8888_Premultiplied).mirrored(false, true);
    // The list is checked before anything is allocated, so a null list leaves no frame-buffer
    // without an owner.
    QList<GLFramebufferObject*>* kept = m_masks.list(0);
    if (!kept)
        return nullptr;
    auto* mask = new GLFramebufferObject(pixels.size(), QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    glBindTexture(GL_TEXTURE_2D, mask->texture());
    // Rows of four-byte pixels are always a multiple of 4 long, so this alignment matches the
    // image's rows without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels.constBits());
    glBindTexture(GL_TEXTURE_2D, 0);
    // From here m_masks owns the mask, and maskFramebuffer finds it on the next render.
    kept->append(mask);
    return mask;
}

bool ThresholdMask::render(GLFramebufferObject*, GLFramebufferObject* source, GLFramebufferObject*,
                           const QRect& rect, const QMatrix4x4& matrix, const EffectModel& given, float, float)
{
    // The first argument is unnamed and not used: drawing goes to whatever frame-buffer is bound.
    if (!initialized || !isLinked() || !source || rect.width() <= 0 || rect.height() <= 0)
        return false;
    const EffectModel model = fxsupport::fittedModel(given, *this);
    GLFramebufferObject* mask = maskFramebuffer();
    if (!mask)
        mask = createMask();
    if (!mask)
        return false;
    program()->bind();
    // At 40 and 20 the edges are 0.4 * 1.2 = 0.48 and 0.28, so a mask alpha of 0.38 shows half the
    // source. Scaling by 1 + spread puts the lower edge at 1 for a threshold of 1, which hides
    // everything if there is any spread; threshold 0 puts the upper edge at 0 and shows
    // everything.
    program()->setUniformValue("threshold", fxsupport::number(model, 0) / 100.0f);
    program()->setUniformValue("spread", fxsupport::number(model, 1) / 100.0f);
    program()->setUniformValue("qt_Opacity", GLfloat(1.0f));
    renderEffect(source, mask, drawRect(rect), matrix);
    return true;
}

TQ_EFFECT_CLASS(ThresholdMask)
