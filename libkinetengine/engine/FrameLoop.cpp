// The engine's processing and download thread bodies: one frame per pulse.

#include "libkinetengine/engine/KinetEngine.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libcommon/timing/RenderAnalysis.h"
#include "libkinetengine/audio/AudioMixer.h"
#include "libkinetengine/engine/EngineContext.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/engine/MixRecord.h"
#include "libkinetengine/engine/WorkerThread.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/FboRetirement.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/GpuPasses.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/mix/ITransition.h"
#include "libkinetengine/playback/player/MediaState.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/OutputDelay.h"

#include <QCoreApplication>
#include <QGLFramebufferObject>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {
void blitColour(GLFramebufferObject* target, GLFramebufferObject* source, const QRect& rect)
{
    if (target && source) {
        GpuPasses::count(GpuPasses::Pass::Blit);
        QGLFramebufferObject::blitFramebuffer(target, rect, source, rect, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
}

void clearColour(GLFramebufferObject* target)
{
    GpuPasses::count(GpuPasses::Pass::Clear);
    target->bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    target->release();
}

// A fade goes to opaque black: the picture is covered with black at 1 - opacity, so the faded
// program (and an output carrying alpha) is black, never transparent.
void coverWithBlack(GLFramebufferObject* target, double opacity)
{
    if (!target || opacity >= 1.0)
        return;
    QPainter painter(target);
    painter.setOpacity(std::clamp(1.0 - opacity, 0.0, 1.0));
    painter.fillRect(QRect(QPoint(0, 0), target->size()), Qt::black);
}
} // namespace

void KinetEngine::processingThread()
{
    WorkerThread* thread = m_processingThread;
    if (!m_processingContext->makeCurrent()) {
        qCritical() << "processingThread: the processing context cannot be made current";
        return;
    }
    thread->waitThread(ULONG_MAX);
    while (!thread->isExitThread()) {
        const qint64 pulses = m_pulses.load();
        const qint64 asked = MonotonicClock::system().nowMicros();
        m_canvasChangeMutex.lock();
        const qint64 waited = MonotonicClock::system().nowMicros() - asked;
        qint64 longest = m_longestCanvasWait.load(std::memory_order_relaxed);
        while (waited > longest && !m_longestCanvasWait.compare_exchange_weak(longest, waited, std::memory_order_relaxed)) {
        }
        if (m_initialized.load() != 0)
            renderFrame();
        // A pending canvas change is applied between two frames; one that fails keeps the old
        // canvas and frames go on.
        if (m_canvasChanging.load() != 0) {
            canvasChange();
            m_programSource.store(nullptr);
            setProgramLayers({});
            m_stillLayers.clear();
            m_previewSource.store(nullptr);
            m_stillMixed = false;
            m_previewBlank = false;
        }
        m_canvasChangeMutex.unlock();
        // An output about to take its first frame has its read-backs made after this frame.
        servePreparations();
        // A picture read for a window is published once the driver has finished it, not at the
        // next frame; a pulse that came meanwhile (one given by hand too) makes the next frame.
        const bool pulsedMeanwhile = publishFinishedRead(pulses);
        // A pulse that came while the frame was drawn is not lost: the next frame follows at
        // once, after a short pause that lets a waiting change take the canvas-change mutex.
        // On its own pulse only; pulses given by hand each make one frame.
        if ((!m_manualPulse && m_pulses.load() != pulses) || pulsedMeanwhile)
            thread->waitThread(1);
        else
            thread->waitThread(ULONG_MAX);
    }
    if (m_windowReadFence)
        QOpenGLContext::currentContext()->extraFunctions()->glDeleteSync(static_cast<GLsync>(m_windowReadFence));
    m_windowReadFence = nullptr;
    m_processingContext->doneCurrent();
    // Back to the user-interface thread, which frees the GPU objects at shutdown.
    m_processingContext->moveToThread(QCoreApplication::instance()->thread());
}

void KinetEngine::renderFrame()
{
    // Frame-buffers of sources deleted on other threads are freed here, by their own context.
    FboRetirement::collect();
    m_renderAnalysis->startTimer(0);
    m_frameStamp.frame += 1;
    m_frameStamp.tickMicros = MonotonicClock::system().nowMicros();
    // The frame is drawn for the last pulse given; a tick late by its wake still knows its period.
    m_frameStamp.pulse = m_manualPulse ? 0 : m_pulses.load();
    // The periods since the frame before by the clock; a pause in drawing (a load, a stopped
    // pulse) is no frame that passed: the first frame after it is one period on, and the clock
    // goes on from the moment that frame has been drawn.
    if (m_framePaceRestart.exchange(false))
        m_framePace.restart();
    m_framePace.setClock(m_pulseClock);
    const int passed = m_framePace.tick(m_frameStamp.frameRate);
    m_frameStamp.framesPassed = m_manualPulse && !m_pulseClock ? 1 : passed;
    m_frameStamp.phase = !m_frameStamp.highRate ? 1 : ((m_frameStamp.frame & 1) ? 1 : 2);
    m_frameStamp.deckLinkUpdates = 0;
    // Before anything of the frame reads the buses: a change that lands while the frame is drawn
    // shows in its stamp (markMixed).
    m_frameBuses = busSignature(transitions());

    m_frameNeeds = frameNeeds();
    m_previewStanding =
        previewStandIn(QSize(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height));
    m_directMedia = chooseDirect();
    chooseProgramBytes();
    updateInputs();
    m_directFrame = m_directMedia && m_directMedia->texture() && m_directMedia->texture()->directCurrent();

    // A scene source draws its picture only when it can have changed; one that drew nothing
    // leaves its texture as the mix last saw it.
    for (Media* media : mediaList()) {
        MediaPreset* preset = media->mediaPreset();
        if (preset && preset->mediaInfo()->kind == EnumType::MediaScene && media->decodeVideo(&m_frameStamp))
            notePicture(media);
    }

    const bool studio = studioMode.load();
    drawLeverPositions(studio);
    // The fade steps every frame, mixed or not, for the sound and the frames that follow.
    m_frameBlack = false;
    m_frameOpacity = studio ? m_programOpacity.load() : stepFade(&m_frameBlack);
    if (stillFrame(studio)) {
        // Nothing to mix: the mix frame-buffers hold this frame's picture already, and the
        // sources standing for the mixes stand as on the frame that mixed it. The outputs read
        // that picture again: every frame period has its frame, a repeated one.
        if (m_delayLiveBehind)
            updateDelayLive();
        m_delayLiveBehind = false;
    } else {
        updateDelayLive();
        // The switched-off delay took the last frame's program: this frame's follows.
        m_delayLiveBehind = true;
        m_programUndrawn = false;
        // The mixes that come out of this frame as out of the last mixed one are drawn again but
        // are no new picture: they are not stamped as drawn (a reader that copies a mix only when
        // it is drawn anew, the studio's canvas, takes none).
        const bool recorded = m_stillMixed && m_frameRecorded;
        m_programAsLast = recorded && m_frameRecord.sameProgram(m_lastMix);
        m_previewAsLast = recorded && m_frameRecord.samePreview(m_lastMix);
        m_stillMixed = false; // until this frame's mix is done
        if (studio)
            renderStudioBus();
        else
            renderMixBuses();
    }

    for (IVideoRender* render : videoRenders())
        render->mixing();

    requestReadbacks();
    m_readbacksAsked.store(m_frameStamp.frame, std::memory_order_release);
    m_directMedia = nullptr;
    m_directFrame = false;
    m_bytesMedia = nullptr;
    glFlush();
    m_framesRendered.fetch_add(1);
    m_framePace.drawn();
    if (m_downloadThread) {
        m_downloadPending.store(true, std::memory_order_release);
        m_downloadThread->wakeThread();
    }
    m_renderAnalysis->stopTimer(0);
    m_renderAnalysis->elapsedTimer(0);
}

void KinetEngine::publishReadWhenDone()
{
    // The processing thread's own: a source drawn by hand elsewhere (a test) has nothing to wait for.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || QThread::currentThread() != m_processingThread)
        return;
    // A fence waited for already stands for the read it was put after; a read started since is
    // waited for once that one has passed (its source asks again at the next frame).
    if (!m_windowReadFence)
        m_windowReadFence = context->extraFunctions()->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void KinetEngine::tellPicturesPublished()
{
    // The processing thread's own, as publishReadWhenDone: a source drawn by hand elsewhere (a
    // test) holds no frame the renders' list is read under.
    if (QThread::currentThread() != m_processingThread)
        return;
    for (IVideoRender* render : videoRenders())
        render->picturesPublished();
}

bool KinetEngine::publishFinishedRead(qint64 framePulses)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!m_windowReadFence || !context)
        return false;
    QOpenGLExtraFunctions* gl = context->extraFunctions();
    const auto fence = static_cast<GLsync>(m_windowReadFence);
    // Waited for in short steps, no lock held: a pulse ends the wait within a step (the frame
    // it starts looks at the read as every frame does), and so does the end of the thread. A
    // pulse that came while the frame was drawn has the read looked at once, with no wait.
    constexpr GLuint64 kStepNanos = 1000000;
    const qint64 pulses = m_pulses.load();
    const bool behind = !m_manualPulse && pulses != framePulses;
    GLenum state = gl->glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
    while (state == GL_TIMEOUT_EXPIRED && !behind && m_pulses.load() == pulses &&
           !m_processingThread->isExitThread())
        state = gl->glClientWaitSync(fence, 0, kStepNanos);
    const bool pulsed = m_pulses.load() != pulses;
    if (state == GL_TIMEOUT_EXPIRED)
        return pulsed;
    gl->glDeleteSync(fence);
    m_windowReadFence = nullptr;
    if (state == GL_WAIT_FAILED)
        return pulsed;
    // The sources and renders are listed and live under the canvas lock, as in a frame; only
    // the mapping of finished buffers and a queued call run under it.
    QMutexLocker lock(&m_canvasChangeMutex);
    int published = 0;
    for (Media* media : mediaList())
        published += media->publishReads();
    if (published > 0)
        for (IVideoRender* render : videoRenders())
            render->picturesPublished();
    return pulsed || m_pulses.load() != pulses;
}

void KinetEngine::notePicture(Media* media)
{
    media->notePicture();
    if (GLTexture* texture = media->texture())
        texture->notePicture();
}

void KinetEngine::updateDelayLive()
{
    if (!m_outputDelay)
        return;
    // The last program picture: the mix, or the source that stood for it. Views that draw
    // sources themselves show that source in the switched-off delay's place, so it is copied
    // only for a bus or another reader of the delay's own picture.
    GLFramebufferObject* live = m_textureManager->fbos(m_programFramebuffer.load());
    QRect liveRect;
    bool wanted = m_frameNeeds.delaySource;
    Media* standing = m_programSource.load();
    GLTexture* standingTexture = standing ? standing->texture() : nullptr;
    if (standingTexture && standingTexture->textureFbo()) {
        live = standingTexture->textureFbo();
        liveRect = standingTexture->rect();
        // Layers over the source are the views' own drawing: a reader of the delay's picture
        // that came with this frame has the mix drawn, and takes it from the next one.
        Media* layer = nullptr;
        wanted = m_frameNeeds.delayMix && programLayers(&layer, 1) == 0;
    }
    m_outputDelay->updateVideo(live, wanted, liveRect);
}

double KinetEngine::stepFade(bool* black)
{
    double opacity;
    {
        QMutexLocker lock(&m_fadeMutex);
        if (black)
            *black = m_fade.black;
        const double rate = m_projectPreset.videoOutput()->frameRate;
        int periods = int(m_frameStamp.framesPassed);
        bool step = true;
        if (m_fadeAskedMicros >= 0) {
            // A fade just asked for counts the periods since the request: those that passed
            // before it are no part of its time. A frame whose time came before the request
            // (it was being drawn meanwhile) shows the opacity as it was.
            const qint64 since = m_framePace.tickedAt() - m_fadeAskedMicros;
            if (since < 0) {
                step = false;
            } else {
                const int sinceRequest = rate > 0.0 ? int(std::floor(double(since) * rate / 1e6 + 0.5)) : 1;
                periods = std::clamp(sinceRequest, 1, std::max(1, periods));
                m_fadeAskedMicros = -1;
            }
        }
        opacity = step ? EngineRules::fadeStep(m_fade, rate, periods) : m_fade.opacity;
    }
    m_programOpacity.store(opacity);
    if (m_audioMixer)
        m_audioMixer->setProgramOpacity(opacity);
    return opacity;
}

void KinetEngine::drawLeverPositions(bool studio)
{
    // An effect the T-bar holds draws its position before the frame's record is taken, so that
    // a frame whose lever, sources and effect picture stand still is not mixed. Only while no
    // other effect draws this frame (a take, a first picture before one) and no two held
    // effects draw into one texture: effects may share their texture, so each of those draws
    // just before its bus paints, as without this step; such a frame is mixed anyway. The
    // studio's page mixes the background bus alone.
    const QList<GfxTransition*> buses = transitions();
    bool ahead = true;
    std::vector<const GLTexture*> held;
    for (int i = 0; i < buses.size() && ahead; ++i) {
        GfxTransition* bus = buses.at(i);
        ITransition* effect = bus->transition();
        const bool seeking = bus->isSeekingActive();
        if (bus->isStartPending() || bus->isPreparePending() || (!seeking && bus->state() != GfxTransition::Idle)
            || (effect && effect->playState() == ITransition::Playing))
            ahead = false;
        if (!effect || !seeking || (studio && i > 0))
            continue;
        Media* picture = effect->media();
        const GLTexture* texture = picture ? picture->texture() : nullptr;
        if (texture && std::find(held.begin(), held.end(), texture) != held.end())
            ahead = false;
        held.push_back(texture);
    }
    for (int i = 0; i < buses.size(); ++i)
        buses.at(i)->drawLeverPosition(ahead && (!studio || i == 0));
}

void KinetEngine::prepareTransitions(const QList<GfxTransition*>& buses)
{
    bool drawn = false;
    for (GfxTransition* bus : buses)
        drawn = bus->prepareTransition() || drawn;
    // One asked for since the held positions were drawn may have drawn into their texture:
    // they draw again in their turn.
    if (drawn)
        for (GfxTransition* bus : buses)
            bus->drawLeverPosition(false);
}

bool KinetEngine::stillFrame(bool studio)
{
    const FrameNeeds& needs = m_frameNeeds;
    MixRecord& record = m_frameRecord;
    record.needs = (needs.preview ? 1u : 0u) | (needs.program ? 2u : 0u) | (needs.delaySource ? 4u : 0u)
                   | (needs.delayMix ? 8u : 0u) | (needs.programMix ? 16u : 0u) | (needs.previewMix ? 32u : 0u)
                   | (studio ? 64u : 0u) | (needs.everyFrame ? 128u : 0u);
    record.direct = m_directMedia;
    record.directFrame = m_directFrame;
    record.directOnly = m_directOnly;
    record.previewStanding = m_previewStanding;
    // The delay's pictures move every frame, and one on a bus is drawn every frame as well.
    const bool delay = isOutputDelay()
                       || (m_outputDelay && (containsPreview(m_outputDelay) || containsProgram(m_outputDelay)));
    m_frameRecorded = !delay && record.recordBuses(transitions());
    record.recordFade(m_frameOpacity, m_frameBlack);
    // A snapshot is served by a mixed frame, which gives the same picture.
    return m_frameRecorded && m_stillMixed && m_snapshotRequests.isEmpty() && record == m_lastMix;
}

void KinetEngine::updateInputs()
{
    for (Media* media : mediaList()) {
        MediaPreset* preset = media->mediaPreset();
        if (!preset || !media->enableVideo())
            continue;
        const int kind = preset->mediaInfo()->kind;
        if (kind == EnumType::MediaAudioFile || kind == EnumType::MediaScene)
            continue;
        const bool always = preset->mediaInfo()->live;
        if (GLTexture* texture = media->texture()) {
            bool effects = false;
            for (EffectModel& model : media->effectModels())
                effects = effects || model.isEnabled();
            texture->setStraightUpload(!effects && kind != EnumType::MediaTicker);
            texture->setPictureInTexture(false);
        }
        bool decoded = false;
        // A texture the direct road left behind takes its picture again once the mix or a reader
        // other than the views draws it.
        GLTexture* own = media->texture();
        const quint64 bytesBefore = own ? own->pictureBytesStamp() : 0;
        const bool stale = own && own->textureStale() && own->directTake() != GLTexture::DirectTake::Only
                           && own->monitorSize().isEmpty();
        if (media->playState() == EnumType::Playing || always || stale) {
            decoded = media->decodeVideo(&m_frameStamp);
        } else if (m_frameStamp.phase == 1 && (preset->updateRequest()[0] > 0 || preset->updateRequest()[1] > 0)) {
            decoded = media->decodeVideo(&m_frameStamp);
        }
        if (!decoded && !always)
            continue;
        media->applyEffect();
        if (!decoded)
            continue;
        // Bytes of the picture before are not the texture's picture now (a texture made anew by
        // the decoding holds none).
        if (GLTexture* now = media->texture(); now && now->pictureBytes() && now->pictureBytesStamp() == bytesBefore)
            now->setPictureBytes(FrameBytes(), QSize(), 0);
        // The scenes that show the source draw its new picture later in this same frame.
        notePicture(media);
        GLTexture* texture = media->texture();
        if (texture && texture->textureStale()) {
            texture->takePictureInTexture(); // the direct road took the picture; nothing was uploaded
        } else if (texture && texture->takePictureInTexture()) {
            // uploaded straight into the texture
        } else if (texture && texture->textureFbo() && kind != EnumType::MediaTicker) {
            GLFramebufferObject* temp = texture->tempTextureFbo(0);
            GLFramebufferObject* target = texture->textureFbo();
            if (temp) {
                GpuPasses::count(GpuPasses::Pass::Blit);
                const int w = target->width();
                const int h = target->height();
                QGLFramebufferObject::blitFramebuffer(target, QRect(0, 0, w, h), temp,
                                                      QRect(0, temp->height() - h, w, h), GL_COLOR_BUFFER_BIT,
                                                      GL_NEAREST);
            }
        }
        if (kind == EnumType::MediaDeckLink)
            m_frameStamp.deckLinkUpdates += 1;
    }
}

void KinetEngine::renderMixBuses()
{
    TextureManager* textures = m_textureManager;
    GLFramebufferObject* f[TextureManager::MixCount];
    for (int i = 0; i < TextureManager::MixCount; ++i)
        f[i] = textures->fbos(i);
    if (!f[0] || !f[1] || !f[2] || !f[4])
        return;
    const QSize canvas = f[4]->size();
    const QRect r(QPoint(0, 0), canvas);
    const QList<GfxTransition*> buses = transitions();
    const int n = buses.size();
    const FrameNeeds needs = m_frameNeeds;

    // The preview mix only while something reads it. A background picture that fills the
    // canvas 1:1 is copied instead of cleared and drawn.
    // A preview with nothing on it is cleared once, not again every frame.
    bool previewDraws = false;
    for (int i = 0; i < n && !previewDraws; ++i) {
        GfxTransition* bus = buses.at(i);
        Media* media = bus->isKeyer() && !bus->isPreviewVisible() ? nullptr : bus->previewMedia();
        GLTexture* texture = media ? media->texture() : nullptr;
        previewDraws = texture && texture->enableTexture();
    }
    // A lone source filling the canvas on preview, with no keyer previewed over it, stands for
    // the preview mix while only views that draw it themselves read the preview.
    m_previewSource.store(m_previewStanding);
    if (m_previewStanding) {
        m_previewBlank = false;
        m_previewMixes.fetch_add(1); // the views' preview tile shows the source's new picture
    } else if (needs.preview && (previewDraws || !m_previewBlank)) {
        m_previewBlank = !previewDraws;
        GLFramebufferObject* whole = n > 0 ? buses.at(0)->previewBlitSource(canvas) : nullptr;
        if (whole)
            blitColour(f[4], whole, r);
        else
            clearColour(f[4]);
        QPainter painter(f[4]);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (n > 0 && !whole)
            buses.at(0)->preview(&painter);
        for (int i = n - 1; i >= 1; --i)
            buses.at(i)->preview(&painter);
        painter.end();
        blitColour(f[2], f[4], r);
        if (!m_previewAsLast) {
            textures->noteMixDrawn(4);
            textures->noteMixDrawn(2);
        }
        m_previewMixes.fetch_add(1);
    }

    const bool black = m_frameBlack;
    const double opacity = m_frameOpacity;
    // Effects just set draw their first picture before any bus's effect draws this frame's.
    prepareTransitions(buses);
    if (n > 0)
        buses.at(0)->processing();
    // On the direct road the encoders take the decoded picture (with the keyers' still layers
    // laid over it): the program is not drawn while no view shows it or every view of it draws
    // the program source (and those layers) instead. The switched-off delay's own picture is
    // the program's: a reader of it that cannot take the source has a lone one copied to it,
    // but layers over it need the mix.
    const bool layered = !m_directLayers.empty();
    const bool programStanding =
        m_directFrame && !m_directOnly && !needs.programMix && (!layered || !needs.delayMix);
    const bool drawn = !(m_directFrame && (m_directOnly || programStanding));
    m_programUndrawn = !drawn;
    m_programSource.store(programStanding ? m_directMedia : nullptr);
    setProgramLayers(programStanding ? m_directLayers : std::vector<Media*>());
    GLFramebufferObject* whole = n > 0 && drawn ? buses.at(0)->programBlitSource(canvas, opacity) : nullptr;
    if (whole) {
        blitColour(f[1], whole, r);
    } else if (drawn) {
        clearColour(f[1]);
        QPainter painter(f[1]);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (!black)
            painter.setOpacity(opacity);
        if (n > 0)
            buses.at(0)->program(&painter);
    }
    if (black && drawn)
        coverWithBlack(f[1], opacity);
    if (drawn && !m_programAsLast)
        textures->noteMixDrawn(1);

    // Keyers over an undrawn program are the direct road's layers: laid over its picture on the
    // CPU and drawn by the views.
    bool keyed = false;
    for (int i = n - 1; i >= 1; --i) {
        buses.at(i)->processing();
        keyed = (drawn && buses.at(i)->drawsProgram()) || keyed;
    }
    // Without a keyer on air the program is the clean program: frame-buffer 0 is filled only
    // for a view that reads it; the read-back and the snapshots take frame-buffer 1.
    int program = drawn ? 1 : m_programFramebuffer.load();
    if (keyed || (needs.program && drawn)) {
        blitColour(f[0], f[1], r);
        program = 0;
    }
    if (keyed) {
        QPainter painter(f[0]);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setOpacity(opacity);
        for (int i = n - 1; i >= 1; --i)
            buses.at(i)->program(&painter);
    }
    if (program == 0 && !m_programAsLast)
        textures->noteMixDrawn(0);
    m_programFramebuffer.store(program);
    keepProgramBytes();
    GLFramebufferObject* sources[3] = {f[program], f[1], f[2]};
    serveSnapshots(sources, 3);
    markMixed();
}

Media* KinetEngine::previewStandIn(const QSize& canvas)
{
    const FrameNeeds& needs = m_frameNeeds;
    const QList<GfxTransition*> buses = transitions();
    if (!needs.preview || needs.previewMix || buses.isEmpty() || studioMode.load()
        || ConversionPaths::current() != ConversionPath::Cpu)
        return nullptr;
    GfxTransition* background = buses.at(0);
    if (background->state() != GfxTransition::Idle || background->isSeekingActive() || background->isStartPending()
        || !background->previewFillsCanvas(canvas))
        return nullptr;
    for (int i = 1; i < buses.size(); ++i) {
        GfxTransition* keyer = buses.at(i);
        if (keyer->isPreviewVisible() && keyer->previewMedia())
            return nullptr;
    }
    return background->previewMedia();
}

void KinetEngine::renderStudioBus()
{
    GLFramebufferObject* f0 = m_textureManager->fbos(0);
    if (!f0)
        return;
    const QRect r(QPoint(0, 0), f0->size());
    const QList<GfxTransition*> buses = transitions();
    prepareTransitions(buses);
    if (!buses.isEmpty())
        buses.at(0)->processing();
    GLFramebufferObject* whole = buses.isEmpty() ? nullptr : buses.at(0)->programBlitSource(f0->size(), 1.0);
    if (whole) {
        blitColour(f0, whole, r);
    } else {
        clearColour(f0);
        QPainter painter(f0);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (!buses.isEmpty())
            buses.at(0)->program(&painter);
    }
    m_textureManager->noteMixDrawn(0);
    m_programFramebuffer.store(0);
    m_programSource.store(nullptr);
    setProgramLayers({});
    m_previewSource.store(nullptr);
    m_programBytes.reset();
    GLFramebufferObject* sources[1] = {f0};
    serveSnapshots(sources, 1);
    markMixed();
}

void KinetEngine::markMixed()
{
    // What was drawn is held until something in it changes.
    std::swap(m_lastMix, m_frameRecord);
    m_stillMixed = m_frameRecorded;
    const quint64 buses = busSignature(transitions());
    {
        QMutexLocker lock(&m_mixedFrameMutex);
        m_mixedFrame = {m_framesMixed.fetch_add(1) + 1, m_frameBuses, buses};
    }
    m_frameMixed.store(1);
    if (m_audioMixer) {
        m_audioMixer->setStudioMode(studioMode.load());
        m_audioMixer->setFrameMixed(true);
    }
}

MixedFrame KinetEngine::lastMixedFrame() const
{
    QMutexLocker lock(&m_mixedFrameMutex);
    return m_mixedFrame;
}

void KinetEngine::serveSnapshots(GLFramebufferObject* const* sources, int count)
{
    const QList<Snapshot> requests = m_snapshotRequests;
    m_snapshotRequests.clear();
    for (const Snapshot& request : requests) {
        GLFramebufferObject* source = request.type >= 0 && request.type < count ? sources[request.type] : nullptr;
        if (request.size.width() > 0 && request.size.height() > 0) {
            GLFramebufferObject scaled(request.size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
            if (!scaled.isValid()) {
                qWarning() << "grab: no frame-buffer of" << request.size;
                continue;
            }
            if (source) {
                QGLFramebufferObject::blitFramebuffer(&scaled, QRect(QPoint(0, 0), request.size), source,
                                                      QRect(QPoint(0, 0), source->size()), GL_COLOR_BUFFER_BIT,
                                                      GL_LINEAR);
            } else {
                // A type without a mix picture of its own gives an empty picture, never stale memory.
                scaled.bind();
                glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                scaled.release();
            }
            emit grabChanged(request, GLTexture::pictureImage(&scaled));
        } else if (source) {
            emit grabChanged(request, GLTexture::pictureImage(source));
        }
    }
}

void KinetEngine::downloadThread()
{
    WorkerThread* thread = m_downloadThread;
    if (!m_downloadContext->makeCurrent()) {
        qCritical() << "downloadThread: the download context cannot be made current";
        return;
    }
    while (!thread->isExitThread()) {
        // A spare pack buffer for an output about to start, one between two passes.
        const bool stocked = stockSpare();
        if (!m_downloadPending.exchange(false, std::memory_order_acq_rel)) {
            // A wake that came between the check and the wait is not lost for long: the wait
            // is bounded and the flag is looked at again.
            if (!stocked)
                thread->waitThread(20);
            continue;
        }
        // One pass for each frame whose read-backs wait, the mutex let go between them.
        bool more = true;
        while (more && !thread->isExitThread()) {
            runDownloadPassHook();
            QMutexLocker lock(&m_downloadMutex);
            more = dispatchFrames();
        }
    }
    // a stop's end waiting for frames from the read-back waits no longer
    m_downloadEnded.store(true);
    {
        std::lock_guard<std::mutex> lock(m_handedOutMutex);
    }
    m_handedOut.notify_all();
    m_downloadContext->doneCurrent();
    m_downloadContext->moveToThread(QCoreApplication::instance()->thread());
}
