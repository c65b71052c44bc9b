/*
 * Rescales one frame-buffer into another with a fragment program built once by initialize(), which
 * must succeed before resample() draws anything. Each output pixel is a normalised sum of 16
 * source samples, spaced by the target's size rather than the source's. Both calls need a current
 * GL context.
 */
#include "libeffect/convert/Resample.h"

#include "libeffect/convert/ColorSpace.h"

#include <QDebug>

namespace {

// At a pixel centre of a full quad, a and b are 0.5, so the tap weights along one axis are 0.25,
// 0.75, 0.75 and 0.25. Dividing by the summed weights keeps the brightness of a flat area
// unchanged.
const char* const kResample =
    "uniform sampler2D texsrc;\n"
    "uniform float fWidth;\n"
    "uniform float fHeight;\n"
    "float tent(float x)\n"
    "{\n"
    "    float h = x * 0.5;\n"
    "    return h < 0.0 ? 1.0 + h : 1.0 - h;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec2 c = gl_TexCoord[0].st;\n"
    "    float dx = 1.0 / fWidth;\n"
    "    float dy = 1.0 / fHeight;\n"
    "    float a = fract(c.s * fWidth);\n"
    "    float b = fract(c.t * fHeight);\n"
    "    vec4 sum = vec4(0.0);\n"
    "    float weights = 0.0;\n"
    "    for (int m = -1; m <= 2; ++m) {\n"
    "        for (int n = -1; n <= 2; ++n) {\n"
    "            float w = tent(float(m) - a) * tent(b - float(n));\n"
    "            sum += texture2D(texsrc, c + vec2(float(m) * dx, float(n) * dy)) * w;\n"
    "            weights += w;\n"
    "        }\n"
    "    }\n"
    "    gl_FragColor = vec4(sum.rgb / weights, 1.0);\n"
    "}\n";

} // namespace

const char* Resample::fragmentSource()
{
    return kResample;
}

Resample::Resample() = default;

Resample::~Resample()
{
    delete m_program;
}

bool Resample::initialize()
{
    initializeGLFunctions(QGLContext::currentContext());
    if (!m_program)
        m_program = new GLShaderProgram(static_cast<QObject*>(nullptr));
    // A repeated call keeps the linked program; a failed one leaves it unlinked, which resample()
    // refuses.
    if (m_program->isLinked())
        return true;
    if (!m_program->addShaderFromSourceCode(QGLShader::Fragment, kResample) || !m_program->link()) {
        qCritical("Resample: program failed: %s", qPrintable(m_program->log()));
        return false;
    }
    return true;
}

bool Resample::resample(GLFramebufferObject* target, GLFramebufferObject* source, bool flip)
{
    if (!m_program || !m_program->isLinked() || !target || !source) {
        qWarning("Resample::resample: not initialised or no frame-buffer");
        return false;
    }
    target->bind();
    glViewport(0, 0, target->width(), target->height());
    m_program->bind();
    glActiveTexture(GL_TEXTURE0);
    m_program->setUniformValue("texsrc", 0);
    glBindTexture(GL_TEXTURE_2D, source->texture());
    // Three steps per target pixel: for a target 100 wide the samples lie 1/300 of the source
    // apart, and the four taps span 3/300, one output pixel.
    m_program->setUniformValue("fWidth", GLfloat(3 * target->width()));
    m_program->setUniformValue("fHeight", GLfloat(3 * target->height()));
    drawConversionQuad(flip);
    m_program->release();
    target->release();
    glBindTexture(GL_TEXTURE_2D, 0);
    glViewport(0, 0, source->width(), source->height());
    return true;
}
