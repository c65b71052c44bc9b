/*
 * Carries one picture from the start of the scene to its end and leaves the layout to the derived
 * class. render() stores the pixel ratio and readies the frame buffer before it calls compose().
 * drawMix() relies on both, so it may be called only from within compose().
 */
#include "app/render/PictureRenderer.h"

#include "app/render/BaseRenderView.h"
#include "libcommon/gl/GLWrappers.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/TextureManager.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTextureBlitter>
#include <QPainter>

PictureRenderer::PictureRenderer(BaseRenderView* view) : BaseRenderer(view) {}

PictureRenderer::~PictureRenderer()
{
    m_blitter.reset();
    delete m_frameBuffer;
}

// A canvas of 1920x1080 in a 400x400 area at the origin gives 400x225 at (0, 87.5). With an empty
// canvas or area there is no ratio to keep, and the area comes back unchanged.
QRectF PictureRenderer::fitted(const QRectF& area) const
{
    if (m_canvas.width() <= 0 || m_canvas.height() <= 0 || area.isEmpty())
        return area;
    const QSizeF size = QSizeF(m_canvas).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(), size.height());
}

void PictureRenderer::render(double devicePixelRatio, bool flip)
{
    m_view->beginScene();
    m_ratio = devicePixelRatio;
    const QSize size(qRound(m_view->width() * devicePixelRatio), qRound(m_view->height() * devicePixelRatio));
    if (size.isEmpty())
        return;
    if (!m_frameBuffer || m_frameBuffer->size() != size) {
        delete m_frameBuffer;
        m_frameBuffer = new GLFramebufferObject(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    }
    QPainter painter(m_frameBuffer);
    // Moves the origin to the bottom edge and turns the y axis over: in a buffer 600 pixels high
    // at ratio 2, view y 0 lands on 600 and y 300 on 0.
    if (flip) {
        painter.translate(0, m_frameBuffer->height());
        painter.scale(devicePixelRatio, -devicePixelRatio);
    } else {
        painter.scale(devicePixelRatio, devicePixelRatio);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    compose(painter, QSizeF(m_view->width(), m_view->height()));
    if (m_view->isInfoShown())
        m_view->renderInfo().render(painter);
    painter.end();
    m_view->endScene();
}

void PictureRenderer::drawMix(QPainter& painter, int mix, const QRectF& target)
{
    painter.fillRect(target, Qt::black);
    KinetEngine* engine = KinetEngine::instance();
    TextureManager* textures = engine ? engine->textureManager() : nullptr;
    GLFramebufferObject* source = textures ? textures->fbos(mix) : nullptr;
    if (!source)
        return;
    // Raw GL calls must stay between beginNativePainting() and endNativePainting(), or they would
    // upset the painter's own GL state.
    painter.beginNativePainting();
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (gl) {
        // Made on first use because create() needs a current context.
        if (!m_blitter) {
            m_blitter = std::make_unique<QOpenGLTextureBlitter>();
            m_blitter->create();
        }
        // The blitter bypasses the painter's scaling, so the target is converted to device pixels
        // by hand.
        const QRectF device(target.x() * m_ratio, target.y() * m_ratio, target.width() * m_ratio, target.height() * m_ratio);
        const QRect viewport(0, 0, m_frameBuffer->width(), m_frameBuffer->height());
        gl->functions()->glViewport(0, 0, viewport.width(), viewport.height());
        gl->functions()->glDisable(GL_BLEND);
        m_blitter->bind();
        // The painter draws top-down into the frame buffer; the engine's pictures are GL
        // bottom-up, as the frame buffer itself is when the view shows it.
        m_blitter->blit(source->texture(), QOpenGLTextureBlitter::targetTransform(device, viewport),
                        QOpenGLTextureBlitter::OriginTopLeft);
        m_blitter->release();
    }
    painter.endNativePainting();
}
