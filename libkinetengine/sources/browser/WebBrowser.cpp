/*
 * Turns a web page into an engine source with picture and sound. loadMedia has CefManager make a
 * browser with this object as its client, and the browser then calls videoCaptureData and
 * audioCaptureData. The first picture creates the uploader and sets started; before that nothing
 * is drawn and no sound is queued. Pictures pass through the optional delay and the waiting
 * picture into the uploader, under the mutex that decodeVideo also takes, while sound passes
 * through the resampler into audioQueue. Navigation and input go the other way, to CefManager,
 * which is given this object to tell whose page is meant.
 */
#include "libkinetengine/sources/browser/WebBrowser.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/convert/AudioResampler.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libencoder/resample/AVResampler.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/outputs/OutputManager.h"
#include "libkinetengine/sources/browser/IWebBrowserCallback.h"
#include "libkinetengine/sources/live/CapturedAudio.h"
#include "libwebview/browser/CefManager.h"

#include <QMutexLocker>
#include <QtDebug>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Raises odd sizes by one: 1279 becomes 1280, and 1280 stays.
int even(int value)
{
    return value % 2 ? value + 1 : value;
}

// False without an engine, so pictures are then queued directly.
bool canvasChanging()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine && engine->isCanvasChinging();
}

} // namespace

WebBrowser::WebBrowser(MediaPreset& preset)
    : MediaPreset(preset)
    , frameFormat(EnumType::BGRA)
{
    m_typeName = Media::typeNameOfKind(EnumType::MediaBrowser);
}

WebBrowser::~WebBrowser()
{
    // No browser call arrives once this returns.
    if (CefManager* manager = CefManager::instance())
        manager->deleteBrowser(this);
    // Freed without the mutex, which audioCaptureData does not take either: deleting the browser
    // first is what keeps that call away from both objects.
    delete audioQueue;
    audioQueue = nullptr;
    delete audioResampler;
    audioResampler = nullptr;
    QMutexLocker lock(&mutex);
    delete uploader;
    uploader = nullptr;
}

// The first load makes the browser and later ones only send it to the preset's address. Without a
// manager the load still succeeds, but no page is made.
bool WebBrowser::loadMedia(bool)
{
    m_enableVideo.store(true);
    m_enableAudio.store(true);
    setAudioDelay(mediaInfo()->audioDelay);
    m_fieldOrder.store(0);
    CefManager* manager = CefManager::instance();
    if (!manager)
        return true;
    // browserMade covers the time between createBrowser and the first picture, when started is
    // still false; without it a second load in that time would make a second browser.
    if (started.load() || browserMade) {
        manager->loadUrl(this, mediaInfo()->id);
        return true;
    }
    // The buffer and the queue are made before the browser, whose calls use them.
    if (!m_audioBuffer)
        m_audioBuffer = static_cast<unsigned char*>(std::calloc(kAudioBytes, 1));
    if (!audioQueue)
        audioQueue = new CapturedAudio(kQueueBytes);
    setBoundingRect(0, 0, mediaInfo()->width, mediaInfo()->height);
    browserMade = true;
    manager->createBrowser(this);
    return true;
}

// Width and height are read under one lock, so a resize() on another thread cannot give a mix of
// old and new. The page is told even sizes: 1279 by 719 is rendered as 1280 by 720.
QSize WebBrowser::viewSize()
{
    QMutexLocker lock(&mutex);
    return QSize(even(mediaInfo()->width), even(mediaInfo()->height));
}

// Rounded to a whole rate, so 59.94 gives 60 and 29.97 gives 30. Without a project, or when the
// rate rounds to zero or less, it is 30.
int WebBrowser::frameRate()
{
    const ProjectPreset* project = EngineServices::projectPreset();
    const double rate = project ? project->videoOutput()->frameRate : 30.0;
    const int rounded = int(std::lround(rate));
    return rounded > 0 ? rounded : 30;
}

QString WebBrowser::url()
{
    return mediaInfo()->id;
}

bool WebBrowser::captureFlag()
{
    return screenCaptureInfo()->lowLatency;
}

// Takes one painted picture and holds the mutex to the end, callbacks included. The mutex is
// recursive, so an owner or listener that asks for width() or height() from its callback does not
// block itself.
void WebBrowser::videoCaptureData(const unsigned char* bgra, int width, int height)
{
    if (!bgra || width <= 0 || height <= 0)
        return;
    QMutexLocker lock(&mutex);
    // First picture: the uploader and started change under the mutex, so decodeVideo sees both or
    // neither.
    if (!started.load()) {
        delete uploader;
        waiting.clear();
        colorSpace()[0] = frameFormat;
        uploader = new UploadTexture(frameFormat, colorSpace()[1]);
        play(false);
        started.store(true);
        forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
        onloadCountdown = kOnloadPictures;
    }
    // A picture held here skips the delay line and the source's outputs; decodeVideo queues it for
    // drawing after the change.
    if (canvasChanging()) {
        waiting.hold(bgra, width * height * 4, frameFormat, AVResampler::bytesPerLines(width, frameFormat), width,
                     height);
    } else {
        const QList<int> pitches = AVResampler::bytesPerLines(width, frameFormat);
        // Four bytes a pixel without padding: 1280 by 720 is 3686400 bytes.
        const int size = width * height * 4;
        auto* picture = const_cast<unsigned char*>(bgra);
        if (mediaInfo()->videoDelay > 0) {
            // Set again for each picture, so a delay changed in the preset takes effect with the
            // next one.
            videoDelay().setDelay(double(mediaInfo()->videoDelay));
            videoDelay().enqueue(double(std::clamp(frameRate(), 20, 60)), picture, size);
            picture = videoDelay().dequeue();
        }
        if (picture) {
            // A queue still full of earlier pictures (the engine has not taken them yet: a page
            // that paints as it starts) refuses this one whole; it waits for room.
            waiting.offer(*uploader, picture, size, frameFormat, pitches, width, height);
            if (isOutput(OutputManager::All))
                enqueueVideoData(picture, size, width, height, frameFormat);
        } else {
            // The delay line has nothing to show yet, so a picture still waiting from before is
            // dropped and not drawn ahead of its turn.
            waiting.clear();
        }
    }
    // Loaded once, so the check and the call use the same pointer even if the user clears it in
    // between.
    IWebBrowserCallback* listener = browserCallback.load();
    // The count starts at 5 and falls only when a listener was called, so one that is set late
    // still hears onload() five times.
    if (onloadCountdown != 0 && listener) {
        listener->onload();
        if (onloadCountdown > 0)
            --onloadCountdown;
    }
}

// Null planes mean that the page's sound has ended or paused: the queue is silenced, even before
// the first picture.
void WebBrowser::audioCaptureData(const float** planes, int channels, int sampleRate, int frames)
{
    if (!planes) {
        CapturedAudio::silence(audioQueue, m_audioBuffer, kAudioBytes);
        return;
    }
    if (!started.load() || !audioQueue || frames <= 0 || channels <= 0)
        return;
    // The resampler object is kept; only its input settings are renewed when the page's rate or
    // channel count changes.
    if (!audioResampler || resamplerRate != sampleRate || resamplerChannels != channels) {
        if (!audioResampler)
            audioResampler = new AudioResampler(AudioS16, 48000, LayoutStereo);
        AudioInfo input;
        input.sampleRate = sampleRate;
        input.format = AudioFloatPlanar;
        input.layout = channels;
        // Noted before initialize() is tried, so a format that fails is tried and warned of once,
        // not with every block.
        resamplerRate = sampleRate;
        resamplerChannels = channels;
        if (!audioResampler->initialize(&input)) {
            qWarning() << "AudioResampler::initialize Failed to create resampler";
            return;
        }
    }
    if (!audioResampler->isInitialized())
        return;
    unsigned char* out[8] = {};
    unsigned int outFrames = 0;
    unsigned long long delay = 0;
    if (!audioResampler->resample(out, &outFrames, &delay, reinterpret_cast<const unsigned char* const*>(planes),
                                  unsigned(frames)) ||
        outFrames == 0 || !out[0])
        return;
    // The output is interleaved 16-bit stereo, all in out[0], at 4 bytes a frame: 480 frames are
    // 1920 bytes, a tenth of the queue.
    CapturedAudio::handOver(audioQueue, *this, out[0], int(outFrames) * 4, mediaInfo()->audioDelay > 0, false);
}

// Runs under the mutex from start to end, so neither the uploader nor the picture size can change
// while the texture is updated.
bool WebBrowser::decodeVideo(const TimeStamp*)
{
    QMutexLocker lock(&mutex);
    if (!started.load())
        return false;
    const int w = mediaInfo()->width, h = mediaInfo()->height;
    // After a resize() the texture is made anew. The old one is deleted, so the owners are told
    // through textureCreated and must not go on using it.
    if (!m_texture || m_texture->width() != w || m_texture->height() != h) {
        delete m_texture;
        m_texture = new GLTexture();
        m_texture->createFbo(w, h, nullptr, GL_RGBA, GL_RGBA);
        m_texture->setEnableTexture(true);
        forEachOwner([&](InitializeCallback* owner) { owner->textureCreated(this); });
    }
    if (!uploader)
        return false;
    // The waiting picture is queued behind those queued before it, once there is room.
    if (!canvasChanging())
        waiting.queueInto(*uploader);
    // The page's pictures come premultiplied, as the texture holds them; a still page sends one
    // picture, which is drawn again on every frame.
    return uploader->updateTexture(m_texture, BaseUploader::TempTextureFbo, true, true, true, false, false);
}

// The monitor hears only blocks that the queue really filled, and of those just the len bytes
// asked for.
void WebBrowser::decodeAudio(int len)
{
    if (!audioQueue || !started.load() || !audioQueue->fill(m_audioBuffer, kAudioBytes, len))
        return;
    if (AudioMonitor* monitor = m_audioMonitor.load())
        monitor->processing(m_audioBuffer, unsigned(len));
}

unsigned char* WebBrowser::audioBuffer()
{
    // Until the first picture the mixer gets silence, whatever the buffer held.
    if (!started.load())
        CapturedAudio::silence(audioQueue, m_audioBuffer, kAudioBytes);
    return m_audioBuffer;
}

int WebBrowser::queuedAudioBytes() const
{
    return audioQueue ? audioQueue->count() : 0;
}

// These three only note the state: the page is not told, and its pictures and sound are still
// taken while paused or stopped.
void WebBrowser::play(bool) { m_playState.store(2); }
void WebBrowser::pause() { m_playState.store(1); }
void WebBrowser::stop() { m_playState.store(0); }

// Like goBack and goForward, does nothing when there is no manager.
void WebBrowser::reload()
{
    if (CefManager* manager = CefManager::instance())
        manager->reload(this);
}

void WebBrowser::goBack()
{
    if (CefManager* manager = CefManager::instance())
        manager->goBack(this);
}

void WebBrowser::goForward()
{
    if (CefManager* manager = CefManager::instance())
        manager->goForward(this);
}

// Stores the new size before telling the browser, which reads it back through viewSize(). An
// unchanged size ends the call with nobody told, and without a manager the stored size stays as it
// was.
void WebBrowser::resize(int width, int height)
{
    CefManager* manager = CefManager::instance();
    if (!manager)
        return;
    {
        // The lock covers only the comparison and the two writes; it is let go before the manager
        // and the owners are called, so a viewSize() on another thread need not wait for them.
        QMutexLocker lock(&mutex);
        if (mediaInfo()->width == width && mediaInfo()->height == height)
            return;
        mediaInfo()->width = width;
        mediaInfo()->height = height;
    }
    setBoundingRect(0, 0, width, height);
    manager->resized(this);
    forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
}

// Only passes the address on. The preset's id is not changed, so a later loadMedia goes to the
// address stored there and not to where the user has browsed.
void WebBrowser::urlChange(const QUrl& url)
{
    if (IWebBrowserCallback* listener = browserCallback.load())
        listener->urlChange(url);
}

// This and the event handlers below hand the event on unchanged with this object as the key;
// without a manager it is dropped.
void WebBrowser::mousePressEvent(QMouseEvent* event)
{
    if (CefManager* manager = CefManager::instance())
        manager->mousePressEvent(this, event);
}

void WebBrowser::mouseReleaseEvent(QMouseEvent* event)
{
    if (CefManager* manager = CefManager::instance())
        manager->mouseReleaseEvent(this, event);
}

void WebBrowser::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (CefManager* manager = CefManager::instance())
        manager->mouseDoubleClickEvent(this, event);
}

void WebBrowser::mouseMoveEvent(QMouseEvent* event)
{
    if (CefManager* manager = CefManager::instance())
        manager->mouseMoveEvent(this, event);
}

void WebBrowser::wheelEvent(QWheelEvent* event)
{
    if (CefManager* manager = CefManager::instance())
        manager->wheelEvent(this, event);
}

void WebBrowser::keyPressEvent(QKeyEvent* event)
{
    if (CefManager* manager = CefManager::instance())
        manager->keyPressEvent(this, event);
}

void WebBrowser::focusOutEvent(QFocusEvent* event)
{
    if (CefManager* manager = CefManager::instance())
        manager->focusOutEvent(this, event);
}

// Leaves the media info's size alone; the page size itself is changed through resize().
void WebBrowser::resizeEvent(QResizeEvent* event)
{
    if (CefManager* manager = CefManager::instance())
        manager->resizeEvent(this, event);
}
