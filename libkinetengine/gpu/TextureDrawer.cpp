#include "libkinetengine/gpu/TextureDrawer.h"

#include "libeffect/convert/ColorSpace.h"
#include "libkinetengine/gpu/GpuPasses.h"

#include <QMatrix4x4>
#include <QMutex>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace TextureDrawer {

namespace {

double cross(const QPointF& o, const QPointF& a, const QPointF& b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

bool inTriangle(const QPointF& p, const QPointF& a, const QPointF& b, const QPointF& c)
{
    const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// The texture's colour as it is, or times the painter's opacity, placed by the fixed-function
// matrices. A shader this plain is what the software renderer draws through its fast texturing
// path (the fixed-function texture stage is not).
const char* const kVertex = R"(#version 120
void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
)";
const char* const kPlain = R"(#version 120
uniform sampler2D picture;
void main()
{
    gl_FragColor = texture2D(picture, gl_TexCoord[0].xy);
}
)";
const char* const kFaded = R"(#version 120
uniform sampler2D picture;
uniform float opacity;
void main()
{
    gl_FragColor = texture2D(picture, gl_TexCoord[0].xy) * opacity;
}
)";

enum class Shade { Plain = 0, Faded = 1 };

// One program of each shade per context, made on first use and dropped with the context; null
// where the context cannot build it (the fixed-function stage then draws).
QOpenGLShaderProgram* programFor(Shade shade)
{
    struct Programs {
        std::unique_ptr<QOpenGLShaderProgram> shades[2];
        bool failed[2] = {false, false};
    };
    static QMutex mutex;
    static std::unordered_map<QOpenGLContext*, std::unique_ptr<Programs>> all;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    QMutexLocker lock(&mutex);
    std::unique_ptr<Programs>& programs = all[context];
    if (!programs) {
        programs = std::make_unique<Programs>();
        QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [context] {
            QMutexLocker gone(&mutex);
            all.erase(context);
        });
    }
    const int index = int(shade);
    if (!programs->shades[index] && !programs->failed[index]) {
        auto program = std::make_unique<QOpenGLShaderProgram>();
        if (program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex)
            && program->addShaderFromSourceCode(QOpenGLShader::Fragment, shade == Shade::Plain ? kPlain : kFaded)
            && program->link()) {
            programs->shades[index] = std::move(program);
        } else {
            qWarning("TextureDrawer: the texture shader did not build: %s", qPrintable(program->log()));
            programs->failed[index] = true;
        }
    }
    return programs->shades[index].get();
}

// Binds the program for this opacity (true), or sets up the fixed-function texture stage where
// there is none (false).
bool useProgram(float opacity)
{
    QOpenGLShaderProgram* program = programFor(opacity >= 1.0f ? Shade::Plain : Shade::Faded);
    if (!program || !program->bind()) {
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(opacity, opacity, opacity, opacity);
        return false;
    }
    program->setUniformValue("picture", 0);
    if (opacity < 1.0f)
        program->setUniformValue("opacity", opacity);
    return true;
}

// Whether source's texels land each on one whole device pixel: the target placed by world on
// whole pixels at the source's size (the rows may be turned over), no turn or shear.
bool oneToOne(const QTransform& world, const QRectF& target, const QRectF& source)
{
    if (world.type() > QTransform::TxScale)
        return false;
    const QRectF placed = world.mapRect(target);
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-3; };
    return std::abs(placed.width() - std::abs(source.width())) < 1e-3
        && std::abs(placed.height() - std::abs(source.height())) < 1e-3 && whole(placed.left()) && whole(placed.top())
        && whole(source.left()) && whole(source.top()) && whole(source.width()) && whole(source.height());
}

void releaseProgram(bool program)
{
    if (program) {
        QOpenGLContext::currentContext()->functions()->glUseProgram(0);
    } else {
        glDisable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

} // namespace

void triangulate(const QPolygonF& polygon, QVector<QPointF>& triangles)
{
    std::vector<QPointF> points(polygon.begin(), polygon.end());
    if (points.size() > 1 && points.front() == points.back())
        points.pop_back();
    if (points.size() < 3)
        return;
    double area = 0;
    for (size_t i = 0; i < points.size(); ++i)
        area += cross(QPointF(), points[i], points[(i + 1) % points.size()]);
    if (area < 0)
        std::reverse(points.begin(), points.end());
    // Ear clipping: cut off a convex corner whose triangle holds no other point, until a
    // triangle is left; a polygon without such a corner (degenerate) is given up.
    std::vector<int> left(points.size());
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = int(i);
    size_t guard = 0;
    while (left.size() > 3 && guard < 4 * points.size() * points.size()) {
        bool cut = false;
        for (size_t i = 0; i < left.size(); ++i) {
            ++guard;
            const QPointF& a = points[size_t(left[(i + left.size() - 1) % left.size()])];
            const QPointF& b = points[size_t(left[i])];
            const QPointF& c = points[size_t(left[(i + 1) % left.size()])];
            const double turn = cross(a, b, c);
            if (turn < 0)
                continue;
            bool empty = true;
            for (int k : left) {
                const QPointF& p = points[size_t(k)];
                if (p == a || p == b || p == c)
                    continue;
                if (inTriangle(p, a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty)
                continue;
            if (turn > 0)
                triangles << a << b << c;
            left.erase(left.begin() + long(i));
            cut = true;
            break;
        }
        if (!cut)
            return;
    }
    if (left.size() == 3)
        triangles << points[size_t(left[0])] << points[size_t(left[1])] << points[size_t(left[2])];
}

bool draw(QPainter* painter, const QRectF& target, GLuint texture, const QSize& textureSize, const QRectF& source,
          Blend blend)
{
    if (!painter || !painter->isActive() || !painter->paintEngine()) {
        qWarning("TextureDrawer: no active painter");
        return false;
    }
    const QPaintEngine::Type type = painter->paintEngine()->type();
    if (type != QPaintEngine::OpenGL2 && type != QPaintEngine::OpenGL) {
        qWarning("TextureDrawer: the painter does not paint with OpenGL");
        return false;
    }
    if (textureSize.isEmpty() || texture == 0)
        return false;

    // The painter's clip, taken into the drawn geometry: the target rectangle cut by the clip
    // (both in the painter's logical coordinates), in triangles. Native painting leaves the
    // paint engine's own clip state aside, so it is applied here.
    QVector<QPointF> triangles;
    if (painter->hasClipping()) {
        QPainterPath area;
        area.addRect(target.normalized());
        const QPainterPath visible = area.intersected(painter->clipPath());
        for (const QPolygonF& polygon : visible.toSubpathPolygons())
            triangulate(polygon, triangles);
        if (triangles.isEmpty())
            return true; // clipped away
    }

    QPaintDevice* device = painter->device();
    const int w = device->width();
    const int h = device->height();
    const QMatrix4x4 world(painter->combinedTransform());
    const float opacity = float(painter->opacity());

    painter->beginNativePainting();
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, double(w), double(h), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(world.constData());

    // The software renderer reads every covered pixel to blend it: an opaque picture skips that.
    if (blend == Blend::Opaque && opacity >= 1.0f)
        glDisable(GL_BLEND);
    else
        glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Pixel for pixel, bilinear sampling gives each texel as it is: nearest gives the same with
    // one texel read a pixel.
    const GLint filter = oneToOne(painter->combinedTransform(), target, source) ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const bool program = useProgram(opacity);

    const float s0 = float(source.left() / textureSize.width());
    const float s1 = float((source.left() + source.width()) / textureSize.width());
    // The target's top edge takes the source's upper edge in texture rows (top + height), its
    // bottom edge the source's first row: rows keep their order from texture to frame-buffer.
    const float t0 = float((source.top() + source.height()) / textureSize.height());
    const float t1 = float(source.top() / textureSize.height());
    const float x0 = float(target.left()), x1 = float(target.left() + target.width());
    const float y0 = float(target.top()), y1 = float(target.top() + target.height());
    GpuPasses::count(GpuPasses::Pass::Draw);
    if (triangles.isEmpty()) {
        glBegin(GL_QUADS);
        glTexCoord2f(s0, t0);
        glVertex2f(x0, y0);
        glTexCoord2f(s1, t0);
        glVertex2f(x1, y0);
        glTexCoord2f(s1, t1);
        glVertex2f(x1, y1);
        glTexCoord2f(s0, t1);
        glVertex2f(x0, y1);
        glEnd();
    } else {
        // Texture coordinates follow each corner's place in the target.
        const double w = x1 - x0, h = y1 - y0;
        glBegin(GL_TRIANGLES);
        for (const QPointF& p : triangles) {
            const double u = w != 0 ? (p.x() - x0) / w : 0.0;
            const double v = h != 0 ? (p.y() - y0) / h : 0.0;
            glTexCoord2f(float(s0 + u * (s1 - s0)), float(t0 + v * (t1 - t0)));
            glVertex2f(float(p.x()), float(p.y()));
        }
        glEnd();
    }

    releaseProgram(program);
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    painter->endNativePainting();
    return true;
}

bool present(GLuint texture, const QSize& textureSize, const QSize& viewport)
{
    return present(texture, textureSize, viewport, QRect(QPoint(0, 0), viewport), false);
}

namespace {

// A plain copy of every pixel of the target (within the scissored parts, where given), whatever
// the painters drawing before left switched on.
bool presentInto(GLuint texture, const QSize& textureSize, const QSize& viewport, const QRect& target, bool topDown,
                 const QVector<QRect>* parts)
{
    if (!QOpenGLContext::currentContext() || texture == 0 || textureSize.isEmpty() || viewport.isEmpty()
        || target.isEmpty())
        return false;
    // GL counts the viewport's rows from the bottom
    glViewport(target.x(), viewport.height() - target.y() - target.height(), target.width(), target.height());
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = textureSize == target.size() ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const bool program = useProgram(1.0f);
    if (!parts) {
        drawConversionQuad(topDown);
    } else {
        glEnable(GL_SCISSOR_TEST);
        for (const QRect& part : *parts) {
            const QRect clipped = part.intersected(QRect(QPoint(0, 0), viewport));
            if (clipped.isEmpty())
                continue;
            glScissor(clipped.x(), viewport.height() - clipped.y() - clipped.height(), clipped.width(),
                      clipped.height());
            drawConversionQuad(topDown);
        }
    }
    releaseProgram(program);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
    return true;
}

} // namespace

bool present(GLuint texture, const QSize& textureSize, const QSize& viewport, const QRect& target, bool topDown)
{
    return presentInto(texture, textureSize, viewport, target, topDown, nullptr);
}

bool presentParts(GLuint texture, const QSize& textureSize, const QSize& viewport, const QVector<QRect>& parts)
{
    return presentInto(texture, textureSize, viewport, QRect(QPoint(0, 0), viewport), false, &parts);
}

} // namespace TextureDrawer
