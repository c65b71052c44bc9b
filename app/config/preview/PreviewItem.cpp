#include "app/config/preview/PreviewItem.h"

#include "app/inputs/MediaGroup.h"
#include "app/render/Checkerboard.h"
#include "libcommon/util/Utility.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureDrawer.h"

#include <QGraphicsScene>
#include <QMutexLocker>
#include <QPainter>

PreviewItem::PreviewItem(PreviewWidget* preview, const QSize& size) : TrackerItem(preview, size)
{
    // Not movable: only the crop moves.
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsFocusable | QGraphicsItem::ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
}

void PreviewItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // The slot's source and its texture are swapped and deleted under the canvas-change mutex
    // (the frame loop holds it for a whole frame): held until the picture is drawn.
    KinetEngine* engine = KinetEngine::instance();
    QMutexLocker lock(engine ? engine->canvasChangeMutex() : nullptr);
    MediaGroup* slot = group();
    GLTexture* texture = slot && slot->media() ? slot->texture() : nullptr;
    // A texture the direct road left behind holds an old picture until the engine's next frame
    // draws it again for this preview: it is not shown meanwhile.
    GLFramebufferObject* fbo = texture && !texture->textureStale() ? texture->textureFbo() : nullptr;
    if (fbo && scene()) {
        if (Checkerboard::preference() == Checkerboard::BlackBackground)
            painter->fillRect(boundingRect(), Qt::black);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QRect r = texture->rect();
        const int w = r.width(), h = r.height();
        // Rows run top-down in the texture: a negative height shows row 0 at the top.
        const QRectF source(r.left(), h - r.top(), w, -h);
        const QRect target = Utility::calculateDimensions(scene()->sceneRect().toRect(), QSize(w, h));
        if (TextureDrawer::draw(painter, QRectF(target), fbo->texture(), fbo->size(), source))
            ++m_painted;
    }
    TrackerItem::paint(painter, option, widget);
}
