#include "app/render/MixSource.h"

#include "app/render/BaseItem.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/OutputDelay.h"

#include <QMutexLocker>

namespace MixSource {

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
        Media* source = mix == Mix::Program ? engine->programSource() : engine->previewSource();
        GLTexture* texture = source ? source->texture() : nullptr;
        if (texture && texture->textureFbo() && !texture->rect().isEmpty()) {
            const bool opaque = texture->opaquePicture();
            if (!opaque && background)
                background();
            texture->drawItemTexture(&painter, rect, rect.translated(offset), texture->rect(), false, 0,
                                     opaque ? TextureDrawer::Blend::Opaque : TextureDrawer::Blend::Premultiplied);
            return;
        }
    }
    if (background)
        background();
    TextureManager* textures = engine->textureManager();
    item->drawItem(&painter, textures ? textures->fbos(mix == Mix::Program ? 0 : 2) : nullptr, rect);
}

GLTexture* delayStandIn(Media* media, QRect& crop)
{
    KinetEngine* engine = KinetEngine::instance();
    OutputDelay* delay = engine ? engine->outputDelay() : nullptr;
    if (!delay || media != delay || delay->isEnabled())
        return nullptr;
    const ProjectPreset* project = engine->projectPreset();
    const QRect canvas(0, 0, project->videoOutput()->width, project->videoOutput()->height);
    if (crop != canvas)
        return nullptr;
    Media* source = engine->programSource();
    GLTexture* texture = source ? source->texture() : nullptr;
    if (!texture || !texture->textureFbo() || texture->rect().isEmpty())
        return nullptr;
    crop = texture->rect();
    return texture;
}

} // namespace MixSource
