// The direct road of a lone program picture on the software renderer. While the program is one
// source filling the canvas (at its own size or scaled to it, the same shape) with nothing drawn
// over it or instead of it (no keyer, effect, take, fade, crop, mirror or turn) and the program
// is read back only as the encoders' NV12 at the canvas size, the source's decoded 4:2:0
// picture stands for that read-back: no draw and no read. In place of the read-back's packing
// the uploader lays the picture as NV12 (DirectScale): a sample inside what the mix's RGB can
// show is copied as it is, one outside it is held to it as the mix's road through RGB holds it
// (CpuConvert::yuv420ToNv12, in luma code values with no RGB picture), at the picture's own
// size, and the held picture is scaled to the canvas where it is smaller or larger. Its
// texture is left out as well while no view, preview or snapshot shows it. The choice is made
// each frame before the sources decode, so the mix road takes over on the frame after anything
// else comes on air, and gives way again after it.

#include "libkinetengine/engine/KinetEngine.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/sources/Media.h"

bool KinetEngine::directCandidate(Media* media, bool& textureWanted, bool& viewsOnly)
{
    if (!media || !m_directRoad.load() || ConversionPaths::current() != ConversionPath::Cpu || studioMode.load()
        || !m_snapshotRequests.isEmpty() || isOutputDelay())
        return false;
    MediaPreset* preset = media->mediaPreset();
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
    if (background->state() != GfxTransition::Idle || background->isSeekingActive() || background->isStartPending()
        || !background->programFillsCanvas(canvas))
        return false;
    for (int i = 1; i < buses.size(); ++i) {
        GfxTransition* keyer = buses.at(i);
        if (keyer->drawsProgram() || keyer->state() != GfxTransition::Idle || keyer->isSeekingActive()
            || keyer->isStartPending())
            return false;
    }
    if (!programReadbacksDirect())
        return false;
    // Views of the program or of the sources draw the texture; the preview (its mix or a view
    // drawing its source) only where a bus previews it while someone looks at the preview.
    const bool previewed = m_frameNeeds.preview && containsPreview(media);
    textureWanted = m_frameNeeds.program || m_frameNeeds.delaySource || previewed;
    // No mix draws the texture when the program stands in for its own mix and the preview, where
    // it shows this source, is drawn by the views from its source as well.
    viewsOnly = !m_frameNeeds.programMix && (!previewed || m_previewStanding == media);
    return true;
}

Media* KinetEngine::chooseDirect()
{
    Media* chosen = nullptr;
    bool textureWanted = true;
    bool viewsOnly = false;
    if (!transitions().isEmpty()) {
        Media* program = transitions().at(0)->programMedia();
        if (directCandidate(program, textureWanted, viewsOnly))
            chosen = program;
    }
    // A texture only views draw (at most ViewPace's rate, well below the frame rate) takes every
    // other picture; the views show a picture at most one frame older than the program's.
    const bool textureNow = textureWanted && (!viewsOnly || (m_frameStamp.frame & 1) == 0);
    // A slot's source may stand for the source that owns the texture: textures are compared.
    GLTexture* chosenTexture = chosen ? chosen->texture() : nullptr;
    if (chosenTexture) {
        chosenTexture->setDirectTake(textureNow ? GLTexture::DirectTake::WithTexture : GLTexture::DirectTake::Only);
        chosenTexture->setDirectSize(QSize(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height));
    }
    for (Media* media : mediaList()) {
        GLTexture* texture = media->texture();
        if (texture && texture != chosenTexture)
            texture->setDirectTake(GLTexture::DirectTake::Off);
    }
    m_directOnly = chosen && !textureWanted;
    return chosen;
}
