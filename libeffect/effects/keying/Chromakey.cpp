/*
 * Keys out a green or blue backdrop in up to four passes. render() turns the model into a key and
 * settings, setKeyColor() stores them in members and derives the key's geometry, and the mask pass
 * writes opacity as grey into the first scratch buffer. Optional shrink and blur passes, borrowed
 * from other effects in the library, refine that mask before the composite pass combines it with
 * the source in the target. One shader program serves both the mask and composite passes, switched
 * by a uniform. initialize() must have succeeded with a current GL context before render() does
 * anything.
 */
#include "libeffect/effects/keying/Chromakey.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/effects/stylize/Erode.h"

#include <QtMath>
#include <cmath>

namespace {

// Positions pass through without a matrix, so the quad must be given in clip space, from -1 to 1.
// The built-in attributes match the immediate-mode calls in drawFullFrame.
const char* const kKeyVertex = R"(#version 120
varying highp vec2 qt_TexCoord0;
void main()
{
    qt_TexCoord0 = gl_MultiTexCoord0.xy;
    gl_Position = gl_Vertex;
}
)";

// Channels on the 0 to 255 scale, as the key constants are.
const char* const kKeyFragment = R"(#version 120
uniform lowp sampler2D texture;
uniform lowp sampler2D maskTexture;
uniform highp mat3 matRGBtoYXZ;
uniform int chromakeyType;
uniform highp float bright;
uniform highp float keyAngle_Tan;
uniform highp float keyColor_Len;
uniform highp float spillSuppression;
uniform int spillPlus;
uniform highp float noiseLevel;
uniform int chromakeyMask;
uniform int maskComposite;
varying highp vec2 qt_TexCoord0;

float keyAlpha(vec3 rgb)
{
    vec3 yxz = matRGBtoYXZ * rgb;
    float x = yxz.y / 100000.0;
    float z = yxz.z / 100000.0;
    if (chromakeyType == 0)
        x -= bright * 100.0;
    else
        z -= bright * 100.0;
    if (x <= 0.0 || abs(z * 100000.0 / x) >= keyAngle_Tan)
        return 1.0;
    float x2 = abs(z) * 100000.0 / keyAngle_Tan;
    float len = max(keyColor_Len, 1.0);
    float kfg = min(x - x2, len);
    float kbg = kfg * 100000.0 / len;
    return clamp((100000.0 - kbg) * 255.0 / 100000.0, 0.0, 255.0) / 255.0;
}

void main()
{
    vec4 src = texture2D(texture, qt_TexCoord0);
    if (maskComposite == 0) {
        float a = keyAlpha(src.rgb * 255.0) * src.a;
        gl_FragColor = vec4(a, a, a, 1.0);
        return;
    }
    float a = texture2D(maskTexture, qt_TexCoord0).r * 255.0;
    vec3 c = src.rgb * 255.0;
    if (a < noiseLevel)
        a = clamp(a - (noiseLevel - a), 0.0, 255.0);
    // "Erase Spill" 0 removes nothing (a zero divisor would leave 0/0 where both other
    // channels are 0).
    if (spillSuppression > 0.0) {
        float divisor = spillSuppression / 50.0;
        float before;
        float after;
        if (chromakeyType == 0) {
            before = c.g;
            float t = clamp(c.g - (c.r + c.b) / divisor, 0.0, 255.0);
            c.g = clamp(c.g - t, 0.0, 255.0);
            after = c.g;
        } else {
            before = c.b;
            float t = clamp(c.b - (c.r + c.g) / divisor, 0.0, 255.0);
            c.b = clamp(c.b - t, 0.0, 255.0);
            after = c.b;
        }
        if (spillPlus == 1) {
            float n = before - after;
            a = clamp(a - (n - a), 0.0, 255.0);
        }
    }
    c = clamp(c * a / 255.0, 0.0, 255.0);
    if (chromakeyMask == 1)
        gl_FragColor = vec4(a, a, a, 255.0) / 255.0;
    else
        gl_FragColor = vec4(c, a) / 255.0;
}
)";

// Maps pixels with a top-left origin to clip space. The translation applies to a point first, then
// the scale: in a 200 by 100 buffer (0, 0) moves to (-100, -50) and becomes (-1, 1), and (200,
// 100) becomes (1, -1). Both sizes must be non-zero.
QMatrix4x4 framebufferMatrix(int width, int height)
{
    QMatrix4x4 m;
    m.scale(2.0f / float(width), -2.0f / float(height), 1.0f);
    m.translate(-float(width) / 2.0f, -float(height) / 2.0f);
    return m;
}

} // namespace

Chromakey::Chromakey(LibEffect* library, const QString& category, const QString& name)
    : BaseShader(), BaseEffect(library, category, name)
{
}

Chromakey::~Chromakey()
{
    delete keyProgram;
}

bool Chromakey::initialize()
{
    if (!QGLContext::currentContext())
        return false;
    // A repeated call replaces the earlier program instead of leaking it.
    delete keyProgram;
    // The cast selects the constructor that takes a QObject parent. As that parent is null, this
    // class owns the program and deletes it in the destructor.
    keyProgram = new GLShaderProgram(static_cast<QObject*>(nullptr));
    const bool built = keyProgram->addShaderFromSourceCode(QGLShader::Vertex, QString::fromLatin1(kKeyVertex))
        && keyProgram->addShaderFromSourceCode(QGLShader::Fragment, QString::fromLatin1(kKeyFragment))
        && keyProgram->link();
    if (!built) {
        qCritical("Chromakey: the keyer program did not build: %s", qPrintable(keyProgram->log()));
        return false;
    }
    // The wrapper holds the same fragment text; that program is never drawn with.
    if (!setFragmentShader(QString::fromLatin1(kKeyFragment)) || !program())
        return false;
    initialized = true;
    // The order of the values from here on is a contract: keyFor reads positions 0 and 1, and
    // render reads 2 to 6.
    const QString type = QStringLiteral("Color Type");
    appendValue(EffectValue(type, type, QStringList{QStringLiteral("Green Screen"), QStringLiteral("Blue Screen")},
                            QStringLiteral("Green Screen")));
    auto number = [this](const char* name, double minimum, double maximum, double value) {
        appendValue(EffectValue(QString::fromLatin1(name), QString::fromLatin1(name), minimum, maximum, value));
    };
    number("Color Range", 0, 89, 75);
    // render() inverts this value, so the default of 64 means no offset in the shader.
    number("Sensitivity", 0, 64, 64);
    number("Erase Spill", 0, 100, 100);
    number("Mask Blur", 0, 64, 0);
    number("Shrink", 0, 500, 0);
    appendValue(EffectValue(QStringLiteral("Show Mask"), QStringLiteral("Show Mask"), false));
    return true;
}

Chromakey::Key Chromakey::keyFor(const EffectModel& model)
{
    const QList<EffectValue>& v = model.values();
    Key key;
    // Any text other than "Green Screen" selects the blue key.
    key.type = v.at(0).text == QLatin1String("Green Screen") ? 0 : 1;
    // A stored range above 89 would be a white key without a chroma direction.
    const int range = qBound(0, int(v.at(1).value), 89);
    // A wider range gives a paler key: 0 keeps pure green (0, 255, 0), and 75 gives 212 and so
    // (212, 255, 212). The largest range, 89, gives 252, which still fits an unsigned char and
    // stays below the 255 of the key channel, so the key never turns grey.
    const int c = int(float(range) * 2.8333333f);
    key.red = static_cast<unsigned char>(c);
    key.green = static_cast<unsigned char>(key.type == 0 ? 255 : c);
    key.blue = static_cast<unsigned char>(key.type == 0 ? c : 255);
    key.angle = static_cast<unsigned char>(range);
    return key;
}

void Chromakey::setKeyColor(int type, unsigned char red, unsigned char green, unsigned char blue, unsigned char angle,
                            int brightValue, int spill, int plus, int noise, int erode, int blur, int mask)
{
    chromakeyType = type;
    bright = brightValue;
    spillSuppression = spill;
    spillPlus = plus;
    noiseLevel = noise;
    chromakeyErode = erode;
    maskBlur = blur;
    chromakeyMask = mask;
    // The derived values depend on the colour and angle alone, so the other settings are stored
    // before this early return. keyDerived is needed because the members' initial key could equal
    // the first one requested, which would leave the matrix and lengths underived.
    if (keyDerived && red == keyRed && green == keyGreen && blue == keyBlue && angle == keyAngle)
        return;
    keyDerived = true;
    keyRed = red;
    keyGreen = green;
    keyBlue = blue;
    keyAngle = angle;

    // The cap keeps the tangent finite: at 89 degrees it is about 57.3. At 0 the tangent is 0 and
    // the shader's angle test treats every pixel as outside the key, which also avoids its
    // division by the tangent.
    const int limitedAngle = qMin(int(angle), 89);
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    // cb and cr are the key's chroma on a scale where channels run from 0 to 1; together they give
    // a direction and a length in the chroma plane.
    const double cb = qBound(-0.5, -0.169 * r - 0.331 * g + 0.5 * b, 0.5);
    const double cr = qBound(-0.5, 0.5 * r - 0.419 * g - 0.081 * b, 0.5);
    const double len = std::sqrt(cb * cb + cr * cr);
    // The factor 25500 matches the shader, where chroma comes from 0 to 255 channels and is scaled
    // by 100. Pure green has a length of about 0.534, stored as 13616; the paler key of range 75
    // gives 2296.
    keyColor_Len = qint64(len * 25500.0);
    // Despite its name this holds degrees times pi; the division by 180 follows in the tangent.
    // For 75 degrees the stored tangent is about 373205, that is 3.73 times 100000.
    const float radians = float(limitedAngle) * 3.1415927f;
    keyAngle_Tan = qint64(std::tan(double(radians) / 180.0) * 100000.0);
    // A grey key has no chroma direction: every pixel then stays opaque.
    const qint64 u = len > 1e-12 ? qint64(cb / len * 10000.0) : 0;
    // u and v are the unit chroma direction in ten-thousandths; for green they are -6198 and
    // -7846.
    const qint64 v = len > 1e-12 ? qint64(cr / len * 10000.0) : 0;
    // Rows in order: brightness, chroma along the key direction (x), and chroma across it (z). The
    // factors of 1000 and 10000 leave x and z 100000 times the shader's scale once it has divided,
    // hence its division by 100000. The key colour itself lands at x equal to keyColor_Len and z
    // near 0, so with no brightness offset its alpha comes out at about 0. Pixels with x at or
    // below 0, or too far off the axis, stay opaque.
    const float rows[9] = {
        299.0f,
        587.0f,
        114.0f,
        float(500 * v - 169 * u),
        float(-331 * u - 419 * v),
        float(500 * u - 81 * v),
        float(500 * u + 169 * v),
        float(331 * v - 419 * u),
        float(-500 * v - 81 * u),
    };
    matRGBtoYXZ = QMatrix3x3(rows);
}

// The program must be bound first, since uniforms go to the current one. The 64-bit values are
// cast to float without loss: the largest tangent, about 5.73 million, is below 2^24. Uniforms
// declared int in the shader are passed as int.
void Chromakey::setPassUniforms(int composite)
{
    keyProgram->setUniformValue("matRGBtoYXZ", matRGBtoYXZ);
    keyProgram->setUniformValue("chromakeyType", chromakeyType);
    keyProgram->setUniformValue("bright", float(bright));
    keyProgram->setUniformValue("keyAngle_Tan", float(keyAngle_Tan));
    keyProgram->setUniformValue("keyColor_Len", float(keyColor_Len));
    // The shader divides this by 50 and limits the key channel to the sum of the other two over
    // that divisor. At 100 a green-screen pixel (100, 200, 60) gets green 160 / 2 = 80; at 50 the
    // limit is 160.
    keyProgram->setUniformValue("spillSuppression", float(spillSuppression));
    keyProgram->setUniformValue("spillPlus", spillPlus);
    keyProgram->setUniformValue("noiseLevel", float(noiseLevel));
    keyProgram->setUniformValue("chromakeyMask", chromakeyMask);
    keyProgram->setUniformValue("maskComposite", composite);
}

// The target buffer must not own either texture that is read, as sampling a texture while drawing
// into it is undefined in OpenGL. With composite 0 the mask texture is ignored, so callers may
// pass 0. On return blending is on, depth testing is off and the viewport is still that of the
// buffer.
void Chromakey::drawFullFrame(GLFramebufferObject* into, GLuint sourceTexture, GLuint maskTexture, int composite)
{
    into->bind();
    // Each pass covers its whole frame-buffer and writes complete premultiplied colours, so it
    // overwrites rather than blends.
    glViewport(0, 0, into->width(), into->height());
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    keyProgram->bind();
    setPassUniforms(composite);
    if (composite) {
        glActiveTexture(GL_TEXTURE1);
        bind(maskTexture);
        keyProgram->setUniformValue("maskTexture", 1);
    }
    // Unit 0 is selected last so that it is the active one when the pass ends.
    glActiveTexture(GL_TEXTURE0);
    bind(sourceTexture);
    keyProgram->setUniformValue("texture", 0);
    // Texture corners go to the matching clip corners without a flip, so the rows keep their order
    // from pass to pass.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    keyProgram->release();
    glEnable(GL_BLEND);
    into->release();
}

// The rectangle and matrix are ignored: the key covers the whole target. The false returns all
// come before any drawing or GL state change.
bool Chromakey::render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject*,
                       const QRect&, const QMatrix4x4&, const EffectModel& model, float time, float progress)
{
    if (!initialized || !keyProgram || !keyProgram->isLinked() || !target || !source || !library())
        return false;
    QList<GLFramebufferObject*>& scratch = library()->tempFbos();
    if (scratch.size() < 2 || !scratch[0] || !scratch[1])
        return false;
    // Reconciling a model that does not match the definition makes the fixed positions read below
    // valid.
    const EffectModel use = model.matchesDefinition(*this) ? model : model.reconciledWith(*this);
    const QList<EffectValue>& v = use.values();

    const Key key = keyFor(use);
    // Inverts the scale: 64 gives no offset, while 0 gives 64, which for a green screen takes 6400
    // off a pixel's key distance and so removes less.
    const int sensitivity = 64 - int(v.at(2).value);
    const int spill = int(v.at(3).value);
    const int blur = int(v.at(4).value);
    const int erode = v.at(5).value != 0.0 ? 1 : 0;
    const int mask = v.at(6).checked ? 1 : 0;
    // Spill plus and noise level are passed as 0, which leaves those two shader branches idle.
    setKeyColor(key.type, key.red, key.green, key.blue, key.angle, sensitivity, spill, 0, 0, erode, blur, mask);

    // The passes set viewports of their own, so the caller's is saved here and put back at the
    // end.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    GLFramebufferObject* first = scratch[0];
    GLFramebufferObject* second = scratch[1];
    // The mask pass writes the opacity into red, green and blue with alpha 1, which is why the
    // composite reads it from the red channel.
    drawFullFrame(first, source->texture(), 0, 0);

    const QRect scratchRect(0, 0, second->width(), second->height());
    const QMatrix4x4 scratchMatrix = framebufferMatrix(second->width(), second->height());
    bool shrunk = false;
    if (chromakeyErode == 1) {
        // If the library has no such effect the step is skipped and shrunk stays false, so the
        // unshrunk mask is used.
        if (BaseEffect* shrink = library()->findEffect(QStringLiteral("Erode"))) {
            if (auto* erosion = dynamic_cast<Erode*>(shrink))
                erosion->genTexCoordOffsets(unsigned(target->width()), unsigned(target->height()), 1.0f);
            EffectModel shrinkModel;
            shrinkModel.setValues(QList<EffectValue>{v.at(5)});
            second->bind();
            glViewport(0, 0, second->width(), second->height());
            shrink->render(second, first, nullptr, scratchRect, scratchMatrix, shrinkModel, time, progress);
            second->release();
            shrunk = true;
        }
    }
    bool softened = false;
    if (maskBlur > 0) {
        if (BaseEffect* soften = library()->findEffect(QStringLiteral("GaussianBlur"))) {
            EffectModel blurModel;
            // Opacity 100 is supplied beside the blur amount, as the borrowed effect gets its own
            // small model rather than this one.
            blurModel.setValues(QList<EffectValue>{
                v.at(4), EffectValue(QStringLiteral("opacity"), QStringLiteral("opacity"), 0, 100, 100)});
            first->bind();
            glViewport(0, 0, first->width(), first->height());
            soften->render(first, shrunk ? second : first, nullptr, scratchRect, scratchMatrix, blurModel, time,
                           progress);
            first->release();
            softened = true;
        }
    }
    // Picks the buffer holding the latest mask. Shrinking writes to the second and blurring always
    // writes back to the first, so the second is right only when the mask was shrunk and not
    // blurred.
    GLFramebufferObject* maskBuffer = (shrunk && !softened) ? second : first;
    // The colours are read from the untouched source again, so shrinking and blurring affect the
    // mask alone.
    drawFullFrame(target, source->texture(), maskBuffer->texture(), 1);
    glActiveTexture(GL_TEXTURE0);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return true;
}

TQ_EFFECT_CLASS(Chromakey)
