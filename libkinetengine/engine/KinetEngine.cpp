/*
 * Brings the real-time video and audio engine up in a fixed order, starts its threads, and on
 * destruction stops threads and callbacks before it deletes what they use. initialize makes the GL
 * contexts, graphics, buses, audio and outputs, each step using what earlier ones left in members.
 * startRender then hands two contexts to worker threads, and each pulse reaches the processing
 * thread through timerCallback. Source and render calls go on to the registry, and bus calls go to
 * the GfxTransition at the given index. State shared with the frame loop, such as snapshot
 * requests and the still-mix record, is changed under the canvas-change mutex; the fade, bus list
 * and pulse count have their own locks.
 */
#include "libkinetengine/engine/KinetEngine.h"

#include "libkinetengine/engine/linux/SoftwareRasteriser.h"
#include "libkinetengine/gpu/ConversionPath.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/module/LibCommon.h"
#include "libcommon/threads/GapWidening.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libcommon/timing/PulseTimer.h"
#include "libcommon/timing/RenderAnalysis.h"
#include "libeffect/core/LibEffect.h"
#include "libkinetengine/audio/AudioMixer.h"
#include "libkinetengine/audio/EngineAudioTargets.h"
#include "libkinetengine/audio/linux/AudioRenderSDL.h"
#include "libingest/ndi/NdiManager.h"
#include "libkinetengine/engine/EngineContext.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/engine/WorkerThread.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/mix/BusAudio.h"
#include "libkinetengine/gpu/FboRetirement.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/readback/DownloadManager.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "librtcpeer/peer/WebrtcManager.h"
#include "libwebview/browser/CefManager.h"

#include <QDebug>
#include <QGLWidget>
#include <QOpenGLContext>
#include <QThread>
#include <QTimer>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <chrono>
#include <climits>

// Null while no engine exists. The constructor stores itself here and the destructor takes itself
// out again.
std::atomic<KinetEngine*> KinetEngine::m_instance{nullptr};

namespace {
// Qt can copy a Snapshot into a queued signal, as grabChanged needs between threads, once the type
// is registered; this runs during static initialization, before an engine is constructed.
const int kSnapshotTypeId = qRegisterMetaType<Snapshot>("Snapshot");

// The audio mixer's consumers with the engine's output delay: the program's sound is delayed
// with its picture.
class DelayedAudioTargets : public EngineAudioTargets {
public:
    // The delay is borrowed, not owned. It stays null from initializeAudio until createOutputs
    // sets it, which it does under the mixer's lock because the mixer calls the methods below.
    void setOutputDelay(OutputDelay* delay) { m_delay = delay; }
    // Tells whether a delay exists at all; it is true for one that is switched off too, which
    // outputDelayEnabled tells apart.
    bool hasOutputDelay() override { return m_delay != nullptr; }
    bool outputDelayEnabled() override { return m_delay && m_delay->isEnabled(); }
    void enqueueAudioDelay(unsigned char* buffer, int size) override
    {
        // Without a delay the block is dropped here, so a caller need not ask hasOutputDelay
        // first.
        if (m_delay)
            m_delay->enqueueAudioDelay(buffer, size);
    }
    // Null means no delay has been set, so the result has to be checked before it is read.
    unsigned char* outputDelayAudio() override { return m_delay ? m_delay->audioBuffer() : nullptr; }

private:
    OutputDelay* m_delay = nullptr;
};

// Converts the widget's old-style format for the engine's own contexts. The profile is forced to
// compatibility whatever the format asks, so fixed-function GL stays usable in them.
QSurfaceFormat surfaceFormatOf(const QGLFormat& format)
{
    QSurfaceFormat surface = QGLFormat::toSurfaceFormat(format);
    surface.setProfile(QSurfaceFormat::CompatibilityProfile);
    return surface;
}
} // namespace

// Makes just what needs no GL context: the registry, the detach hook and the two audio monitors.
// The rest waits for initialize, which can fail and report it.
KinetEngine::KinetEngine(QObject* parent) : QObject(parent)
{
    Q_UNUSED(kSnapshotTypeId);
    // The registry keeps pointers to these two mutexes. They are declared before it in the class,
    // so they outlive it when the members are destroyed.
    m_registry = std::make_unique<MediaRegistry>(&m_canvasChangeMutex, &m_downloadMutex);
    // A source that goes leaves every bus first (the registry calls this under the
    // canvas-change mutex): no frame, take or audio block reaches it afterwards.
    m_registry->setDetachHook([this](Media* media) {
        // Under the canvas-change mutex, between two frames: no view draws the source after this.
        Media* standing = media;
        // Clears the pointer if it still names this source and leaves another source alone. A
        // failed exchange overwrites standing with the value it found, which is why standing is
        // set to media again before each further exchange.
        m_programSource.compare_exchange_strong(standing, nullptr);
        for (std::atomic<Media*>& layer : m_programLayers) {
            standing = media;
            layer.compare_exchange_strong(standing, nullptr);
        }
        m_stillLayers.forget(media);
        // The whole list goes, not just this source's entry, so no pointer to the source can be
        // left in it.
        m_directLayers.clear();
        standing = media;
        m_previewSource.compare_exchange_strong(standing, nullptr);
        // The transitions mutex is taken inside the canvas-change mutex here; code that needs both
        // must keep that order or two threads can block each other.
        QMutexLocker lock(&m_transitionsMutex);
        for (GfxTransition* bus : m_transitions)
            bus->detach(media);
        // The next frame is mixed: the record names the source, whose memory may be reused.
        m_stillMixed = false;
    });
    m_instance.store(this);
    GapWidening::watch(&m_canvasChangeMutex, MeetingPoint::FrameLock);
    m_previewMonitor = new AudioMonitor(2, 1.0f, 0.0f);
    m_programMonitor = new AudioMonitor(2, 1.0f, 0.0f);
}

QString KinetEngine::moduleVersion()
{
    return ModuleIdentity::text("libkinetengine");
}

// Releases the context from the calling thread. startRender later moves it to the processing
// thread, and Qt does not let a context change threads while it is current.
void KinetEngine::doneCurrentProcessing()
{
    if (m_processingContext)
        m_processingContext->doneCurrent();
}

bool KinetEngine::initialize(ProjectPreset& preset, const QGLFormat& format, QGLWidget& widget,
                             const OperationMode& slotCounts)
{
    // Format, widget and slot counts are kept because they are used beyond this call: the
    // accessors hand out the first two, and a canvas rebuild needs the counts again.
    m_glFormat = format;
    m_sharedWidget = &widget;
    if (!checkCanvas(preset) || !createContexts(format, widget))
        return false;
    // Needs the processing context current, as createContexts leaves it, because it asks GL for
    // strings and limits. It also fills m_projectPreset, which the steps from here on read in
    // place of the caller's preset.
    readGpuFacts(preset);
    m_slotCounts = slotCounts;
    if (!initializeGraphics(preset.deviceInfo()->gpuVendor, slotCounts))
        return false;
    // Comes before the audio step, which passes m_renderAnalysis to the mixer, just as createBuses
    // must come before it to give the mixer its buses.
    startPulseTimer();
    createBuses();
    doneCurrentProcessing();
    if (!initializeAudio())
        return false;
    createOutputs();
    startFrameStamp();
    return true;
}

bool KinetEngine::checkCanvas(const ProjectPreset& preset)
{
    const ProjectModel::VideoOutput* canvas = preset.videoOutput();
    // The rate test is written as a negation so that NaN is refused too: NaN > 0.0 is false, so
    // the condition turns true, whereas frameRate <= 0.0 would let NaN through.
    if (canvas->width <= 0 || canvas->height <= 0 || !(canvas->frameRate > 0.0)) {
        qCritical().noquote() << QString("Project canvas %1x%2 at %3 fps: initialization failed.")
                                     .arg(canvas->width)
                                     .arg(canvas->height)
                                     .arg(canvas->frameRate);
        return false;
    }
    return true;
}

bool KinetEngine::createContexts(const QGLFormat& format, QGLWidget& widget)
{
    const QGLContext* widgetContext = widget.context();
    // A widget without a context, or one whose context has no native handle, gives null. The
    // engine's contexts would then have nothing to share textures with, so initialization stops.
    QOpenGLContext* share = widgetContext ? widgetContext->contextHandle() : nullptr;
    if (!share) {
        qCritical() << "OpenGL context initialization failed.";
        return false;
    }
    const QSurfaceFormat surface = surfaceFormatOf(format);
    // The wrappers go into members before any of them is created, so after a failure below the
    // destructor finds and frees all three.
    m_sharedContext = new EngineContext;
    m_processingContext = new EngineContext;
    m_downloadContext = new EngineContext;
    // The tests run left to right and stop at the first failure. makeCurrent comes last, so when
    // this step fails no engine context has been left current on the thread.
    if (!m_sharedContext->create(surface, share) || !m_processingContext->create(surface, share) ||
        !m_downloadContext->create(surface, share) || !m_processingContext->makeCurrent()) {
        qCritical() << "OpenGL context initialization failed.";
        return false;
    }
    // QGLWidget::context() gives a const pointer while the registry takes a non-const one, hence
    // the cast.
    m_registry->setSharedContext(const_cast<QGLContext*>(widgetContext));
    return true;
}

void KinetEngine::readGpuFacts(ProjectPreset& preset)
{
    // glGetString returns null when it fails, for instance without a current context, so each text
    // is replaced by an empty string before it is converted.
    const char* vendorText = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* rendererText = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const QString vendor = QString::fromUtf8(vendorText ? vendorText : "");
    const QString renderer = QString::fromUtf8(rendererText ? rendererText : "");
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    qInfo().noquote() << "VENDOR :" << vendor << "RENDERER =" << renderer << "Max Texture Size :" << maxTexture;
    const char* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const QString driverWarning =
        SoftwareRasteriser::warning(renderer, QString::fromUtf8(versionText ? versionText : ""));
    if (!driverWarning.isEmpty())
        qWarning().noquote() << driverWarning;
    // Chosen before the texture and read-back managers are made in initializeGraphics, from the
    // same renderer text that is logged above.
    setConversionPath(ConversionPaths::forRenderer(renderer));

    ProjectModel::DeviceInfo* device = preset.deviceInfo();
    device->gpuVendor = EngineRules::vendorClass(vendor, device->gpuVendor);
    device->vendor = vendor;
    device->renderer = renderer;
    device->maxTextureSize = maxTexture;
    // The engine's copy is taken after the vendor, renderer and texture limit are filled in, so it
    // carries them. What is learned below has to be written to both presets.
    m_projectPreset = preset;

    // GL leaves the variable untouched when the query fails, so 4 is what counts in that case.
    GLint maxSamples = 4;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    m_projectPreset.deviceInfo()->maxSamples = maxSamples;
    preset.deviceInfo()->maxSamples = maxSamples;
    // The count used by the texture manager comes from both the driver's limit and the project's
    // multiSamples setting.
    m_samples = EngineRules::sampleCount(maxSamples, m_projectPreset.processing()->multiSamples);
    qDebug() << "maxMultiSamples" << maxSamples;
    // Hands out the address of a member, so it is valid no longer than the engine; the destructor
    // sets it back to null.
    EngineServices::setProjectPreset(&m_projectPreset);
}

bool KinetEngine::initializeGraphics(int gpuVendor, const OperationMode& slotCounts)
{
    const int width = m_projectPreset.videoOutput()->width;
    const int height = m_projectPreset.videoOutput()->height;
    const int mode = m_projectPreset.projectInfo()->mode;
    m_effectLevel = EngineRules::effectLevel(mode, gpuVendor);
    m_libEffect = new LibEffect;
    if (!m_libEffect->initialize(QSize(width, height), m_effectLevel)) {
        qCritical() << "LibEffect initialization failed.";
        // initialize returns at once on a failure and does not reach its own release of the
        // context, so each failing branch here has to release it.
        doneCurrentProcessing();
        return false;
    }
    // Published once its initialize has succeeded, so users of EngineServices do not get a
    // half-made library. The texture manager below is handled the same way.
    EngineServices::setLibEffect(m_libEffect);

    m_textureManager = new TextureManager(m_samples);
    if (!m_textureManager->initialize(width, height)) {
        qCritical() << "TextureManager initialization failed.";
        doneCurrentProcessing();
        return false;
    }
    EngineServices::setTextureManager(m_textureManager);
    // The per-kind texture slots only for a live-program project (mode 0), not for the studio.
    if (mode == 0 && !m_textureManager->createTextures(slotCounts, width, height)) {
        qCritical() << "TextureManager createTextures failed.";
        doneCurrentProcessing();
        return false;
    }
    // The mix clears its buffers from temporary frame-buffer 0, so it covers the canvas.
    m_textureManager->resizeTempTexture(QSize(width, height));
    // Runs after createTextures and the resize, and still with the processing context current,
    // since it draws into the mix frame-buffers.
    clearMixBuffers();

    // Kept in the member even when empty; an empty list is how makeDownloadManagers reports
    // failure.
    m_downloadManagers = makeDownloadManagers();
    if (m_downloadManagers.isEmpty()) {
        doneCurrentProcessing();
        return false;
    }
    return true;
}

void KinetEngine::clearMixBuffers()
{
    // Views and grabs may read the mix buffers before the first frame: they start black, never
    // with whatever the driver left in new memory.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < TextureManager::MixCount; ++i) {
        // An index without a frame-buffer gives null and is passed over.
        if (GLFramebufferObject* fbo = m_textureManager->fbos(i)) {
            fbo->bind();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            fbo->release();
            m_textureManager->noteMixDrawn(i);
        }
    }
    // Waits until the driver has carried out the clears, so a context of the same share group that
    // reads the buffers afterwards finds them done and not just queued.
    glFinish();
}

// Makes and configures the timer without setting it going; startPulse does that, after startRender
// has made the threads that its ticks wake.
void KinetEngine::startPulseTimer()
{
    m_renderAnalysis = new RenderAnalysis;
    m_renderAnalysis->fps().start();

    m_pulsePeriod = EngineRules::pulsePeriod(m_projectPreset.videoOutput()->frameRate);
    m_pulseTimer = new PulseTimer;
    // A clock given through setPulseClock before initialize had no timer to go to, so it is passed
    // on here.
    if (m_pulseClock)
        m_pulseTimer->setClock(m_pulseClock);
    // The engine registers itself as the receiver, so each tick arrives in timerCallback.
    m_pulseTimer->initialize2(this, m_pulsePeriod);
}

void KinetEngine::createBuses()
{
    QMutexLocker lock(&m_transitionsMutex);
    const int keyers = m_projectPreset.processing()->meCount;
    // The bound is inclusive because bus 0 is not a keyer: with meCount 2 the loop makes buses 0,
    // 1 and 2, with meCount 0 just bus 0. Each bus's number equals its place in the list, which
    // transition(bus) relies on.
    for (int i = 0; i <= keyers; ++i) {
        auto* bus = new GfxTransition(i, &m_canvasChangeMutex);
        bus->setFrameRate(m_projectPreset.videoOutput()->frameRate);
        connect(bus, &GfxTransition::transitionState, this, &KinetEngine::transitionState);
        m_transitions.append(bus);
    }
}

bool KinetEngine::initializeAudio()
{
    // Held through the base type from here on; createOutputs casts it back to DelayedAudioTargets,
    // so no other class may be stored in this member.
    m_audioTargets = new DelayedAudioTargets;
    m_audioMixer = new AudioMixer;
    m_audioMixer->setRegistry(m_registry.get());
    m_audioMixer->setChannels(m_projectPreset.audioOutput()->channels);
    m_audioMixer->setSampleRate(m_projectPreset.audioOutput()->sampleRate);
    m_audioMixer->setMonitors(m_previewMonitor, m_programMonitor);
    m_audioMixer->setTargets(m_audioTargets);
    m_audioMixer->setAnalysis(m_renderAnalysis);
    {
        QList<IAudioMixBus*> buses;
        for (GfxTransition* bus : transitions()) {
            // The adapters are made with new and also kept in m_busAudio, because the destructor
            // frees them from that list once the mixer is gone.
            auto* audio = new BusAudio(bus);
            m_busAudio.append(audio);
            buses.append(audio);
        }
        m_audioMixer->setBuses(buses);
    }
    // The browser manager before the sound output: it sets the browser's environment, and
    // SDL's audio thread reads the environment (setenv beside a running getenv is a crash).
    m_cefManager = new CefManager;
    if (!m_cefManager->initialize()) {
        // A browser manager that fails ends initialization, while a sound output that fails below
        // is just logged: the engine then runs on and m_audioOutput still points to an object.
        qCritical() << "CefManager initialization failed.";
        return false;
    }
    m_audioOutput = new AudioRenderSDL;
    const ProjectModel::AudioOutput* audio = m_projectPreset.audioOutput();
    if (!m_audioOutput->initialize(audio->channels, audio->sampleRate, audio->bitsPerSample,
                                   &KinetEngine::audioMixerCallback, this))
        qCritical() << "AudioRenderSDL initialization failed.";
    return true;
}

void KinetEngine::createOutputs()
{
    m_ndiManager = new NdiManager;
    m_ndiManager->initialize();
    // The delay is built like any other source, from a preset that marks it live with no duration.
    MediaPreset delayPreset;
    delayPreset.mediaInfo()->kind = EnumType::MediaDelayMonitor;
    delayPreset.mediaInfo()->live = true;
    delayPreset.mediaInfo()->duration = 0.0;
    m_outputDelay = new OutputDelay(delayPreset);
    m_outputDelay->setRegistry(m_registry.get());
    m_outputDelay->loadMedia(false);
    m_outputDelay->addRef(nullptr);
    m_registry->setOutputDelay(m_outputDelay);
    {
        auto lock = m_audioMixer->lock();
        // Swapped under the mixer's lock so that a block being mixed sees either no delay or the
        // complete one, which is why the delay is loaded and registered first.
        static_cast<DelayedAudioTargets*>(m_audioTargets)->setOutputDelay(m_outputDelay);
    }

    m_webrtcManager = new WebrtcManager;
    {
        auto lock = m_audioMixer->lock();
        m_audioTargets->setPeer(m_webrtcManager);
    }
}

void KinetEngine::startFrameStamp()
{
    const double rate = m_projectPreset.videoOutput()->frameRate;
    m_frameStamp.frameRate = rate;
    m_frameStamp.highRate = EngineRules::isHighFrameRate(rate);
    m_frameStamp.phase = 1;
    avformat_network_init();
    // This level holds for the whole process, not just for this engine's use of FFmpeg.
    av_log_set_level(AV_LOG_PANIC); // FFmpeg speaks only of panics
}

void KinetEngine::setPulseClock(const MonotonicClock* clock)
{
    // Kept as a borrowed pointer, so the clock must outlive its use. Null stands for the system
    // clock where the fades read the time.
    m_pulseClock = clock;
    if (m_pulseTimer && !m_pulseTimer->isRunning())
        m_pulseTimer->setClock(clock);
}

void KinetEngine::startRender()
{
    // Does nothing before initialize has made the timer, and nothing on a second call, since
    // m_processingThread is set by then.
    if (!m_pulseTimer || m_pulseTimer->isRunning() || m_processingThread)
        return;
    // The engine implements both thread interfaces, so the cast tells WorkerThread which of the
    // two bodies this thread runs.
    m_processingThread = new WorkerThread(static_cast<IProcessingThread*>(this));
    // The move comes before the start and is made by the thread that owns the context, as Qt
    // requires; the new thread can then make it current at once.
    m_processingContext->moveToThread(m_processingThread);
    m_processingThread->start(QThread::InheritPriority);
    m_downloadThread = new WorkerThread(static_cast<IDownloadThread*>(this));
    m_downloadContext->moveToThread(m_downloadThread);
    m_downloadThread->start(QThread::InheritPriority);
    // With the engine as the timer's receiver, Qt drops the call if the engine is destroyed within
    // the half second.
    if (!m_manualPulse)
        QTimer::singleShot(500, this, &KinetEngine::startPulse);
}

void KinetEngine::startPulse()
{
    // Tested again here because the slot can be called directly as well as by the delayed shot;
    // whichever comes second finds the timer running and does nothing.
    if (m_pulseTimer && !m_pulseTimer->isRunning()) {
        // Set before the timer starts, so that the first frame it wakes already finds the request
        // and does not count the time the engine stood.
        m_framePaceRestart.store(true);
        m_pulseTimer->start(QThread::InheritPriority);
    }
}

int KinetEngine::startAudio()
{
    // The -1 stands for an engine without an output object; otherwise the result is whatever
    // play() returns.
    return m_audioOutput ? m_audioOutput->play() : -1;
}

void KinetEngine::audioMixerCallback(void* userData, unsigned char* stream, int size, qint64 blockMicros)
{
    // A static function has no this, so the engine comes back through the pointer given to the
    // output's initialize. The destructor deletes the output before the mixer, so the mixer is
    // there for as long as callbacks run.
    auto* engine = static_cast<KinetEngine*>(userData);
    if (engine && engine->m_audioMixer)
        engine->m_audioMixer->mix(stream, size, blockMicros);
}

QStringList KinetEngine::audioDevices() const
{
    return m_audioOutput ? m_audioOutput->deviceNames() : QStringList();
}

void KinetEngine::timerCallback()
{
    // On its own pulse the count is the timer's (the pulses it dropped when far behind included);
    // pulses given by hand count one each.
    if (m_pulseTimer && QThread::currentThread() == m_pulseTimer)
        m_pulses.store(m_pulseTimer->pulseCount());
    else
        m_pulses.fetch_add(1);
    {
        // Taken and let go before the call, so a waiter between its look at the count and its
        // wait is told too.
        std::lock_guard<std::mutex> lock(m_pulseMutex);
    }
    // Wakes every waiter, since each may be waiting for a different count; those whose count is
    // not reached go back to waiting.
    m_pulseWake.notify_all();
    // Counts pulses, not finished frames, so a pulse that comes while a frame is still rendering
    // counts as well.
    if (m_renderAnalysis)
        m_renderAnalysis->fps().newFrame();
    if (m_processingThread)
        m_processingThread->wakeThread();
}

bool KinetEngine::waitForPulses(qint64 count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_pulseMutex);
    // The count is tested before the first wait, so a target already reached returns true at once.
    // With 8 pulses so far and count 10 it sleeps through two more, and it returns false if the
    // timeout comes first. The count is a running total, not a number of pulses from now.
    return m_pulseWake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_pulses.load() >= count; });
}

void KinetEngine::setInitialize(int state)
{
    {
        // The same choice of clock as in fadeToBlack, so that request times taken in either place
        // can be compared.
        const MonotonicClock& clock = m_pulseClock ? *m_pulseClock : MonotonicClock::system();
        QMutexLocker lock(&m_fadeMutex);
        // The start's fade-in, from black, begins with the first frame drawn from now on; a
        // frame being drawn meanwhile shows black and takes none of its time.
        m_fade = EngineRules::Fade();
        m_fade.opacity = 0.0;
        m_fadeAskedMicros = clock.nowMicros();
        m_programOpacity.store(1.0);
    }
    m_frameMixed.store(0);
    m_framePaceRestart.store(true);
    // The frame loop uses these two flags while it holds this mutex, so they are cleared between
    // two frames. Without that, the next frame could keep an old picture in the mix buffers.
    m_canvasChangeMutex.lock();
    m_stillMixed = false;
    m_previewBlank = false;
    m_canvasChangeMutex.unlock();
    // Stored after the resets above, so a frame that sees the new state also finds the fade, pace
    // and still-mix record reset.
    m_initialized.store(state);
    if (m_audioMixer) {
        m_audioMixer->setProgramOpacity(1.0);
        m_audioMixer->setFrameMixed(false);
        m_audioMixer->setInitialized(state != 0);
    }
    // An empty lock and unlock that serves as a wait: a frame begun under the old state holds the
    // mutex until it ends, so once this passes that frame is over. The mutex is recursive, so a
    // caller that already holds it is not blocked.
    m_canvasChangeMutex.lock();
    m_canvasChangeMutex.unlock();
}

void KinetEngine::outputVideoQueueSizeChange(int size)
{
    // The requested size is clamped before it is stored, and just the engine's own copy of the
    // preset changes, not the one the caller gave to initialize.
    m_projectPreset.processing()->outputVideoQueueSize = EngineRules::clampOutputQueueSize(size);
}

KinetEngine::~KinetEngine()
{
    qDebug() << "destroy Start KinetEngine";
    // No output is made ready any more: what the preparation thread does ends first.
    endPreparations();
    removeAllRender();
    // Closing the audio output ends its callbacks before anything they use goes. Device outputs
    // and encoders are stopped here once they exist; the threads below are joined before
    // anything they use is deleted.
    delete m_audioOutput;
    m_audioOutput = nullptr;

    qDebug() << "destroy Start Thread";
    // The threads end in the direction the work flows: the timer wakes the processing thread,
    // which in turn wakes the download thread. Each one is gone before the thread it wakes is
    // deleted.
    delete m_pulseTimer;
    m_pulseTimer = nullptr;
    qDebug() << "destroy pulseTimer";
    delete m_processingThread;
    m_processingThread = nullptr;
    qDebug() << "destroy processingThread";
    delete m_downloadThread;
    m_downloadThread = nullptr;
    qDebug() << "destroy downloadThread";
    qDebug() << "destroy End Thread";
    // No frame or audio block runs any more: the outside consumers go now (an encoder stops as
    // it is deleted).
    releaseEncoder(m_recordingEncoder, true);
    releaseEncoder(m_streamingEncoder, false);
    waitForFinishingOutputs(); // the files of a stop just before are made whole
    releaseDeviceOutputs();

    {
        QMutexLocker lock(&m_transitionsMutex);
        for (GfxTransition* bus : m_transitions) {
            // Cut before the delete, so that a bus on its way out cannot pass a last state change
            // on through the engine's signal.
            disconnect(bus, &GfxTransition::transitionState, this, &KinetEngine::transitionState);
            delete bus;
        }
        m_transitions.clear();
    }
    // The mixer was given pointers to the bus adapters and the audio targets, so it goes before
    // both.
    delete m_audioMixer;
    m_audioMixer = nullptr;
    qDeleteAll(m_busAudio);
    m_busAudio.clear();
    delete m_audioTargets;
    m_audioTargets = nullptr;

    // The joined threads handed their contexts back. The GPU objects go with the processing
    // context current, which made them (the shared one when the frame loop never ran).
    EngineContext* cleanup = m_processingContext && m_processingContext->context() &&
                                     m_processingContext->context()->thread() == QThread::currentThread()
                                 ? m_processingContext
                                 : m_sharedContext;
    // A context can be made current just in the thread it belongs to. The result is kept because
    // the retirement and doneCurrent below make sense solely when this worked; the deletions go on
    // either way.
    const bool current = cleanup && cleanup->makeCurrent();
    // The registry lets go of its pointer before the delay is deleted.
    if (m_registry)
        m_registry->setOutputDelay(nullptr);
    delete m_outputDelay;
    m_outputDelay = nullptr;
    if (current)
        FboRetirement::collect(); // what deleted sources left for the processing context
    qDeleteAll(m_downloadManagers);
    m_downloadManagers.clear();
    // The shared pointer is cleared before the object is deleted, so a lookup during the teardown
    // finds null and not freed memory. The effect library follows the same order.
    EngineServices::setTextureManager(nullptr);
    delete m_textureManager;
    m_textureManager = nullptr;
    EngineServices::setLibEffect(nullptr);
    delete m_libEffect;
    m_libEffect = nullptr;
    if (current)
        cleanup->doneCurrent();
    EngineServices::setProjectPreset(nullptr);

    delete m_renderAnalysis;
    m_renderAnalysis = nullptr;
    // The contexts go after the GPU objects, which need one of them to be freed in.
    delete m_sharedContext;
    delete m_processingContext;
    delete m_downloadContext;
    m_sharedContext = m_processingContext = m_downloadContext = nullptr;
    delete m_previewMonitor;
    delete m_programMonitor;
    m_previewMonitor = m_programMonitor = nullptr;

    delete m_cefManager;
    delete m_ndiManager;
    delete m_webrtcManager;
    m_cefManager = nullptr;
    m_ndiManager = nullptr;
    m_webrtcManager = nullptr;

    KinetEngine* self = this;
    // Clears the pointer if it still names this engine; if another engine has stored itself since,
    // that one stays.
    m_instance.compare_exchange_strong(self, nullptr);
    GapWidening::unwatch(&m_canvasChangeMutex);
    qDebug() << "destroy End KinetEngine";
}

QOpenGLContext* KinetEngine::offscreenContext() const
{
    return m_processingContext ? m_processingContext->context() : nullptr;
}

QOpenGLContext* KinetEngine::sharedContext() const
{
    return m_sharedContext ? m_sharedContext->context() : nullptr;
}

QOpenGLContext* KinetEngine::downloadContext() const
{
    return m_downloadContext ? m_downloadContext->context() : nullptr;
}

// Sources and renders -------------------------------------------------------------------------

Media* KinetEngine::createMedia(InitializeCallback* owner, MediaPreset& preset, bool reuse)
{
    return m_registry->createMedia(owner, preset, reuse);
}

void KinetEngine::deleteMedia(InitializeCallback* owner, Media* media)
{
    m_registry->deleteMedia(owner, media);
}

void KinetEngine::addMedia(Media* media)
{
    m_registry->addMedia(media);
}

QList<Media*> KinetEngine::mediaList() const
{
    return m_registry->mediaList();
}

void KinetEngine::addVideoRender(IVideoRender* render)
{
    m_registry->addVideoRender(render);
}

void KinetEngine::removeVideoRender(IVideoRender* render)
{
    m_registry->removeVideoRender(render);
}

void KinetEngine::addAudioRender(IAudioRender* render)
{
    m_registry->addAudioRender(render);
}

void KinetEngine::removeAudioRender(IAudioRender* render)
{
    m_registry->removeAudioRender(render);
}

void KinetEngine::removeAllRender()
{
    m_registry->removeAllRender();
}

QList<IVideoRender*> KinetEngine::videoRenders() const
{
    return m_registry->videoRenders();
}

// Buses -----------------------------------------------------------------------------------------

QList<GfxTransition*> KinetEngine::transitions() const
{
    QMutexLocker lock(&m_transitionsMutex);
    // Returns a copy, so callers walk the buses without holding the mutex. The copy holds plain
    // pointers, and the buses belong to the engine, which deletes them in its destructor.
    return m_transitions;
}

GfxTransition* KinetEngine::transition(int bus) const
{
    const QList<GfxTransition*> list = transitions();
    // With three buses, indexes 0 to 2 give a bus, while -1 and 3 give null; the callers below
    // turn that null into doing nothing or returning false.
    return bus >= 0 && bus < list.size() ? list.at(bus) : nullptr;
}

// A bus with an effect hands it its new sources and T-bar positions under the canvas-change
// mutex, taken before the bus's own: the frame loop holds the canvas-change mutex when it takes
// the bus's, so this order is the only one.
void KinetEngine::setPreview(int bus, Media* media, bool visible)
{
    if (GfxTransition* t = transition(bus)) {
        // A QMutexLocker given null locks nothing, so a bus without an effect changes its source
        // without waiting for a frame in progress.
        QMutexLocker canvas(t->transition() ? &m_canvasChangeMutex : nullptr);
        t->setPreview(media, visible);
    }
}

void KinetEngine::setProgram(int bus, Media* media)
{
    if (GfxTransition* t = transition(bus)) {
        QMutexLocker canvas(t->transition() ? &m_canvasChangeMutex : nullptr);
        t->setProgram(media);
    }
}

bool KinetEngine::containsPreview(int bus, Media* media) const
{
    GfxTransition* t = transition(bus);
    // An index outside the list gives false even for a null media, while a null media matches a
    // bus that has nothing on preview.
    return t && t->previewMedia() == media;
}

bool KinetEngine::containsProgram(int bus, Media* media) const
{
    GfxTransition* t = transition(bus);
    return t && t->programMedia() == media;
}

bool KinetEngine::containsPreview(Media* media) const
{
    for (GfxTransition* t : transitions()) {
        if (t->previewMedia() == media)
            return true;
    }
    return false;
}

bool KinetEngine::containsProgram(Media* media) const
{
    for (GfxTransition* t : transitions()) {
        if (t->programMedia() == media)
            return true;
    }
    return false;
}

void KinetEngine::startProgram(int bus, bool cut)
{
    if (GfxTransition* t = transition(bus))
        t->startTransition(cut);
}

void KinetEngine::seekingTransition(bool finish, int bus, double seconds, int percent)
{
    if (GfxTransition* t = transition(bus)) {
        QMutexLocker canvas(t->transition() ? &m_canvasChangeMutex : nullptr);
        t->seeking(finish, seconds, percent);
    }
}

void KinetEngine::seekingTransitionClear(int bus)
{
    if (GfxTransition* t = transition(bus))
        t->seekingClear();
}

void KinetEngine::clearTransition()
{
    // Each bus is asked to release the effect it holds itself, so different effects on different
    // buses all go.
    for (GfxTransition* t : transitions())
        t->releaseTransition(t->transition());
}

bool KinetEngine::releaseTransition(ITransition* effect)
{
    // In the loop the call stands before held in the "or", so it runs for every bus. The other way
    // round, the first success would short-circuit the rest and leave the effect on a later bus
    // that holds it too.
    bool held = false;
    for (GfxTransition* t : transitions())
        held = t->releaseTransition(effect) || held;
    return held;
}

void KinetEngine::fadeToBlack(bool toBlack, double seconds)
{
    const MonotonicClock& clock = m_pulseClock ? *m_pulseClock : MonotonicClock::system();
    QMutexLocker lock(&m_fadeMutex);
    // A fade on the move turns round and keeps its count; a new one counts from now.
    if (!m_fade.fading)
        m_fadeAskedMicros = clock.nowMicros();
    // The duration is turned into steps with the canvas frame rate. This changes the fade state
    // alone; the opacity that others read follows as frames are drawn.
    EngineRules::fadeToBlack(m_fade, toBlack, seconds, m_projectPreset.videoOutput()->frameRate);
}

bool KinetEngine::isFading() const
{
    QMutexLocker lock(&m_fadeMutex);
    return m_fade.fading;
}

int KinetEngine::fadeFrames() const
{
    QMutexLocker lock(&m_fadeMutex);
    return m_fade.frames;
}

void KinetEngine::snapshots(const QList<Snapshot>& requests)
{
    // The frame loop serves and empties this list under the same mutex. Requests are appended, so
    // several calls between two frames add up and none replaces another.
    QMutexLocker lock(&m_canvasChangeMutex);
    m_snapshotRequests.append(requests);
}

void KinetEngine::setConversionPath(ConversionPath path)
{
    // Compared before the new path is stored, so setting the path already in use writes no log
    // line.
    if (path != ConversionPaths::current())
        qInfo("Frame conversions on the %s", path == ConversionPath::Cpu ? "CPU (software renderer)" : "GPU");
    ConversionPaths::setCurrent(path);
}

ConversionPath KinetEngine::conversionPath() const { return ConversionPaths::current(); }
