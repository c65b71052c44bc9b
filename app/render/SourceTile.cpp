#include "app/render/SourceTile.h"

#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/render/MixSource.h"
#include "app/render/NormalItem.h"
#include "app/render/TileDrawSizes.h"
#include "libcommon/util/Utility.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"

#include <QMutexLocker>
#include <QPainter>

#include <algorithm>

namespace SourceTile {

QSize draw(QPainter& painter, const NormalItem* item, const std::optional<QSize>& frame, const QPoint& offset)
{
    KinetEngine* engine = KinetEngine::instance();
    if (!engine)
        return QSize();
    QMutexLocker lock(engine->canvasChangeMutex());
    MediaManager* media = MediaManager::instance();
    MediaGroup* group = media ? media->itemOfType(item->layoutType(), item->layoutIndex()) : nullptr;
    if (!group)
        return QSize();
    GLTexture* texture = group->media() ? group->texture() : nullptr;
    QRect crop = group->renderCropRect();
    QVector<MixSource::Layer> layers;
    if (GLTexture* live = MixSource::delayStandIn(group->media(), crop, &layers))
        texture = live;
    if (!texture || !texture->textureFbo())
        return QSize();
    const QRect& tile = item->previewRect();
    const QSize textureSize = texture->rect().size();
    bool fit = true;
    // Both ratios are compared exactly: a 1280x720 texture matches a 1920x1080 frame and fills the
    // tile, a 1024x768 one is fitted. Where either height is 0 the tile is filled.
    if (frame)
        fit = textureSize.height() > 0 && frame->height() > 0 &&
              double(frame->width()) / frame->height() != double(textureSize.width()) / textureSize.height();
    QRect target = fit ? Utility::calculateDimensions(tile, textureSize) : tile;
    target.setWidth(std::max(0, std::min(target.width(), tile.width())));
    target.setHeight(std::max(0, std::min(target.height(), tile.height())));
    // offset moves only the fitted rectangle; tile is passed on as it is.
    const QRect fitted = Utility::calculateDimensions(target, crop.size()).translated(offset);
    texture->drawViewTexture(&painter, tile, fitted, crop, group->flip(), group->rotate());
    // The switched-off delay's live program: the keyers' layers over its source.
    MixSource::drawLayers(painter, layers, tile, fitted.translated(-offset), offset, group->flip(), group->rotate());
    // Without a crop there is no scale to divide by. With one, a 960x540 crop of a 1920x1080
    // texture drawn 400x225 makes the whole picture 800x450.
    if (crop.isEmpty())
        return QSize();
    // The whole picture at the crop's scale in the tile, a turned one along its turned sides.
    const QSizeF whole(double(fitted.width()) * textureSize.width() / crop.width(),
                       double(fitted.height()) * textureSize.height() / crop.height());
    // An odd rotate() swaps the sides. The result takes the larger of each side from both
    // orientations, so at scale 1 a turned 400x200 picture returns 400x400.
    const bool turned = group->rotate() % 2 != 0;
    return TileDrawSizes::inDevice(painter, turned ? whole.transposed() : whole)
        .expandedTo(TileDrawSizes::inDevice(painter, whole));
}

} // namespace SourceTile
