#include "app/studio/SceneThumbnail.h"

#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/editors/SceneEditor.h"

#include <QGLWidget>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>

namespace {

// Whatever context the thread had is current again when the thumbnail is done.
class CurrentContext {
public:
    explicit CurrentContext(QGLWidget* surface)
        : m_previous(QOpenGLContext::currentContext()),
          m_previousSurface(m_previous ? m_previous->surface() : nullptr), m_surface(surface)
    {
        m_surface->makeCurrent();
    }
    ~CurrentContext()
    {
        if (m_previous && m_previousSurface)
            m_previous->makeCurrent(m_previousSurface);
        else
            m_surface->doneCurrent();
    }
    CurrentContext(const CurrentContext&) = delete;
    CurrentContext& operator=(const CurrentContext&) = delete;

private:
    QOpenGLContext* m_previous;
    QSurface* m_previousSurface;
    QGLWidget* m_surface;
};

void drawScene(KStudio::SceneEditor* scene, const QSize& size)
{
    const bool effects = scene->isEnableEffect();
    const bool liveInputs = scene->drawVirtualTextures;
    scene->setEnableEffect(false);
    scene->drawVirtualTextures = false;
    {
        QOpenGLPaintDevice device(size);
        QPainter painter(&device);
        painter.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::HighQualityAntialiasing);
        scene->graphicsScene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)),
                                       QRectF(KStudio::GraphicsScene::canvasRect()), Qt::KeepAspectRatio);
    }
    scene->drawVirtualTextures = liveInputs;
    scene->setEnableEffect(effects);
}

} // namespace

QImage renderSceneThumbnail(KStudio::SceneEditor* scene, QGLWidget* surface, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!scene || !scene->graphicsScene() || !surface || !surface->context() || !surface->context()->isValid())
        return image;
    CurrentContext current(surface);
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !QOpenGLFramebufferObject::hasOpenGLFramebufferObjects())
        return image;
    QOpenGLFramebufferObjectFormat drawnFormat;
    drawnFormat.setSamples(0);
    drawnFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    drawnFormat.setTextureTarget(GL_TEXTURE_2D);
    drawnFormat.setInternalTextureFormat(GL_RGBA8);
    QOpenGLFramebufferObject drawn(size, drawnFormat);
    QOpenGLFramebufferObject picture(size, GL_TEXTURE_2D);
    if (!drawn.isValid() || !picture.isValid() || !drawn.bind())
        return image;
    QOpenGLFunctions* gl = context->functions();
    gl->glViewport(0, 0, size.width(), size.height());
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(scene, size);
    drawn.release();
    QOpenGLFramebufferObject::blitFramebuffer(&picture, &drawn, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    return picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
