// The direct road of a lone program picture on the software renderer. While the program is one
// source filling the canvas (at its own size or scaled to it, the same shape) with nothing drawn
// over it or instead of it (no effect, take, fade, crop, mirror or turn) but keyers' still
// layers, and the program is read back only as the encoders' NV12 at the canvas size, the
// source's decoded 4:2:0 picture stands for that read-back: no draw and no read. In place of the
// read-back's packing the uploader lays the picture as NV12 (DirectScale): a sample inside what
// the mix's RGB can show is copied as it is, one outside it is held to it as the mix's road
// through RGB holds it (CpuConvert::yuv420ToNv12, in luma code values with no RGB picture), at
// the picture's own size, and the held picture is scaled to the canvas where it is smaller or
// larger. Its texture is left out as well while no view, preview, snapshot or scene on air shows
// it, nor any reader of a program mix (the clean program's projector: the mix is drawn from it),
// and while views alone show it, each well below its size, it takes the monitors' picture at the
// size they need in place of the whole one (monitorSize).
//
// A keyer on air over it may stay on the road while it shows a still picture of the canvas's
// size drawn 1:1 (a lower third, a logo: an image with alpha, at rest, with no effect): the
// picture is laid over the decoded one on the CPU where it covers it (StillLayers), as the mix
// would draw it, and the views draw it over the source themselves. A keyer taking, held by the
// T-bar, with an effect on program, a live or moving picture, or one drawn at another size
// takes the mix road, as does a clean program read back while a layer is on air (it would need
// the picture without them). The choice is made each frame before the sources decode, so the
// mix road takes over on the frame after anything else comes on air, and gives way again after
// it.

#include "libkinetengine/engine/KinetEngine.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/MonitorScale.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/sources/Media.h"

#include <algorithm>

Media* KinetEngine::stillLayer(GfxTransition* keyer, const QSize& canvas)
{
    Media* media = keyer->programMedia();
    GLTexture* texture = media ? media->texture() : nullptr;
    MediaPreset* preset = media ? media->mediaPreset() : nullptr;
    // An effect's picture on program, or a picture the mix would scale, place, crop or turn,
    // gives no blit source of the source's own frame-buffer.
    if (!texture || !preset || keyer->programBlitSource(canvas, 1.0) != texture->textureFbo())
        return nullptr;
    const int kind = preset->mediaInfo()->kind;
    if (preset->mediaInfo()->live || kind == EnumType::MediaTicker || kind == EnumType::MediaAudioFile)
        return nullptr;
    for (EffectModel& model : media->effectModels()) {
        if (model.isEnabled())
            return nullptr;
    }
    return m_stillLayers.moving(media) ? nullptr : media;
}

void KinetEngine::setProgramLayers(const std::vector<Media*>& layers)
{
    for (int i = 0; i < kLayersMax; ++i) {
        Media* layer = i < int(layers.size()) ? layers[size_t(i)] : nullptr;
        m_programLayers[i].store(layer);
        m_programLayerCovers[i] = layer ? m_stillLayers.coverOf(layer) : QRect();
    }
}

int KinetEngine::programLayers(Media** layers, int max, QRect* covers) const
{
    int count = 0;
    for (int i = 0; i < kLayersMax && count < max; ++i) {
        // A layer's source that went leaves a gap (the detach hook clears it).
        if (Media* layer = m_programLayers[i].load()) {
            if (covers)
                covers[count] = m_programLayerCovers[i];
            layers[count++] = layer;
        }
    }
    return count;
}

bool KinetEngine::aloneOnProgram(Media* media)
{
    MediaPreset* preset = media ? media->mediaPreset() : nullptr;
    if (!preset || !media->enableVideo())
        return false;
    const int kind = preset->mediaInfo()->kind;
    if (kind == EnumType::MediaScene || kind == EnumType::MediaTicker || kind == EnumType::MediaAudioFile)
        return false;
    for (EffectModel& model : media->effectModels()) {
        if (model.isEnabled())
            return false;
    }
    {
        QMutexLocker lock(&m_fadeMutex);
        if (m_fade.black || m_fade.fading || m_fade.opacity < 1.0)
            return false;
    }
    const QList<GfxTransition*> buses = transitions();
    if (buses.isEmpty() || buses.at(0)->programMedia() != media)
        return false;
    GfxTransition* background = buses.at(0);
    const QSize canvas(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
    return background->state() == GfxTransition::Idle && !background->isSeekingActive()
           && !background->isStartPending() && background->programFillsCanvas(canvas);
}

bool KinetEngine::directCandidate(Media* media, bool& textureWanted, bool& viewsOnly, std::vector<Media*>& layers)
{
    if (!media || !m_directRoad.load() || ConversionPaths::current() != ConversionPath::Cpu || studioMode.load()
        || !m_snapshotRequests.isEmpty() || isOutputDelay() || !aloneOnProgram(media))
        return false;
    const QList<GfxTransition*> buses = transitions();
    const QSize canvas(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
    // The keyers from the lowest up, as the mix draws them over the background.
    layers.clear();
    for (int i = buses.size() - 1; i >= 1; --i) {
        GfxTransition* keyer = buses.at(i);
        if (keyer->state() != GfxTransition::Idle || keyer->isSeekingActive() || keyer->isStartPending())
            return false;
        if (!keyer->drawsProgram())
            continue;
        Media* layer = stillLayer(keyer, canvas);
        if (!layer || int(layers.size()) >= kLayersMax)
            return false;
        layers.push_back(layer);
    }
    bool clean = false;
    if (!programReadbacksDirect(&clean) || (clean && !layers.empty()))
        return false;
    // Views of the program or of the sources draw the texture; the preview (its mix or a view
    // drawing its source) only where a bus previews it while someone looks at the preview.
    const bool previewed = m_frameNeeds.preview && containsPreview(media);
    // A scene keyed over it may draw this very source (a title showing the clip in a window),
    // from its texture, as it renders each frame: the texture is drawn every frame then, or the
    // scene, and the recording with it, would show a picture the road left behind.
    const bool sceneLayer = std::any_of(layers.begin(), layers.end(), [](Media* layer) {
        return layer->mediaPreset()->mediaInfo()->kind == EnumType::MediaScene;
    });
    // A reader of a program mix (a projector of the clean program, which reads mix frame-buffer
    // 1 alone) has the mix drawn, and the mix draws from the texture: it wants it as a view of
    // the program does, or its picture would stand still while the recording goes on.
    textureWanted =
        m_frameNeeds.program || m_frameNeeds.programMix || m_frameNeeds.delaySource || previewed || sceneLayer;
    // No mix draws the texture when the program stands in for its own mix and the preview, where
    // it shows this source, is drawn by the views from its source as well. A monitor window that
    // shows a picture after every frame (a projector of the source, the multiview) is no view at
    // a view's pace: with one open the texture takes every picture.
    viewsOnly = !sceneLayer && !m_frameNeeds.programMix && !m_frameNeeds.everyFrame
                && (!previewed || m_previewStanding == media);
    return true;
}

QSize KinetEngine::monitorSize(Media* media, bool viewsOnly) const
{
    GLTexture* texture = media->texture();
    // The output delay's copy of the live program and the slot's other owners (a scene's object
    // sharing the source) draw the texture itself, as does any scene drawing a slot's picture.
    if (!viewsOnly || !texture || m_frameNeeds.delayMix || media->refCount() > 1)
        return QSize();
    for (Media* other : mediaList()) {
        MediaPreset* preset = other->mediaPreset();
        if (preset && preset->mediaInfo()->kind == EnumType::MediaScene && other->enableVideo())
            return QSize();
    }
    return MonitorScale::sizeFor(texture->rect().size(), m_frameNeeds.sourceDrawSize);
}

Media* KinetEngine::chooseDirect()
{
    Media* chosen = nullptr;
    bool textureWanted = true;
    bool viewsOnly = false;
    const QList<GfxTransition*> buses = transitions();
    // The keyers' pictures on air are watched every frame, whichever road it takes: one that
    // moves frame after frame is left to the mix.
    std::vector<Media*> keyed;
    for (int i = 1; i < buses.size(); ++i) {
        if (buses.at(i)->drawsProgram())
            if (Media* layer = buses.at(i)->programMedia())
                keyed.push_back(layer);
    }
    m_stillLayers.observe(keyed);
    if (!buses.isEmpty()) {
        Media* program = buses.at(0)->programMedia();
        if (directCandidate(program, textureWanted, viewsOnly, m_directLayers))
            chosen = program;
    }
    if (!chosen)
        m_directLayers.clear();
    // A texture only views draw (at most ViewPace's rate, well below the frame rate) takes every
    // other picture; the views show a picture at most one frame older than the program's. A
    // monitor window's picture after every frame is not such a view (FrameNeeds::everyFrame).
    const bool textureNow = textureWanted && (!viewsOnly || (m_frameStamp.frame & 1) == 0);
    // A slot's source may stand for the source that owns the texture: textures are compared.
    GLTexture* chosenTexture = chosen ? chosen->texture() : nullptr;
    if (chosenTexture) {
        chosenTexture->setDirectTake(textureNow ? GLTexture::DirectTake::WithTexture : GLTexture::DirectTake::Only);
        chosenTexture->setDirectSize(QSize(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height));
        chosenTexture->setMonitorSize(textureWanted ? monitorSize(chosen, viewsOnly) : QSize());
    }
    for (Media* media : mediaList()) {
        GLTexture* texture = media->texture();
        if (texture && texture != chosenTexture) {
            texture->setDirectTake(GLTexture::DirectTake::Off);
            texture->setMonitorSize(QSize());
        }
    }
    m_directOnly = chosen && !textureWanted;
    return chosen;
}
