#include "app/render/MixSource.h"

#include "app/render/BaseItem.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/OutputDelay.h"

#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>
#include <QTransform>

namespace MixSource {

namespace {
// The texture of a source standing for a mix, where it has a picture to draw; null otherwise.
// Under the engine's canvas-change mutex.
GLTexture* pictureOf(Media* source)
{
    GLTexture* texture = source ? source->texture() : nullptr;
    return texture && texture->textureFbo() && !texture->rect().isEmpty() ? texture : nullptr;
}

// The keyers' still layers over the program's standing source, the lowest first. Under the
// engine's canvas-change mutex.
QVector<Layer> layersOf(KinetEngine* engine)
{
    Media* layers[KinetEngine::kLayersMax];
    QRect covers[KinetEngine::kLayersMax];
    const int count = engine->programLayers(layers, KinetEngine::kLayersMax, covers);
    QVector<Layer> found;
    for (int i = 0; i < count; ++i)
        if (GLTexture* texture = pictureOf(layers[i]))
            found.append({texture, covers[i]});
    return found;
}
} // namespace

void drawLayers(QPainter& painter, const QVector<Layer>& layers, const QRect& frame, const QRect& target,
                const QPoint& offset, bool mirror, int quarterTurns)
{
    for (const Layer& layer : layers) {
        const QSize picture = layer.texture->rect().size();
        // Only where the layer covers anything: a lower third costs its own part of the tile.
        const bool clip = !layer.cover.isEmpty() && !mirror && quarterTurns == 0 && !picture.isEmpty();
        if (clip) {
            const double sx = double(target.width()) / picture.width(), sy = double(target.height()) / picture.height();
            const QRectF part(target.x() + layer.cover.x() * sx, target.y() + layer.cover.y() * sy,
                              layer.cover.width() * sx, layer.cover.height() * sy);
            painter.save();
            painter.setClipRect(part.toAlignedRect().adjusted(-1, -1, 1, 1), Qt::IntersectClip);
        }
        layer.texture->drawItemTexture(&painter, frame, target.translated(offset), layer.texture->rect(), mirror,
                                       quarterTurns);
        if (clip)
            painter.restore();
    }
}

void draw(QPainter& painter, Mix mix, BaseItem* item, const QRect& rect, const std::function<void()>& background,
          const QPoint& offset)
{
    KinetEngine* engine = KinetEngine::instance();
    if (!engine || !item)
        return;
    {
        // The source and its texture are swapped and deleted under this mutex, which also
        // keeps the engine between two frames while the texture is drawn.
        QMutexLocker canvas(engine->canvasChangeMutex());
        if (GLTexture* texture =
                pictureOf(mix == Mix::Program ? engine->programSource() : engine->previewSource())) {
            const bool opaque = texture->opaquePicture();
            if (!opaque && background)
                background();
            texture->drawViewTexture(&painter, rect, rect.translated(offset), texture->rect(), false, 0,
                                     opaque ? TextureDrawer::Blend::Opaque : TextureDrawer::Blend::Premultiplied);
            // The keyers' layers over it, each the canvas's size drawn over the whole tile.
            if (mix == Mix::Program)
                drawLayers(painter, layersOf(engine), rect, rect, offset, false, 0);
            return;
        }
    }
    if (background)
        background();
    TextureManager* textures = engine->textureManager();
    item->drawItem(&painter, textures ? textures->fbos(mix == Mix::Program ? 0 : 2) : nullptr, rect);
}

bool drawTwins(QPainter& painter, const QRect& rect, const QRect& twin)
{
    KinetEngine* engine = KinetEngine::instance();
    QPaintDevice* device = painter.device();
    if (!engine || !device || rect.size() != twin.size() || rect.intersects(twin))
        return false;
    // The two tiles in the frame-buffer's pixels; only what lies inside it is copied (a tile
    // may reach a pixel past its edge), the same part of both.
    const QTransform toDevice = painter.combinedTransform();
    const QRect bounds(0, 0, device->width(), device->height());
    const QRect whole = toDevice.mapRect(QRectF(rect)).toAlignedRect();
    const QRect wholeTwin = toDevice.mapRect(QRectF(twin)).toAlignedRect();
    const QPoint shift = wholeTwin.topLeft() - whole.topLeft();
    const QRect shown = wholeTwin.intersected(bounds);
    const QRect from = whole.intersected(bounds).intersected(shown.translated(-shift));
    const QRect to = from.translated(shift);
    if (from.isEmpty())
        return false;

    QMutexLocker canvas(engine->canvasChangeMutex());
    Media* source = engine->programSource();
    GLTexture* texture = source == engine->previewSource() ? pictureOf(source) : nullptr;
    if (!texture || !texture->opaquePicture() || !layersOf(engine).isEmpty())
        return false;
    texture->drawViewTexture(&painter, rect, rect, texture->rect(), false, 0, TextureDrawer::Blend::Opaque);
    // The painter's frame-buffer is bound while it paints: the copy reads and writes it, rows
    // counted from the bottom as GL counts them.
    const int height = bounds.height();
    painter.beginNativePainting();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    QOpenGLExtraFunctions* extra = QOpenGLContext::currentContext()->extraFunctions();
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(bound));
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(bound));
    extra->glBlitFramebuffer(from.left(), height - from.bottom() - 1, from.right() + 1, height - from.top(),
                             to.left(), height - to.bottom() - 1, to.right() + 1, height - to.top(),
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    painter.endNativePainting();
    // What the copy could not reach (the twin's part across from pixels outside the
    // frame-buffer) is drawn there.
    const QTransform toLogical = toDevice.inverted();
    for (const QRect& strip : QRegion(shown).subtracted(QRegion(to))) {
        painter.save();
        painter.setClipRect(toLogical.mapRect(QRectF(strip)), Qt::IntersectClip);
        texture->drawViewTexture(&painter, twin, twin, texture->rect(), false, 0, TextureDrawer::Blend::Opaque);
        painter.restore();
    }
    return true;
}

GLTexture* delayStandIn(Media* media, QRect& crop, QVector<Layer>* layers)
{
    KinetEngine* engine = KinetEngine::instance();
    OutputDelay* delay = engine ? engine->outputDelay() : nullptr;
    if (!delay || media != delay || delay->isEnabled())
        return nullptr;
    const ProjectPreset* project = engine->projectPreset();
    const QRect canvas(0, 0, project->videoOutput()->width, project->videoOutput()->height);
    if (crop != canvas)
        return nullptr;
    GLTexture* texture = pictureOf(engine->programSource());
    if (!texture)
        return nullptr;
    crop = texture->rect();
    if (layers)
        *layers = layersOf(engine);
    return texture;
}

} // namespace MixSource
