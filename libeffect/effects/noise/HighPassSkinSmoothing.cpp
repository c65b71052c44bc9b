/*
 * Smooths skin by chaining shader passes through the library's scratch frame-buffers. initialize
 * must succeed under a current GL context before render will draw; render then sends its own steps
 * through pass() and leaves the blur to the library. Buffers are reused, so the order of the steps
 * matters: buffers 0 and 2 are overwritten several times, while the mask written to buffer 1 in
 * step 5 must stay untouched until the composite reads it. The tone-curve texture is created
 * during the first render that reaches it and kept until destruction.
 */
#include "libeffect/effects/noise/HighPassSkinSmoothing.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/effects/support/ClipQuadPass.h"
#include "libeffect/effects/support/FittedModel.h"

namespace {

// Every pass draws a full clip-space quad with fixed-function texture coordinates.
const char* const kHardLightFragment =
    "uniform sampler2D inputImageTexture;\n"
    "float harden(float x)\n"
    "{\n"
    "    return x < 0.5 ? 2.0 * x * x : 1.0 - 2.0 * (1.0 - x) * (1.0 - x);\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec4 p = texture2D(inputImageTexture, gl_TexCoord[0].xy);\n"
    "    float x = harden(harden(harden(p.b)));\n"
    "    x = (x - 75.0 / 255.0) * 255.0 / (164.0 - 75.0);\n"
    "    gl_FragColor = vec4(x, x, x, p.a);\n"
    "}\n";

const char* const kGreenBlueOverlayFragment =
    "uniform sampler2D inputImageTexture;\n"
    "void main()\n"
    "{\n"
    "    vec4 c = texture2D(inputImageTexture, gl_TexCoord[0].xy);\n"
    "    float g = 2.0 * c.b * c.g;\n"
    "    gl_FragColor = vec4(g, g, g, c.a);\n"
    "}\n";

// A mask of 1 keeps the source and 0 takes the brightened copy. The rescaling then moves 0.03 down
// to 0 and leaves 1 at 1, which deepens the shadows; alpha comes from the source.
const char* const kCompositeFragment =
    "uniform sampler2D inputImageTexture;\n"
    "uniform sampler2D inputImageTexture2;\n"
    "uniform sampler2D inputImageTexture3;\n"
    "void main()\n"
    "{\n"
    "    vec2 uv = gl_TexCoord[0].xy;\n"
    "    vec4 s = texture2D(inputImageTexture, uv);\n"
    "    vec4 x = texture2D(inputImageTexture2, uv);\n"
    "    vec4 m = texture2D(inputImageTexture3, uv);\n"
    "    vec3 c = mix(s.rgb, x.rgb, 1.0 - m.b);\n"
    "    c = clamp((c - 0.03) / 0.97, 0.0, 1.0);\n"
    "    gl_FragColor = vec4(c, s.a);\n"
    "}\n";

// The offset of 0.5 keeps negative differences representable in 0..1. A flat area gives 0.5, which
// the hardening leaves at 0.5 and its final stretch maps to about 0.59, so the composite takes
// some 41 percent of the brightened copy there.
const char* const kHighPassFragment =
    "uniform sampler2D inputImageTexture;\n"
    "uniform sampler2D inputImageTexture2;\n"
    "void main()\n"
    "{\n"
    "    vec2 uv = gl_TexCoord[0].xy;\n"
    "    vec4 o = texture2D(inputImageTexture, uv);\n"
    "    vec4 b = texture2D(inputImageTexture2, uv);\n"
    "    gl_FragColor = vec4(o.rgb - b.rgb + 0.5, o.a);\n"
    "}\n";

const char* const kToneCurveFragment =
    "uniform sampler2D inputImageTexture;\n"
    "uniform sampler2D toneCurveTexture;\n"
    "void main()\n"
    "{\n"
    "    vec4 c = texture2D(inputImageTexture, gl_TexCoord[0].xy);\n"
    "    float r = texture2D(toneCurveTexture, vec2(c.r, 0.0)).r;\n"
    "    float g = texture2D(toneCurveTexture, vec2(c.g, 0.0)).g;\n"
    "    float b = texture2D(toneCurveTexture, vec2(c.b, 0.0)).b;\n"
    "    gl_FragColor = vec4(r, g, b, c.a);\n"
    "}\n";

const char* const kExposureFragment =
    "uniform sampler2D inputImageTexture;\n"
    "uniform float exposure;\n"
    "void main()\n"
    "{\n"
    "    vec4 c = texture2D(inputImageTexture, gl_TexCoord[0].xy);\n"
    "    gl_FragColor = vec4(c.rgb * pow(2.0, exposure) * c.a, c.a);\n"
    "}\n";

const char* const kMixtureFragment =
    "uniform sampler2D inputImageTexture;\n"
    "uniform sampler2D inputImageTexture2;\n"
    "uniform float mixturePercent;\n"
    "void main()\n"
    "{\n"
    "    vec2 uv = gl_TexCoord[0].xy;\n"
    "    gl_FragColor = mix(texture2D(inputImageTexture, uv), texture2D(inputImageTexture2, uv), mixturePercent);\n"
    "}\n";

// Takes the member pointer by reference so that the helper can set it.
bool build(GLShaderProgram*& program, const char* fragment)
{
    return fxsupport::buildFragmentProgram(program, fragment, "HighPassSkinSmoothing: program");
}

} // namespace

HighPassSkinSmoothing::HighPassSkinSmoothing(LibEffect* library, const QString& category, const QString& name)
    : BaseEffect(library, category, name)
{
}

HighPassSkinSmoothing::~HighPassSkinSmoothing()
{
    // Deleting a texture needs a current context. The programs may still be null if initialize
    // failed or did not run, which delete accepts.
    if (m_toneCurveTexture && QGLContext::currentContext())
        glDeleteTextures(1, &m_toneCurveTexture);
    delete m_hardLight;
    delete m_greenBlueOverlay;
    delete m_composite;
    delete m_highPass;
    delete m_toneCurve;
    delete m_exposure;
    delete m_mixture;
}

bool HighPassSkinSmoothing::initialize()
{
    if (!QGLContext::currentContext())
        return false;
    // Resolves the GL entry points for this context, so it must come before the other GL function
    // calls of this class. The first program that fails to build ends the chain and leaves
    // initialized unset; the destructor frees those already built.
    initializeGLFunctions(QGLContext::currentContext());
    if (!build(m_hardLight, kHardLightFragment) || !build(m_greenBlueOverlay, kGreenBlueOverlayFragment) ||
        !build(m_composite, kCompositeFragment) || !build(m_highPass, kHighPassFragment) ||
        !build(m_toneCurve, kToneCurveFragment) || !build(m_exposure, kExposureFragment) ||
        !build(m_mixture, kMixtureFragment))
        return false;
    initialized = true;
    appendValue(EffectValue("smooth", "smooth", 0.0, 100.0, 100.0));
    return true;
}

void HighPassSkinSmoothing::createToneCurve()
{
    m_toneCurveBytes.resize(1024);
    for (int i = 0; i < 256; ++i) {
        // Two capped steps of 10 lift each level by 20: 100 becomes 120, and levels from 235 up
        // become 255. Red, green and blue are equal, so the BGRA byte order does not alter the
        // curve.
        const int j = qMin(i + 10, 255);
        const char v = char(qMin(j + 10, 255));
        m_toneCurveBytes[i * 4 + 0] = v;
        m_toneCurveBytes[i * 4 + 1] = v;
        m_toneCurveBytes[i * 4 + 2] = v;
        m_toneCurveBytes[i * 4 + 3] = char(255);
    }
    // Unit 3 lies beyond the units 0 to 2 that the passes use, so the upload leaves their bindings
    // alone.
    glActiveTexture(GL_TEXTURE3);
    glGenTextures(1, &m_toneCurveTexture);
    glBindTexture(GL_TEXTURE_2D, m_toneCurveTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, m_toneCurveBytes.constData());
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

// Draws one full-quad step. Inputs take texture units in list order, starting at 0. The target's
// own texture must not be among them, since reading a texture while rendering into it is undefined
// in OpenGL.
void HighPassSkinSmoothing::pass(GLShaderProgram* program, GLFramebufferObject* target,
                                 std::initializer_list<Input> inputs)
{
    target->bind();
    glViewport(0, 0, target->width(), target->height());
    // Each pass replaces its target: no blending with what an earlier user left there.
    glDisable(GL_BLEND);
    program->bind();
    int unit = 0;
    for (const Input& in : inputs) {
        program->setUniformValue(in.sampler, unit);
        fxsupport::bindLinearTexture(*this, unit, in.texture);
        ++unit;
    }
    glActiveTexture(GL_TEXTURE0);
    fxsupport::drawClipQuad();
    program->release();
    target->release();
}

bool HighPassSkinSmoothing::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject*,
                                   const QRect&, const QMatrix4x4& matrix, const EffectModel& given, float, float)
{
    if (!initialized || !target || !source || !library())
        return false;
    const EffectModel model = fxsupport::fittedModel(given, *this);
    const QList<GLFramebufferObject*>& scratch = library()->tempFbos();
    if (scratch.size() < 4)
        return false;
    GLFramebufferObject* f0 = scratch[0];
    GLFramebufferObject* f1 = scratch[1];
    GLFramebufferObject* f2 = scratch[2];

    // Saved because pass() sets the viewport to the size of its target.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    {
        const fxsupport::IdentityMatrices identity;

        // 1. Exposure: source -> E (0).
        m_exposure->bind();
        // Uniform values belong to the program object, so this one still holds when pass() binds
        // the program again. A "smooth" of 100 gives -1 and halves the colours; 0 gives -2 and
        // quarters them.
        m_exposure->setUniformValue("exposure", fxsupport::number(model, 0) / 100.0f - 2.0f);
        pass(m_exposure, f0, {{"inputImageTexture", source->texture()}});
        // 2. Green-blue overlay: E -> O (1).
        pass(m_greenBlueOverlay, f1, {{"inputImageTexture", f0->texture()}});
        // 3. Blur: O -> B (0); the blur works in scratch 2 and 3.
        EffectModel blurModel{QString(), QString()};
        // The radius is fixed; "smooth" acts through the exposure alone.
        blurModel.setValues({EffectValue("Radius", "Radius", 0.0, 1000.0, 50.0)});
        f0->bind();
        glViewport(0, 0, f0->width(), f0->height());
        // Buffer 0 still holds the exposure result, which has served its purpose, so the blur
        // starts from transparent black.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        library()->fastGaussianBlur(f0, f1, nullptr, QRect(0, 0, f0->width(), f0->height()), matrix, blurModel);
        f0->release();
        // 4. High pass: (O, B) -> P (2).
        pass(m_highPass, f2, {{"inputImageTexture", f1->texture()}, {"inputImageTexture2", f0->texture()}});
        // 5. Mask: P -> M (1).
        pass(m_hardLight, f1, {{"inputImageTexture", f2->texture()}});
        // 6. The tone curve, once.
        if (!m_toneCurveTexture)
            createToneCurve();
        // 7. Tone curve: source -> C (0).
        pass(m_toneCurve, f0, {{"inputImageTexture", source->texture()}, {"toneCurveTexture", m_toneCurveTexture}});
        // 8. Mixture: (source, C) -> X (2).
        m_mixture->bind();
        // 0.3 of the source plus 0.7 of the curved copy: a level of 100 becomes 0.3 * 100 + 0.7 *
        // 120 = 114.
        m_mixture->setUniformValue("mixturePercent", GLfloat(0.7f));
        pass(m_mixture, f2, {{"inputImageTexture", source->texture()}, {"inputImageTexture2", f0->texture()}});
        // 9. Composite: (source, X, M) -> target.
        pass(m_composite, target,
             {{"inputImageTexture", source->texture()}, {"inputImageTexture2", f2->texture()},
              {"inputImageTexture3", f1->texture()}});

        // Counts down so that unit 0 is the active one afterwards.
        for (int unit = 2; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
    // pass() turned blending off. It is left on here with the premultiplied-alpha function,
    // whatever the caller had set before.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    QGLFramebufferObject::bindDefault();
    return true;
}

TQ_EFFECT_CLASS(HighPassSkinSmoothing)
