/*
 * Drives a display capturer from a pulse timer and passes its pictures to a LiveUploader, while an
 * optional audio capturer fills a sound ring. loadMedia sets up the capturer and the pulse; a tick
 * calls capture, which queues a frame that decodeVideo later uploads into the texture.
 * m_frameKnown is the gate between the two sides: decodeVideo and decodeAudio do nothing until
 * capture has seen a frame and published its size, and a reload or stop closes the gate again.
 * Settings changes are not applied at once but flagged by presetChange and served by the next
 * capture.
 */
#include "libkinetengine/sources/live/ScreenCapture.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/timing/PulseTimer.h"
#include "libencoder/resample/AVResampler.h"
#include "libingest/audio/AudioCaptureQt.h"
#include "libingest/screen/linux/ScreenCaptureX11.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/outputs/OutputManager.h"

#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kAudioBufferBytes = 6400;
}

ScreenCapture::ScreenCapture(MediaPreset& preset) : MediaPreset(preset)
{
    m_typeName = typeNameOfKind(EnumType::MediaDisplayCapture);
    qDebug() << "create ScreenCapture";
}

ScreenCapture::~ScreenCapture()
{
    // Does nothing when stop has already been called, since m_stopped makes it run once.
    stop();
}

// The fraction is cut off: 25 frames per second give 400000, 60 give 166666. Zero or a negative
// rate counts as 30, which also avoids the division by zero.
unsigned ScreenCapture::pulsePeriod(double frameRate)
{
    if (frameRate <= 0.0)
        frameRate = 30.0;
    return unsigned(10000000.0 / frameRate);
}

bool ScreenCapture::loadMedia(bool)
{
    m_enableVideo.store(true);
    m_enableAudio.store(true);
    m_audioDelay.setDelay(double(mediaInfo()->audioDelay));
    m_fieldOrder.store(0);
    mediaInfo()->live = true;
    qDebug() << "screenId" << screenCaptureInfo()->screenId;

    // Checked before anything is allocated, so a missing display fails the load with nothing to
    // undo.
    bool found = false;
    for (const DisplayInfo& display : ScreenCaptureMac::displayInfos())
        found = found || display.id == screenCaptureInfo()->screenId;
    if (!found) {
        qWarning().noquote() << "ScreenCapture: no display" << screenCaptureInfo()->screenId;
        return false;
    }
    m_capturer = new ScreenCaptureMac;
    m_capturer->initializeVideo(*screenCaptureInfo());
    m_capturer->startVideo();
    // A starting value; the first captured frame replaces it with its own format.
    colorSpace()[0] = EnumType::NV12;
    if (!m_audioBuffer)
        m_audioBuffer = static_cast<unsigned char*>(std::calloc(kAudioBufferBytes, 1));
    m_queue.clear();

    m_pulse = new PulseTimer;
    m_pulse->setRealtimeScheduling(false);
    m_pulse->initialize2(this, pulsePeriod(videoOutput()->frameRate));
    // setAutoPulse therefore has to be called before loadMedia to have an effect.
    if (m_autoPulse)
        m_pulse->start(QThread::InheritPriority);
    play(false);
    // Sound is optional: a device that does not open leaves the load successful.
    if (!audioDevice()->name.isEmpty() && audioDevice()->api != -1)
        externalAudioChange(*audioDevice());
    return true;
}

void ScreenCapture::play(bool)
{
    if (m_playState.load() != 2)
        m_playState.store(2);
}

// Changes the state alone: capture does not read m_playState, so pictures keep coming while
// paused.
void ScreenCapture::pause()
{
    m_playState.store(1);
}

bool ScreenCapture::capture()
{
    // Held for the whole capture, so stop cannot delete the capturer in the middle of it.
    QMutexLocker lock(&m_reloadMutex);
    if (!m_capturer)
        return false;
    if (m_reload) {
        // Makes the next frame pass through the setup block below even if its size is unchanged,
        // as its format may differ.
        m_frameKnown.store(0);
        m_capturer->stopVideo();
        m_capturer->initializeVideo(*screenCaptureInfo());
        m_capturer->startVideo();
        m_reload = false;
        qDebug() << "reLoad ScreenCapture...";
    }
    QRect rect(0, 0, 0, 0);
    unsigned char* data = nullptr;
    int stride = 0, format = 0;
    if (!m_capturer->captureData(rect, &data, stride, format, false) || !data)
        return false;
    const int w = rect.width(), h = rect.height();
    if (w <= 0 || h <= 0)
        return false;
    if (!m_frameKnown.load() || w != mediaInfo()->width || h != mediaInfo()->height) {
        mediaInfo()->width = w;
        mediaInfo()->height = h;
        setBoundingRect(0, 0, w, h);
        colorSpace()[0] = format;
        m_uploader.replace(format, colorSpace()[1]);
        CapturedAudio::silence(&m_queue, m_audioBuffer, kAudioBufferBytes);
        // Owners are called with m_reloadMutex held; one that calls presetChange from here would
        // deadlock.
        forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
        // Set last, so on a first frame decodeVideo starts only once the size, format and uploader
        // are in place.
        m_frameKnown.store(1);
    }
    const QList<int> lines = AVResampler::bytesPerLines(w, format);
    const int size = AVResampler::dataSize(w * h, format);
    unsigned char* frame = data;
    if (m_videoDelay.isEnable()) {
        m_videoDelay.enqueue(std::clamp(fps(), 20.0, 60.0), frame, size);
        // Null while the delay has no picture to give: enqueue ignores it, the output check below
        // skips it, and the capture still counts.
        frame = m_videoDelay.dequeue();
    }
    m_uploader.enqueue(frame, size, format, lines, w, h);
    if (frame && isOutput(OutputManager::All))
        enqueueVideoData(frame, size, w, h, format);
    ++m_captured;
    return true;
}

bool ScreenCapture::decodeVideo(const TimeStamp*)
{
    if (!m_frameKnown.load())
        return false;
    const int w = mediaInfo()->width, h = mediaInfo()->height;
    if (!fitTexture(w, h))
        return false;
    // Gives false if stop retires the uploader after the m_frameKnown check above.
    return m_uploader.upload([&](UploadTexture* uploader) {
        return uploader->updateTexture(m_texture, BaseUploader::TempTextureFbo, false, true, true, false, false);
    });
}

void ScreenCapture::decodeAudio(int size)
{
    // The gate is tested first, so no sound is taken from the ring before the first picture.
    if (!m_frameKnown.load() || !m_queue.fill(m_audioBuffer, kAudioBufferBytes, size))
        return;
    if (AudioMonitor* monitor = audioMonitor())
        monitor->processing(m_audioBuffer, unsigned(size));
}

unsigned char* ScreenCapture::audioBuffer()
{
    if (!m_frameKnown.load())
        CapturedAudio::silence(&m_queue, m_audioBuffer, kAudioBufferBytes);
    return m_audioBuffer;
}

void ScreenCapture::audioCaptureData(unsigned char* data, int frames)
{
    // The capturer pointer is cleared under this same mutex, so it cannot be deleted while
    // audioInfo is being read below.
    QMutexLocker lock(&m_audioMutex);
    if (!data) {
        CapturedAudio::silence(&m_queue, m_audioBuffer, kAudioBufferBytes);
        return;
    }
    if (!m_audioReady.load() || !m_audioCapturer)
        return;
    const unsigned char* block = nullptr;
    int bytes = 0;
    if (m_queue.convert(*m_audioCapturer->audioInfo(), data, frames, true, &block, &bytes))
        CapturedAudio::handOver(&m_queue, *this, block, bytes, m_audioDelay.isEnable(), false);
}

void ScreenCapture::audioInputCallback(const float** planes, int channels, int frames)
{
    QMutexLocker lock(&m_audioMutex);
    // Silence is used only when neither of the first two channels has data: with two channels, a
    // null planes[0] and a valid planes[1] still go on to the conversion.
    if (!planes || (!planes[0] && (channels < 2 || !planes[1]))) {
        CapturedAudio::silence(&m_queue, m_audioBuffer, kAudioBufferBytes);
        return;
    }
    if (!m_audioReady.load() || !m_audioCapturer)
        return;
    const unsigned char* block = nullptr;
    int bytes = 0;
    if (m_queue.convertPlanar(*m_audioCapturer->audioInfo(), planes, channels, frames, &block, &bytes))
        m_queue.push(block, bytes);
}

// Only records the audio device; externalAudioChange is what opens one.
void ScreenCapture::formatChange(const MediaModel::VideoDevice&, const MediaModel::AudioDevice& audio)
{
    *audioDevice() = audio;
}

void ScreenCapture::externalAudioChange(const MediaModel::AudioDevice& audio)
{
    CapturedAudio::silence(&m_queue, m_audioBuffer, kAudioBufferBytes);
    m_audioReady.store(0);
    *audioDevice() = audio;
    IAudioCapture* old = nullptr;
    {
        QMutexLocker lock(&m_audioMutex);
        old = m_audioCapturer;
        m_audioCapturer = nullptr;
    }
    // Stopped outside m_audioMutex: a callback may be waiting for that mutex, and a stop that
    // waits for the callback would then hang.
    if (old) {
        old->stopAudio();
        delete old;
    }
    // An empty name just removes the sound. After stop nothing may be opened, because a second
    // stop returns early and would not release it.
    if (audio.name.isEmpty() || m_stopped)
        return;
    auto* capturer = new AudioCaptureQt;
    if (!capturer->initializeAudio(audio)) {
        delete capturer;
        return;
    }
    capturer->setAudioCallback(this);
    {
        QMutexLocker lock(&m_audioMutex);
        m_audioCapturer = capturer;
    }
    capturer->startAudio();
    // Blocks that arrive between startAudio and this line are dropped.
    m_audioReady.store(1);
}

// Waits for a running capture to finish; several requests before the next one lead to a single
// reload.
void ScreenCapture::presetChange()
{
    QMutexLocker lock(&m_reloadMutex);
    m_reload = true;
}

void ScreenCapture::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_playState.store(0);
    qDebug() << "destroy Start ScreenCapture";
    delete m_pulse; // joins the pulse: no capture runs past this line
    m_pulse = nullptr;
    m_frameKnown.store(0);
    {
        // Locked only after the pulse is joined: a tick in progress needs this mutex to finish, so
        // joining with it held would hang.
        QMutexLocker lock(&m_reloadMutex);
        if (m_capturer)
            m_capturer->stopVideo();
        delete m_capturer;
        m_capturer = nullptr;
    }
    m_audioReady.store(0);
    IAudioCapture* audio = nullptr;
    {
        QMutexLocker lock(&m_audioMutex);
        audio = m_audioCapturer;
        m_audioCapturer = nullptr;
    }
    if (audio) {
        audio->stopAudio();
        delete audio;
    }
    // The uploader and the ring stay until the source is deleted: an engine thread may be in
    // decodeVideo or decodeAudio right now.
    m_uploader.retire();
    // Emptied after the audio capturer is gone, so no late block refills it.
    m_queue.clear();
    qDebug() << "destroy End ScreenCapture";
}
