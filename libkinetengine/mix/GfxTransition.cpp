/*
 * Runs one mix bus: it holds a preview and a program source, takes one to the other by a cut, a
 * timed effect or a lever, and supplies the picture and sound of both sides. A cut swaps the
 * sources at once, while a take with an effect is only requested, then started, stepped and ended
 * by processing(). seeking() moves the effect by hand instead, and processing() then merely draws
 * it. The two sources are guarded by m_mutex, and where the frame lock is needed too, it is taken
 * first.
 */
#include "libkinetengine/mix/GfxTransition.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/threads/GapWidening.h"
#include "libcommon/util/Utility.h"
#include "libkinetengine/audio/IAudioMixBus.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/mix/CrossFade.h"
#include "libkinetengine/mix/ITransition.h"
#include "libkinetengine/sources/Media.h"

#include <QPainter>

#include <utility>

GfxTransition::GfxTransition(int index, QMutex* frameLock)
    : QObject(nullptr), m_busIndex(index), m_frameLock(frameLock)
{
    GapWidening::watch(&m_mutex, MeetingPoint::BusLock);
}

GfxTransition::~GfxTransition()
{
    GapWidening::unwatch(&m_mutex);
}

// Replaces the bus's effect, or removes it when given null; refused while the current one plays.
// The pointer changes under m_mutex, so programMixingAudio, which holds that mutex, works with one
// effect throughout.
bool GfxTransition::setTransition(ITransition* transition)
{
    // The frame being drawn may be preparing or stepping the current effect: it ends first.
    QMutexLocker frame(m_frameLock);
    if (!transition)
        m_seekingActive.store(0);
    ITransition* current = m_transition.load();
    if (current && current->playState() == ITransition::Playing)
        return false;
    {
        QMutexLocker lock(&m_mutex);
        m_transition.store(transition);
    }
    m_needsVirtualUpdate.store(true);
    m_preparePending.store(transition != nullptr);
    return true;
}

// Takes the effect off the bus even in mid-take, where setTransition would refuse. False means the
// bus did not hold it.
bool GfxTransition::releaseTransition(ITransition* effect)
{
    // Only this thread changes the effect: one the bus does not hold is left alone at once.
    if (!effect || m_transition.load() != effect)
        return false;
    bool told = false;
    {
        QMutexLocker frame(m_frameLock);
        const bool playing = effect->playState() == ITransition::Playing;
        // Worked out before the flags are cleared below, as it decides whether the effect is
        // rewound and followers are told. A pending start or an active lever counts too.
        const bool moving = playing || m_seekingActive.load() != 0 || m_startPending.load() != 0 ||
                            m_state.load() != Idle;
        if (playing)
            effect->stop();
        {
            QMutexLocker lock(&m_mutex);
            if (playing) {
                // As the take's last frame would have left the bus: the incoming source at its
                // full level on program.
                if (m_preview)
                    m_preview->setVolume(128);
                if (isKeyer())
                    m_previewVisible.store(false);
                swapLocked(effect->reverse());
            }
            m_transition.store(nullptr);
            m_seekingActive.store(0);
            m_startPending.store(0);
            m_state.store(Idle);
            m_needsVirtualUpdate.store(true);
            m_preparePending.store(false);
        }
        if (moving) {
            m_takeSteps.fetch_add(1);
            m_leverMoves.fetch_add(1);
            told = true;
            effect->resetFrame();
        }
    }
    // Told once nothing is held: whoever follows the bus may take its locks.
    if (told)
        emit transitionState(m_busIndex, Idle, false, 0.0);
    return true;
}

void GfxTransition::setTimeScale(double scale)
{
    m_timeScale.store(scale);
    if (m_transition.load())
        m_preparePending.store(true);
}

// Readies a resting effect for its next take. The request is consumed before the checks, so one
// refused during a take is not retried by itself; endTake and the finishing call of seeking() ask
// again.
bool GfxTransition::prepareTransition()
{
    if (!m_preparePending.exchange(false))
        return false;
    ITransition* effect = m_transition.load();
    // A take or a T-bar under way keeps its effect as it is.
    if (!effect || m_state.load() != Idle || m_seekingActive.load() || m_startPending.load() ||
        effect->playState() == ITransition::Playing || effect->currentFrame() != effect->startFrame())
        return false;
    // Stretched to the take's length here, not by the take.
    effect->setTimeScale(m_timeScale.load());
    effect->resetFrame();
    {
        QMutexLocker lock(&m_mutex);
        virtualTextureUpdate();
    }
    // Its first picture drawn now, out of sight (the bus paints the effect only while it
    // plays): what the first draw makes (the scene's pictures, frame-buffers, programs) is
    // made here, not in the take's first frame.
    effect->render();
    return true;
}

Media* GfxTransition::previewMedia()
{
    QMutexLocker lock(&m_mutex);
    return m_preview;
}

Media* GfxTransition::programMedia()
{
    QMutexLocker lock(&m_mutex);
    return m_program;
}

void GfxTransition::setPreview(Media* media, bool visible)
{
    m_previewVisible.store(visible && media != nullptr);
    {
        QMutexLocker lock(&m_mutex);
        m_preview = media;
    }
    if (m_transition.load()) {
        updateVirtualTexture();
        // The effect draws its new source once before the take.
        m_preparePending.store(true);
    }
}

void GfxTransition::setProgram(Media* media)
{
    {
        QMutexLocker lock(&m_mutex);
        m_program = media;
    }
    if (m_transition.load()) {
        updateVirtualTexture();
        m_preparePending.store(true);
    }
}

void GfxTransition::updateVirtualTexture()
{
    QMutexLocker lock(&m_mutex);
    virtualTextureUpdate();
}

// Call with m_mutex held, as both sources are read. The effect ends with the program in slot 0 and
// the preview in slot 1; for a keyer slot 0 is empty.
void GfxTransition::virtualTextureUpdate()
{
    ITransition* effect = m_transition.load();
    if (!effect)
        return;
    if (isKeyer()) {
        effect->setVirtualTexture(1, m_program);
        effect->setVirtualTexture(0, nullptr);
    } else {
        effect->setVirtualTexture(0, m_program);
    }
    effect->setVirtualTexture(1, m_preview);
    m_needsVirtualUpdate.store(false);
}

void GfxTransition::reset()
{
    QMutexLocker lock(&m_mutex);
    m_preview = nullptr;
    m_program = nullptr;
}

bool GfxTransition::detach(Media* media)
{
    if (!media)
        return false;
    QMutexLocker lock(&m_mutex);
    bool held = false;
    // Both sides are checked, since a swap can leave the same source on preview and program.
    if (m_preview == media) {
        m_preview = nullptr;
        held = true;
    }
    if (m_program == media) {
        m_program = nullptr;
        held = true;
    }
    if (held)
        virtualTextureUpdate(); // the effect lets go of the picture too
    return held;
}

// Call with m_mutex held. Preview A and program B become program A and preview B; with no program,
// A ends on both sides, and with no preview both end empty. A keyer shows its key by having it on
// both sides, so a backwards swap clears both.
void GfxTransition::swapLocked(bool backwards)
{
    Media* p = m_preview;
    Media* q = m_program;
    m_program = p;
    if (!p)
        m_preview = nullptr;
    else if (q)
        m_preview = q;
    else
        m_preview = p;
    if (isKeyer() && backwards) {
        m_preview = nullptr;
        m_program = nullptr;
    } else if (m_preview) {
        // A fade may have left this source silent; it gets its full level back for its next use.
        m_preview->setVolume(128);
    }
    m_needsVirtualUpdate.store(true);
}

// Starts a take. With an effect and no cut it only sets m_startPending, and processing() starts
// the effect later; otherwise the swap is complete on return.
void GfxTransition::startTransition(bool cut)
{
    QMutexLocker lock(&m_mutex);
    // Cleared first, because processing() does not look at m_startPending while the lever is
    // active.
    m_seekingActive.store(0);
    if (!m_preview && !m_program) {
        m_state.store(Idle);
        emit transitionState(m_busIndex, Idle, false, 0.0);
        return;
    }
    ITransition* effect = m_transition.load();
    if (effect) {
        if (effect->playState() == ITransition::Playing)
            return;
        if (!cut) {
            m_startPending.store(1);
            return;
        }
    }
    if (m_preview)
        m_preview->setVolume(128);
    m_state.store(TakeRunning);
    // The flag is true for a take completed within this call, false for one carried by an effect.
    emit transitionState(m_busIndex, TakeRunning, true, 0.0);
    if (!isKeyer()) {
        Media* p = m_preview;
        Media* q = m_program;
        m_program = p;
        m_preview = !p ? nullptr : (q ? q : p);
        m_needsVirtualUpdate.store(true);
    } else {
        // A keyer toggles: a shown key leaves both sides empty, a waiting one goes onto both.
        if (m_program) {
            m_program = nullptr;
            m_preview = nullptr;
        } else {
            m_program = m_preview;
        }
        m_previewVisible.store(false);
        m_needsVirtualUpdate.store(true);
    }
    m_state.store(Idle);
    m_takeSteps.fetch_add(1);
    emit transitionState(m_busIndex, Idle, true, 0.0);
}

// Starts the requested effect. With neither source present it does not start, and the take is
// dropped, as processing() clears the request either way.
void GfxTransition::startTransitionProcessing()
{
    ITransition* effect = m_transition.load();
    if (!effect)
        return;
    QMutexLocker lock(&m_mutex);
    // Silent until processing() sets the level from the effect's frame, so a key does not come in
    // at full volume.
    if (isKeyer() && m_preview)
        m_preview->setVolume(0);
    virtualTextureUpdate();
    if (!m_preview && !m_program)
        return;
    const int e = effect->endFrame();
    const int c = effect->currentFrame();
    if (c == 0 || c == e)
        effect->setTimeScale(m_timeScale.load());
    // A key on both sides is already shown, so this take removes it by running the effect
    // backwards.
    const bool reverse = isKeyer() && m_preview && m_program;
    effect->start(reverse);
    m_state.store(TakeRunning);
    m_takeSteps.fetch_add(1);
}

void GfxTransition::setCrossFade(Media* outgoing, Media* incoming, ITransition* effect)
{
    const int e = effect->endFrame();
    const int c = effect->currentFrame();
    if (e < c)
        return;
    const CrossFadeVolumes v = crossFadeVolumes(e, c);
    if (outgoing)
        outgoing->setVolume(v.outgoing);
    // Set last on purpose of the result: with one source on both sides, as in a keyer's reverse
    // run, this level is the one that stays, and it falls as the frames count down.
    if (incoming)
        incoming->setVolume(v.incoming);
}

// Draws the lever's picture ahead of processing(), which then skips its own decodeVideo for that
// frame.
void GfxTransition::drawLeverPosition(bool now)
{
    ITransition* effect = m_transition.load();
    m_leverPositionDrawn = now && effect && m_seekingActive.load();
    if (!m_leverPositionDrawn)
        return;
    // The moves before the picture: one that comes while it is drawn makes the next frame's
    // record differ, so that frame draws and mixes it.
    m_leverDrawn = m_leverMoves.load();
    effect->decodeVideo();
}

// Steps the bus by one frame. An active lever comes first: the effect is drawn where it stands,
// and neither a pending start nor a running take goes on.
void GfxTransition::processing()
{
    ITransition* effect = m_transition.load();
    const bool drawn = std::exchange(m_leverPositionDrawn, false);
    if (m_seekingActive.load()) {
        if (effect && !drawn)
            effect->decodeVideo();
        return;
    }
    if (m_startPending.load()) {
        // Cleared once the take runs (isTaking).
        startTransitionProcessing();
        m_startPending.store(0);
    }
    if (!effect || m_state.load() != TakeRunning)
        return;
    {
        QMutexLocker lock(&m_mutex);
        // The levels belong to the frame the effect stands at before decodeVideo; the time
        // reported below is read after it.
        setCrossFade(m_program, m_preview, effect);
    }
    if (effect->playState() == ITransition::Playing) {
        effect->decodeVideo();
        const int e = effect->endFrame();
        const int c = effect->currentFrame();
        const double rate = m_frameRate.load();
        // A reversed effect counts down, so its elapsed frames are measured from the end: frame 20
        // of 50 at 25 frames a second is 0.8 s forwards and 1.2 s in reverse.
        const double frames = effect->reverse() ? double(e - c) : double(c);
        emit transitionState(m_busIndex, TakeRunning, false, rate > 0.0 ? frames / rate : 0.0);
        // The frame that drew the effect's last picture ends the take: this frame's mix shows
        // the incoming source, never the outgoing one again.
        if (effect->playState() != ITransition::Playing)
            endTake(effect);
    } else if (effect->playState() == ITransition::Stopped) {
        // An effect found already stopped still needs its take ended, or the state would stay at
        // TakeRunning.
        endTake(effect);
    }
}

// The order matters: the last fade reads the effect's frame and the sources' old sides, so it
// comes before the swap and resetFrame. The mutex is released before the signal, so a directly
// connected slot can take it.
void GfxTransition::endTake(ITransition* effect)
{
    if (isKeyer())
        m_previewVisible.store(false);
    effect->stop();
    const bool r = effect->reverse();
    {
        QMutexLocker lock(&m_mutex);
        // The sound as at the effect's last frame: the incoming source at its full level.
        setCrossFade(m_program, m_preview, effect);
        swapLocked(r);
    }
    effect->resetFrame();
    m_state.store(Idle);
    m_takeSteps.fetch_add(1);
    // The next take's sources (the two just swapped) are drawn once before it.
    m_preparePending.store(true);
    emit transitionState(m_busIndex, Idle, false, 0.0);
}

void GfxTransition::finishTransition(bool reversed)
{
    QMutexLocker lock(&m_mutex);
    swapLocked(reversed);
}

// Moves the effect by hand, or ends the move when finish is set. The finishing call swaps the
// sources; ending at 0 seconds counts as backwards, which clears both sides of a keyer.
void GfxTransition::seeking(bool finish, double seconds, int percent)
{
    ITransition* effect = m_transition.load();
    if (!effect)
        return;
    if (finish) {
        if (isKeyer())
            m_previewVisible.store(false);
        m_seekingActive.store(0);
        {
            QMutexLocker lock(&m_mutex);
            swapLocked(seconds == 0.0);
        }
        effect->resetFrame();
        m_state.store(Idle);
        m_preparePending.store(true);
        m_leverMoves.fetch_add(1);
        emit transitionState(m_busIndex, Idle, false, 0.0);
        return;
    }
    QMutexLocker lock(&m_mutex);
    // Sources changed since the last update reach the effect here; its length and TakeRunning are
    // set only then, and only with a source present.
    if (m_needsVirtualUpdate.load()) {
        virtualTextureUpdate();
        if (m_preview || m_program) {
            effect->setTimeScale(m_timeScale.load());
            m_state.store(TakeRunning);
        }
    }
    // With the same preset on both sides, a bus that is no keyer leaves the levels alone, so the
    // sound does not dip. The null tests must precede the comparison, which reads both sources.
    const bool differentSources =
        !m_preview || !m_program || m_preview->mediaPreset() != m_program->mediaPreset();
    if (isKeyer() || differentSources)
        setCrossFade(m_program, m_preview, effect);
    if (percent == 100) {
        if (isKeyer())
            m_previewVisible.store(false);
        // The fade above used the effect's frame before this move, so the end position sets the
        // incoming source to full itself.
        if (m_preview)
            m_preview->setVolume(128);
        m_state.store(Idle);
        effect->seeking(seconds, 100);
    } else {
        effect->seeking(seconds, percent);
    }
    m_seekingActive.store(1);
    m_leverMoves.fetch_add(1);
}

// Lets go of the lever without finishing: the sources are not swapped and the effect keeps its
// frame.
void GfxTransition::seekingClear()
{
    m_seekingActive.store(0);
    m_state.store(Idle);
    m_leverMoves.fetch_add(1);
}

void GfxTransition::emitState(int state, bool flag, double value)
{
    emit transitionState(m_busIndex, state, flag, value);
}

void GfxTransition::preview(QPainter* painter)
{
    if (isKeyer() && !m_previewVisible.load())
        return;
    Media* media = previewMedia();
    render(painter, media);
}

// Whether the effect's picture stands in for the program source. Outside a keyer an effect at
// frame 0 does not, so the source itself is drawn. It takes no lock and can be called with m_mutex
// held.
bool GfxTransition::effectOnProgram() const
{
    ITransition* effect = m_transition.load();
    return effect && (effect->playState() == ITransition::Playing || m_seekingActive.load()) &&
           (isKeyer() || effect->currentFrame() > 0);
}

void GfxTransition::program(QPainter* painter)
{
    if (effectOnProgram()) {
        render(painter, m_transition.load()->media());
        return;
    }
    render(painter, programMedia());
}

bool GfxTransition::drawsProgram()
{
    QMutexLocker lock(&m_mutex);
    if (effectOnProgram())
        return m_transition.load()->media() != nullptr;
    // Read directly, since programMedia() would lock m_mutex again while it is held here.
    return m_program != nullptr;
}

// Returns the source's frame-buffer when a plain copy gives the whole canvas, else null, and the
// caller has to draw. A 1280x720 picture on a 1920x1080 canvas is refused even where fillsCanvas
// accepts it.
GLFramebufferObject* GfxTransition::oneToOne(Media* media, const QSize& canvas)
{
    // A picture filling the canvas at the canvas's own size, in a frame-buffer of that size.
    if (!fillsCanvas(media, canvas))
        return nullptr;
    GLTexture* texture = media->texture();
    if (texture->rect().size() != canvas || texture->textureFbo()->size() != canvas)
        return nullptr;
    return texture->textureFbo();
}

GLFramebufferObject* GfxTransition::programBlitSource(const QSize& canvas, double opacity)
{
    // A translucent program has to be blended, which a plain copy cannot do.
    if (opacity < 1.0)
        return nullptr;
    // An effect's picture filling the canvas is copied as a source's is: drawn over the cleared
    // frame-buffer it would give the same pixels in one more pass over the whole frame.
    if (effectOnProgram())
        return oneToOne(m_transition.load()->media(), canvas);
    return oneToOne(programMedia(), canvas);
}

bool GfxTransition::programFillsCanvas(const QSize& canvas)
{
    return !effectOnProgram() && fillsCanvas(programMedia(), canvas);
}

bool GfxTransition::previewFillsCanvas(const QSize& canvas)
{
    if (isKeyer() && !m_previewVisible.load())
        return false;
    return fillsCanvas(previewMedia(), canvas);
}

// Whether drawing the source covers the whole canvas: it must be uncropped, unflipped, unrotated
// and at the origin. Its size may differ from the canvas as long as the fitted rectangle comes out
// as the whole canvas.
bool GfxTransition::fillsCanvas(Media* media, const QSize& canvas)
{
    if (!media || canvas.isEmpty())
        return false;
    MediaPreset* preset = media->mediaPreset();
    GLTexture* texture = media->texture();
    if (!preset || !texture || !texture->enableTexture() || !texture->textureFbo())
        return false;
    const QRect picture = texture->rect();
    // A scene is taken whole without asking for its crop rectangle, as in render().
    const QRect source = preset->mediaInfo()->kind == EnumType::MediaScene ? picture : media->renderCropRect();
    const QRect whole(QPoint(0, 0), canvas);
    if (source != picture || picture.topLeft() != QPoint(0, 0) || media->flip() || media->rotate() != 0)
        return false;
    return Utility::calculateDimensions(whole, source.size()) == whole;
}

GLFramebufferObject* GfxTransition::previewBlitSource(const QSize& canvas)
{
    if (isKeyer() && !m_previewVisible.load())
        return nullptr;
    return oneToOne(previewMedia(), canvas);
}

// Draws the source fitted into the painter's window. Without a preset, an enabled texture or a
// non-empty source rectangle, nothing is painted.
void GfxTransition::render(QPainter* painter, Media* media)
{
    if (!painter || !media)
        return;
    MediaPreset* preset = media->mediaPreset();
    GLTexture* texture = media->texture();
    if (!preset || !texture || !texture->enableTexture())
        return;
    const QRect source = preset->mediaInfo()->kind == EnumType::MediaScene ? texture->rect() : media->renderCropRect();
    if (source.isEmpty())
        return;
    const QRect window = painter->window();
    const QRect fitted = Utility::calculateDimensions(window, source.size());
    texture->drawTexture(painter, window, fitted, source, media->flip(), media->rotate());
}

// Whether a source is heard on the program side. The headphone mix needs both switches here,
// whereas previewMixingAudio asks only for the headphone one.
bool GfxTransition::qualifies(Media* media, int mode) const
{
    if (!media || !media->audioBuffer())
        return false;
    if (mode == IAudioMixBus::MainMix)
        return media->enableAudioMixing();
    if (mode == IAudioMixBus::HeadphoneMix)
        return media->enableAudioMixing() && media->enableAudioHeadphone();
    return false;
}

// Adds the preview source's sound and returns its preset, or null when nothing was mixed; a bus
// without an effect gives no preview sound. m_mutex stays held while mixing, so detach() waits
// until the buffer has been read.
MediaPreset* GfxTransition::previewMixingAudio(unsigned char* buffer, int size, int mode)
{
    if (!m_transition.load() || (mode != IAudioMixBus::MainMix && mode != IAudioMixBus::HeadphoneMix))
        return nullptr;
    QMutexLocker lock(&m_mutex);
    Media* p = m_preview;
    if (!p || !p->audioBuffer())
        return nullptr;
    const bool wanted = mode == IAudioMixBus::MainMix ? p->enableAudioMixing() : p->enableAudioHeadphone();
    if (!wanted)
        return nullptr;
    // Full level, not the source's own volume, which a fade may have lowered.
    mixAudioS16(buffer, p->audioBuffer(), size, 128);
    return p->mediaPreset();
}

MediaPreset* GfxTransition::programMixingAudio(unsigned char* buffer, int size, int mode)
{
    if (mode != IAudioMixBus::MainMix && mode != IAudioMixBus::HeadphoneMix)
        return nullptr;
    // The effect as the bus mutex holds it: one let go of is gone from the bus before its
    // owner deletes it.
    QMutexLocker lock(&m_mutex);
    ITransition* effect = m_transition.load();
    const bool seeking = m_seekingActive.load() != 0;
    if (effect && (effect->playState() == ITransition::Playing || seeking)) {
        // The preview side joins while a take runs, or under the lever when the program side is
        // empty, at the volume the fade gave it.
        if (qualifies(m_preview, mode) && (m_state.load() == TakeRunning || (seeking && !m_program)))
            mixAudioS16(buffer, m_preview->audioBuffer(), size, m_preview->volume());
        if (qualifies(m_program, mode))
            mixAudioS16(buffer, m_program->audioBuffer(), size, m_program->volume());
        // Both sources may be in the mix, so no single preset is returned for it.
        return nullptr;
    }
    if (qualifies(m_program, mode)) {
        mixAudioS16(buffer, m_program->audioBuffer(), size, m_program->volume());
        return m_program->mediaPreset();
    }
    return nullptr;
}
