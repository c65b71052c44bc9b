/*
 * Blurs the source with a five-tap filter run alternately along x and y, bouncing between two of
 * the library's scratch buffers. The blur passes use their own program and clip-space quads, while
 * the draws onto the target go through the inherited shader wrapper, so initialize has to build
 * both programs before render will run. render puts the caller's viewport back at the end.
 */
#include "libeffect/effects/blur/FastGaussianBlur.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/effects/support/ClipQuadPass.h"
#include "libeffect/effects/support/FittedModel.h"

namespace {

// Five bilinear taps between texel pairs cover nine texels.
const char* const kBlurFragment =
    "uniform sampler2D source;\n"
    "uniform vec2 iResolution;\n"
    "uniform vec2 direction;\n"
    "uniform bool flip;\n"
    "void main()\n"
    "{\n"
    "    vec2 uv = gl_TexCoord[0].xy;\n"
    "    if (flip)\n"
    "        uv.y = 1.0 - uv.y;\n"
    "    vec2 o1 = 1.3846153846 * direction / iResolution;\n"
    "    vec2 o2 = 3.2307692308 * direction / iResolution;\n"
    "    vec4 c = texture2D(source, uv) * 0.2270270270;\n"
    "    c += (texture2D(source, uv + o1) + texture2D(source, uv - o1)) * 0.3162162162;\n"
    "    c += (texture2D(source, uv + o2) + texture2D(source, uv - o2)) * 0.0702702703;\n"
    "    gl_FragColor = c;\n"
    "}\n";

// Plain copy, used by the wrapper for both draws onto the target.
const char* const kCopyFragment =
    "uniform lowp sampler2D source;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(source, qt_TexCoord0);\n"
    "}\n";

} // namespace

FastGaussianBlur::FastGaussianBlur(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

FastGaussianBlur::~FastGaussianBlur()
{
    delete m_blurProgram;
}

bool FastGaussianBlur::initialize()
{
    if (!QGLContext::currentContext())
        return false;
    if (!fxsupport::buildFragmentProgram(m_blurProgram, kBlurFragment, "FastGaussianBlur: blur program"))
        return false;
    // The final copies onto the target go through the shader wrapper.
    if (!setFragmentShader(QString::fromLatin1(kCopyFragment)))
        return false;
    // Set only after both programs are built; render draws nothing while it is false.
    initialized = true;
    appendValue(EffectValue("threshold", "threshold", 0.0, 1000.0, 100.0));
    return true;
}

bool FastGaussianBlur::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject*,
                              const QRect& rect, const QMatrix4x4&, const EffectModel& given, float, float)
{
    // The size check also keeps the blur shader from dividing by a zero iResolution.
    if (!initialized || !isLinked() || !target || !source || !library() || source->width() <= 0 ||
        source->height() <= 0)
        return false;
    const EffectModel model = fxsupport::fittedModel(given, *this);
    const QList<GLFramebufferObject*>& scratch = library()->tempFbos();
    // Entries 2 and 3 are used below, so the list needs at least four.
    if (scratch.size() < 4)
        return false;
    GLFramebufferObject* a = scratch[2];
    GLFramebufferObject* b = scratch[3];
    // Threshold 100 gives s = 1 and 1000 gives 10. At 0 the taps of a pass all fall on one point,
    // and as their weights add up to 1 the pass is a plain copy.
    const float s = fxsupport::number(model, 0) / 100.0f;

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    {
        // Immediate-mode quads in clip space: keep the fixed-function matrices out of the way.
        const fxsupport::IdentityMatrices identity;
        // Each pass replaces its cleared target.
        glDisable(GL_BLEND);
        m_blurProgram->bind();
        m_blurProgram->setUniformValue("source", 0);
        // Tap offsets are counted in source pixels in every pass, also when a scratch buffer is
        // being read.
        m_blurProgram->setUniformValue("iResolution", QVector2D(float(source->width()), float(source->height())));
        for (int i = 0; i < 8; ++i) {
            const int n = 7 - i;
            GLFramebufferObject* passTarget = (i % 2 == 0) ? a : b;
            // Pass 0 reads source and writes a, pass 1 reads a and writes b, pass 2 reads b and
            // writes a. A pass must not sample the buffer it draws into, as OpenGL leaves that
            // result undefined.
            GLFramebufferObject* passSource = (i == 0) ? source : ((i % 2 == 0) ? b : a);
            passTarget->bind();
            glViewport(0, 0, passTarget->width(), passTarget->height());
            fxsupport::bindLinearTexture(*this, 0, passSource->texture());
            m_blurProgram->setUniformValue("flip", false);
            // With s = 1 the first pass has step 7, which puts its taps about 9.7 and 22.6 pixels
            // to either side of the centre.
            const float step = float(n) * s;
            m_blurProgram->setUniformValue("direction",
                                           (i % 2 == 0) ? QVector2D(step, 0.0f) : QVector2D(0.0f, step));
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            fxsupport::drawClipQuad();
            passTarget->release();
        }
        m_blurProgram->release();
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // The source region, then the blurred region over it, at the same place on the target (which
    // stays bound afterwards, as the caller had it).
    target->bind();
    glViewport(0, 0, target->width(), target->height());
    // Both edges of a QRect are inclusive, hence the + 1: left 10 and right 19 make a width of 10.
    const QRectF r(rect.left(), rect.top(), rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1);
    const QMatrix4x4 m = fxsupport::pixelMatrix(target->width(), target->height());
    program()->bind();
    renderEffect(source, nullptr, r, r, m);
    renderEffect(a, nullptr, r, r, m);
    program()->release();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return true;
}

TQ_EFFECT_CLASS(FastGaussianBlur)
