/*
 * Peels the source away like a page as the frame's progress runs from 0 to 1, leaving transparency
 * behind it. The shader sorts pixels by yc, their signed distance from the cylinder's axis: above
 * R the page is still flat, below -R it is gone, and in between lies the curl with the grey back
 * of the page. It treats 0..1 as the edges of the page, so draw first copies the source rectangle
 * into the library's first scratch buffer and then renders from that copy as a whole texture.
 */
#include "libeffect/effects/distort/PageCurl.h"

#include "libeffect/core/EffectClassRegistry.h"
#include "libeffect/core/LibEffect.h"

namespace {

// The page is wound on a cylinder of radius R whose axis lies at the curl amount A, in a frame
// turned by 30 degrees (forward mapping M, back mapping N).
const char* const kPageCurlFragment = R"(#version 120
uniform lowp sampler2D source;
uniform lowp float qt_Opacity;
uniform highp float curlExtent;
uniform highp float dividerValue;
varying highp vec2 qt_TexCoord0;

const float PI = 3.141592653589793;
const float R = 1.0 / (2.0 * 3.141592653589793);
const float COS30 = 0.8660254037844387;
const float SIN30 = 0.5;

vec2 forwardMap(vec2 q) { return vec2(COS30 * q.x + SIN30 * q.y + 0.12, -SIN30 * q.x + COS30 * q.y + 0.258); }
vec2 backMap(vec2 q) { return vec2(COS30 * q.x - SIN30 * q.y + 0.15, SIN30 * q.x + COS30 * q.y - 0.5); }
vec2 hitPoint(float a, vec2 q) { return backMap(vec2(forwardMap(q).x, a / (2.0 * PI))); }

vec4 antiAlias(vec4 c1, vec4 c2, float d)
{
    float e = 512.0 * d;
    if (e < 0.0)
        return c2;
    if (e > 2.0)
        return c1;
    float k = 1.0 - e / 2.0;
    return c1 + (c2 - c1) * k * k * k;
}

bool outside(vec2 t) { return t.x < 0.0 || t.x > 1.0 || t.y < 0.0 || t.y > 1.0; }

float edgeDistance(vec2 t)
{
    float dx = (t.x < 0.0) ? -t.x : ((t.x > 1.0) ? t.x - 1.0 : min(t.x, 1.0 - t.x));
    float dy = (t.y < 0.0) ? -t.y : ((t.y > 1.0) ? t.y - 1.0 : min(t.y, 1.0 - t.y));
    bool outX = t.x < 0.0 || t.x > 1.0;
    bool outY = t.y < 0.0 || t.y > 1.0;
    if (outX && outY)
        return sqrt(dx * dx + dy * dy);
    return min(dx, dy);
}

vec4 seeThrough(vec2 p, float yc, float theta)
{
    float a = PI - (acos(clamp(yc / R, -1.0, 1.0)) - theta);
    vec2 t = hitPoint(a, p);
    if (yc <= 0.0 && outside(t))
        return vec4(0.0);
    if (yc > 0.0)
        return texture2D(source, p);
    return antiAlias(texture2D(source, t), vec4(0.0), edgeDistance(t));
}

vec4 seeThroughWithShadow(vec2 p, float yc, vec2 t, float theta, float A)
{
    float s = (1.0 - 30.0 * edgeDistance(t)) / 3.0;
    s = s < 0.0 ? 0.0 : s * A;
    vec4 c = seeThrough(p, yc, theta);
    return vec4(c.rgb - vec3(s), c.a);
}

vec4 backOfPage(vec2 t, float yc)
{
    vec4 c = texture2D(source, t);
    float grey = (c.r + c.g + c.b) / 15.0 + 0.8 * (pow(1.0 - abs(yc / R), 0.2) / 2.0 + 0.5);
    return vec4(grey, grey, grey, c.a);
}

void main()
{
    vec2 p = qt_TexCoord0;
    float A = curlExtent * 1.46 - 0.16;
    float theta = 2.0 * PI * A;
    float yc = forwardMap(p).y - A;
    vec4 result;
    if (yc < -R) {
        result = vec4(0.0);
    } else if (yc > R) {
        result = texture2D(source, p);
    } else {
        float a = acos(clamp(yc / R, -1.0, 1.0)) + theta - PI;
        float m = mod(a, 2.0 * PI);
        if ((m > PI && A < 0.5) || (m > PI / 2.0 && A < 0.0)) {
            result = seeThrough(p, yc, theta);
        } else {
            vec2 t = hitPoint(a, p);
            if (outside(t)) {
                result = seeThroughWithShadow(p, yc, t, theta, A);
            } else {
                vec4 b = backOfPage(t, yc);
                vec4 o;
                if (yc < 0.0) {
                    float k = -yc / R;
                    o = vec4(0.0, 0.0, 0.0, (1.0 - distance(t, vec2(0.5)) / 0.71) * k * k * k * 0.5);
                } else {
                    o = texture2D(source, p);
                }
                result = antiAlias(b, o, R - abs(yc));
            }
        }
    }
    gl_FragColor = result * qt_Opacity;
}
)";

} // namespace

PageCurl::PageCurl(LibEffect* library, const QString& category, const QString& name)
    : SinglePassEffect(library, category, name)
{
}

QString PageCurl::fragmentSource() const
{
    // The back of the page is a pale grey that carries a fifth of the picture's brightness, and
    // its shading falls from 0.8 at the axis to 0.4 at the rims. Its edges are softened by
    // antiAlias over 2/512 of the texture.
    return QString::fromLatin1(kPageCurlFragment);
}

void PageCurl::setUniforms(GLShaderProgram* p, const QList<EffectValue>&, const Frame& frame)
{
    // The shader maps this to A = 1.46 * progress - 0.16, so the axis starts before the page and
    // ends past it. At 1, A is 1.3 and even the farthest corner has yc of about -0.18, below -R at
    // about -0.16, so nothing is left of the page.
    p->setUniformValue("curlExtent", frame.progress);
    p->setUniformValue("dividerValue", 1.0f);
    p->setUniformValue("qt_Opacity", 1.0f);
}

void PageCurl::draw(const Frame& frame, const QMatrix4x4& matrix)
{
    // Without a source or a scratch buffer the pass draws nothing and leaves the target as it was.
    if (!frame.source || !library())
        return;
    QList<GLFramebufferObject*>& scratch = library()->tempFbos();
    if (scratch.isEmpty() || !scratch[0])
        return;
    // Whatever this buffer held is overwritten, so it must not be the frame's own source.
    GLFramebufferObject* copy = scratch[0];
    // The rectangle is top-down; the blit works in GL's bottom-up coordinates.
    const int H = frame.source->height();
    const QRect rect = frame.rect;
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. With a height of
    // 100 and a rectangle of 20 rows from row 10, bottom() is 29 and the copy starts at row 70.
    const QRect from(rect.left(), H - rect.bottom() - 1, rect.width(), rect.height());
    // The destination is the whole scratch buffer, so the region is stretched to fill it when the
    // sizes differ.
    QGLFramebufferObject::blitFramebuffer(copy, QRect(QPoint(0, 0), copy->size()), frame.source, from,
                                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The blit rebinds what Qt last saw bound; make sure that is the caller's target.
    if (frame.target)
        frame.target->bind();
    // The flag is a member and outlives this call, so it is raised only around renderEffect and
    // lowered again right after.
    wholeTexture = true;
    renderEffect(copy, frame.source2, drawRect(frame.rect), matrix);
    wholeTexture = false;
}

TQ_EFFECT_CLASS(PageCurl)
