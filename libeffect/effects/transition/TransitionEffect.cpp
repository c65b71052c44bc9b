#include "libeffect/effects/transition/TransitionEffect.h"

#include <QDebug>
#include <QGLContext>
#include <QVector>

namespace {

// Each sampler in a declaration of its own, "from" first: the shader wrapper gives the
// samplers texture units in the order it finds their declarations.
const char* const kCommon =
    "uniform sampler2D from;\n"
    "uniform sampler2D to;\n"
    "uniform float progress;\n"
    "uniform vec2 resolution;\n"
    "uniform lowp float qt_Opacity;\n"
    "varying highp vec2 qt_TexCoord0;\n"
    "\n"
    "const vec4 transparent = vec4(0.0);\n"
    "const vec4 black = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "\n"
    // Smoothstep written out: with the first edge above the second it falls from 1 to 0 as x
    // rises. Equal edges give a rising step at the edge.
    "float S(float a, float b, float x)\n"
    "{\n"
    "    if (a == b) return x < a ? 0.0 : 1.0;\n"
    "    float t = clamp((x - a) / (b - a), 0.0, 1.0);\n"
    "    return t * t * (3.0 - 2.0 * t);\n"
    "}\n"
    // For calls whose first edge lies above the second by design: equal edges give the
    // falling step, the limit of the narrowing falling curve.
    "float SFall(float a, float b, float x)\n"
    "{\n"
    "    if (a == b) return x < a ? 1.0 : 0.0;\n"
    "    return S(a, b, x);\n"
    "}\n"
    "float hash(vec2 v)\n"
    "{\n"
    "    return fract(sin(v.x * 12.9898 + v.y * 78.233) * 43758.5453);\n"
    "}\n"
    "bool inBounds(vec2 q)\n"
    "{\n"
    "    return q.x > 0.0 && q.x < 1.0 && q.y > 0.0 && q.y < 1.0;\n"
    "}\n"
    "vec2 project(vec2 q)\n"
    "{\n"
    "    return vec2(q.x, -1.2 * q.y - 0.02);\n"
    "}\n"
    "vec2 framePosition()\n"
    "{\n"
    "    return gl_FragCoord.xy / resolution;\n"
    "}\n"
    "\n";

} // namespace

TransitionEffect::TransitionEffect(LibEffect* library, const QString& categoryName, const QString& effectName)
    : BaseShader()
    , BaseEffect(library, categoryName, effectName)
{
}

TransitionEffect::~TransitionEffect()
{
}

QString TransitionEffect::shaderText(const char* body)
{
    return QString::fromLatin1(kCommon) + QString::fromLatin1(body);
}

EffectValue TransitionEffect::number(const char* name, double minimum, double maximum, double value)
{
    return EffectValue(QString::fromLatin1(name), QString::fromLatin1(name), minimum, maximum, value);
}

EffectValue TransitionEffect::toggle(const char* name, bool checked)
{
    return EffectValue(QString::fromLatin1(name), QString::fromLatin1(name), checked);
}

float TransitionEffect::scaled(const QList<EffectValue>& values, int index, double divisor)
{
    return float(values.at(index).value / divisor);
}

TransitionEffect::Frame TransitionEffect::frameValues(const QSize& sourceSize, const QRect& rect)
{
    const double W = sourceSize.width();
    const double H = sourceSize.height();
    const int x1 = rect.left();
    const int y1 = rect.top();
    const int x2 = rect.right();
    const int y2 = rect.bottom();
    const double w = x2 - x1 + 1;
    const double h = y2 - y1 + 1;
    Frame f;
    f.aspect = QVector2D(float(W / w), float(H / h));
    f.frameSize = QSizeF(W, H);
    f.relativeSize = QSizeF(w / W, h / H);
    // Integer halves truncate toward zero.
    f.center = QPointF(double((x1 + x2) / 2) / W, (H - double((y1 + y2) / 2)) / H);
    return f;
}

bool TransitionEffect::initialize()
{
    if (!QGLContext::currentContext()) {
        qWarning("%s: no OpenGL context, the transition stays without a shader", qPrintable(effectName()));
        return false;
    }
    const bool linked = setFragmentShader(fragmentText());
    if (!program())
        return false;
    // The parameter list is the stored vocabulary of scenes and projects: it is there even
    // when the driver refused the shader (which the wrapper has logged), so models made from
    // this effect keep their shape.
    for (const EffectValue& value : parameters())
        appendValue(value);
    initialized = linked;
    return linked;
}

GLFramebufferObject* TransitionEffect::transparentPicture()
{
    QList<GLFramebufferObject*>* kept = m_transparent.list(0);
    if (!kept)
        return nullptr;
    if (!kept->isEmpty())
        return kept->first();
    // Made while a caller's target may be bound: keep its binding and clear colour.
    GLint boundFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    GLfloat clearColor[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    auto* transparent = new GLFramebufferObject(2, 2, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    kept->append(transparent);
    glBindFramebuffer(GL_FRAMEBUFFER, transparent->handle());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(boundFramebuffer));
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    return transparent;
}

bool TransitionEffect::render(GLFramebufferObject* target, GLFramebufferObject* source,
                              GLFramebufferObject* source2, const QRect& rect, const QMatrix4x4& matrix,
                              const EffectModel& model, float time, float progress)
{
    Q_UNUSED(target);
    Q_UNUSED(time);
    if (!source || rect.width() <= 0 || rect.height() <= 0)
        return false;
    if (!initialized || !isLinked() || !program())
        return false;

    // A stored model of another shape (an older or truncated scene) is fitted to this
    // transition's parameters before it is read by position.
    const EffectModel fitted = model.matchesDefinition(*this) ? model : model.reconciledWith(*this);
    const Frame frame = frameValues(source->size(), rect);

    GLFramebufferObject* incoming = source2 ? source2 : transparentPicture();
    if (!incoming)
        return false;
    GLShaderProgram* p = program();
    p->bind();
    p->setUniformValue("progress", progress);
    p->setUniformValue("qt_Opacity", 1.0f);
    setUniforms(p, fitted.values(), frame);
    const QRectF area = drawRect(rect);
    renderEffect(QVector<GLFramebufferObject*>{source, incoming}, area, area, matrix);
    p->release();
    return true;
}
