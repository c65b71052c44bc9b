#include "app/render/SourceTile.h"

#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/render/MixSource.h"
#include "app/render/NormalItem.h"
#include "libcommon/util/Utility.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"

#include <QMutexLocker>
#include <QPainter>

#include <algorithm>

namespace SourceTile {

void draw(QPainter& painter, const NormalItem* item, const std::optional<QSize>& frame, const QPoint& offset)
{
    KinetEngine* engine = KinetEngine::instance();
    if (!engine)
        return;
    QMutexLocker lock(engine->canvasChangeMutex());
    MediaManager* media = MediaManager::instance();
    MediaGroup* group = media ? media->itemOfType(item->layoutType(), item->layoutIndex()) : nullptr;
    if (!group)
        return;
    GLTexture* texture = group->media() ? group->texture() : nullptr;
    QRect crop = group->renderCropRect();
    QVector<MixSource::Layer> layers;
    if (GLTexture* live = MixSource::delayStandIn(group->media(), crop, &layers))
        texture = live;
    if (!texture || !texture->textureFbo())
        return;
    const QRect& tile = item->previewRect();
    const QSize textureSize = texture->rect().size();
    bool fit = true;
    if (frame)
        fit = textureSize.height() > 0 && frame->height() > 0 &&
              double(frame->width()) / frame->height() != double(textureSize.width()) / textureSize.height();
    QRect target = fit ? Utility::calculateDimensions(tile, textureSize) : tile;
    target.setWidth(std::max(0, std::min(target.width(), tile.width())));
    target.setHeight(std::max(0, std::min(target.height(), tile.height())));
    const QRect fitted = Utility::calculateDimensions(target, crop.size()).translated(offset);
    texture->drawItemTexture(&painter, tile, fitted, crop, group->flip(), group->rotate());
    // The switched-off delay's live program: the keyers' layers over its source.
    MixSource::drawLayers(painter, layers, tile, fitted.translated(-offset), offset, group->flip(), group->rotate());
}

} // namespace SourceTile
