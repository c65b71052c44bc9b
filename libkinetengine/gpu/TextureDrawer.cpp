#include "libkinetengine/gpu/TextureDrawer.h"

#include "libkinetengine/gpu/GpuPasses.h"

#include <QMatrix4x4>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QtDebug>

namespace TextureDrawer {

bool draw(QPainter* painter, const QRectF& target, GLuint texture, const QSize& textureSize, const QRectF& source)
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

    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(opacity, opacity, opacity, opacity);

    const float s0 = float(source.left() / textureSize.width());
    const float s1 = float((source.left() + source.width()) / textureSize.width());
    // The target's top edge takes the source's upper edge in texture rows (top + height), its
    // bottom edge the source's first row: rows keep their order from texture to frame-buffer.
    const float t0 = float((source.top() + source.height()) / textureSize.height());
    const float t1 = float(source.top() / textureSize.height());
    const float x0 = float(target.left()), x1 = float(target.left() + target.width());
    const float y0 = float(target.top()), y1 = float(target.top() + target.height());
    GpuPasses::count(GpuPasses::Pass::Draw);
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

    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    painter->endNativePainting();
    return true;
}

} // namespace TextureDrawer
