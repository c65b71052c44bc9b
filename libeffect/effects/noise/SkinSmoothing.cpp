/*
 * Smooths skin in three passes: a bilateral copy of the source goes into scratch buffer 0, an edge
 * picture into scratch buffer 1, and a final full quad mixes both with the source into the target.
 * The class owns the two filters and the mixing program, and initialize must have built all three
 * before render will run. Render splits its four parameters by position among the passes. It
 * returns early only before touching GL state, and afterwards restores the viewport it found.
 */
#include "libeffect/effects/noise/SkinSmoothing.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/effects/noise/Denoisers.h"
#include "libeffect/effects/support/ClipQuadPass.h"
#include "libeffect/effects/support/FittedModel.h"

namespace {

// A pixel counts as skin only if it is off an edge, red exceeds blue and the channels are spread
// enough: grey (0.5, 0.5, 0.5) fails, (0.8, 0.6, 0.5) passes. Skin keeps the share 1 -
// smoothDegree of its difference from the bilateral copy, so 0.5 lands halfway. The log curve then
// applies to every pixel, skin or not; it fixes 0 and 1 and lifts 0.5 to about 0.52.
const char* const kSkinFragment =
    "uniform sampler2D inputImageTexture;\n"
    "uniform sampler2D inputImageTexture2;\n"
    "uniform sampler2D inputImageTexture3;\n"
    "uniform float smoothDegree;\n"
    "void main()\n"
    "{\n"
    "    vec2 uv = gl_TexCoord[0].xy;\n"
    "    vec4 bilateral = texture2D(inputImageTexture, uv);\n"
    "    vec4 edges = texture2D(inputImageTexture2, uv);\n"
    "    vec4 s = texture2D(inputImageTexture3, uv);\n"
    "    vec4 c = s;\n"
    "    float hi = max(s.r, max(s.g, s.b));\n"
    "    float lo = min(s.r, min(s.g, s.b));\n"
    "    if (edges.r < 0.2 && s.r > 0.3725 && s.g > 0.1568 && s.b > 0.0784 && s.r > s.b\n"
    "        && hi - lo > 0.0588 && abs(s.r - s.g) > 0.0588)\n"
    "        c = (1.0 - smoothDegree) * (s - bilateral) + bilateral;\n"
    "    c.rgb = log(1.0 + 0.2 * c.rgb) / log(1.2);\n"
    "    gl_FragColor = c;\n"
    "}\n";

} // namespace

SkinSmoothing::SkinSmoothing(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

SkinSmoothing::~SkinSmoothing()
{
    delete m_program;
}

bool SkinSmoothing::initialize()
{
    // Resolving the GL functions and building the program both need a current context.
    if (!QGLContext::currentContext())
        return false;
    initializeGLFunctions(QGLContext::currentContext());
    if (!fxsupport::buildFragmentProgram(m_program, kSkinFragment, "SkinSmoothing: program"))
        return false;
    m_bilateral = std::make_unique<Bilateral>(library(), QString(), QStringLiteral("Bilateral"));
    m_edges = std::make_unique<CannyEdgeDetection>(library(), QString(), QStringLiteral("CannyEdgeDetection"));
    if (!m_bilateral->initialize() || !m_edges->initialize())
        return false;
    // Set only once the program and both filters are ready, since render uses all three without
    // checking them again.
    initialized = true;
    appendValue(EffectValue("smoothDegree", "smoothDegree", 0.0, 100.0, 5.0));
    appendValue(EffectValue("SIGMA", "SIGMA", 1.0, 200.0, 100.0));
    appendValue(EffectValue("weakThreshold", "weakThreshold", 0.0, 1000.0, 150.0));
    appendValue(EffectValue("strongThreshold", "strongThreshold", 0.0, 1000.0, 75.0));
    return true;
}

bool SkinSmoothing::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject*,
                           const QRect&, const QMatrix4x4& matrix, const EffectModel& given, float time,
                           float progress)
{
    if (!initialized || !target || !source || !library())
        return false;
    const EffectModel model = fxsupport::fittedModel(given, *this);
    // Neither source nor target may be one of the first two scratch buffers: both are cleared and
    // redrawn here, then sampled while the target is being written.
    const QList<GLFramebufferObject*>& scratch = library()->tempFbos();
    if (scratch.size() < 2)
        return false;
    GLFramebufferObject* smoothed = scratch[0];
    GLFramebufferObject* edges = scratch[1];
    const QRect whole(0, 0, smoothed->width(), smoothed->height());
    const QList<EffectValue>& v = model.values();

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    EffectModel bilateralModel{QString(), QString()};
    // The filter reads its own model by position, so SIGMA, value 1 here, is handed over as its
    // sole value 0.
    bilateralModel.setValues({v[1]});
    smoothed->bind();
    glViewport(0, 0, smoothed->width(), smoothed->height());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    m_bilateral->render(smoothed, source, nullptr, whole, matrix, bilateralModel, time, progress);
    smoothed->release();

    EffectModel edgeModel{QString(), QString()};
    edgeModel.setValues({v[2], v[3]});
    edges->bind();
    glViewport(0, 0, edges->width(), edges->height());
    glClear(GL_COLOR_BUFFER_BIT);
    m_edges->render(edges, source, nullptr, whole, matrix, edgeModel, time, progress);
    edges->release();

    {
        const fxsupport::IdentityMatrices identity;
        target->bind();
        glViewport(0, 0, target->width(), target->height());
        // With blending off the mixed colour replaces the target's pixels instead of being laid
        // over them.
        glDisable(GL_BLEND);
        m_program->bind();
        // The default of 5 becomes 0.5, an even mix.
        m_program->setUniformValue("smoothDegree", fxsupport::number(model, 0) / 10.0f);
        const GLuint textures[3] = {smoothed->texture(), edges->texture(), source->texture()};
        const char* const samplers[3] = {"inputImageTexture", "inputImageTexture2", "inputImageTexture3"};
        // The two arrays must stay in step, as the index ties each sampler to its texture: 0
        // smoothed, 1 edges, 2 source.
        for (int unit = 0; unit < 3; ++unit) {
            m_program->setUniformValue(samplers[unit], unit);
            fxsupport::bindLinearTexture(*this, unit, textures[unit]);
        }
        glActiveTexture(GL_TEXTURE0);
        fxsupport::drawClipQuad();
        m_program->release();
        // Counting down leaves texture unit 0 active at the end.
        for (int unit = 2; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
    // Blending is left on with premultiplied-alpha factors, whatever the caller had set before.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    target->release();
    QGLFramebufferObject::bindDefault();
    return true;
}

TQ_EFFECT_CLASS(SkinSmoothing)
