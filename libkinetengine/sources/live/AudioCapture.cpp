/*
 * Feeds the sound of one recording device to the engine's audio callback. openDevice and
 * closeDevice swap the capturer under the audio mutex, the capturer's callbacks convert incoming
 * blocks and queue them in m_queue, and decodeAudio pulls one block from there into m_audioBuffer
 * for the monitor and the decoded callbacks. m_loaded gates both ends: while it is 0, arriving
 * sound is dropped and decodeAudio does nothing. decodeAudio has no block to fill until loadMedia
 * has succeeded once.
 */
#include "libkinetengine/sources/live/AudioCapture.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libingest/audio/AudioCaptureQt.h"

#include <QMutexLocker>
#include <QtDebug>

#include <cstdlib>
#include <cstring>

namespace {
// Room for 1600 stereo frames of 16-bit sound, a thirtieth of a second at 48 kHz (1600 * 4 =
// 6400); decodeAudio ignores a larger request.
constexpr int kAudioBufferBytes = 6400;
}

AudioCapture::AudioCapture(MediaPreset& preset) : MediaPreset(preset)
{
    m_typeName = typeNameOfKind(EnumType::MediaAudioInput);
    qDebug() << "create AudioCapture";
}

AudioCapture::~AudioCapture()
{
    qDebug() << "destroy Start AudioCapture";
    stop();
    closeDevice();
    qDebug() << "destroy End AudioCapture";
}

bool AudioCapture::openDevice(const MediaModel::AudioDevice& device)
{
    auto* capturer = new AudioCaptureQt;
    if (!capturer->initializeAudio(device)) {
        delete capturer;
        return false;
    }
    // The callback and m_capturer are set before the start, since a delivery reads its format
    // through m_capturer and is dropped while that is null.
    capturer->setAudioCallback(this);
    {
        QMutexLocker lock(&m_audioMutex);
        m_capturer = capturer;
    }
    capturer->startAudio();
    m_loaded.store(1);
    return true;
}

void AudioCapture::closeDevice()
{
    m_loaded.store(0);
    IAudioCapture* old = nullptr;
    {
        QMutexLocker lock(&m_audioMutex);
        old = m_capturer;
        m_capturer = nullptr;
    }
    if (old) {
        // Stopped and freed outside the lock: a delivery in progress may be waiting for the same
        // mutex, so joining its thread with the mutex held could hang.
        old->stopAudio();
        delete old; // joins its pulse thread: no delivery reaches this source afterwards
    }
}

bool AudioCapture::loadMedia(bool)
{
    m_enableVideo.store(false);
    m_enableAudio.store(true);
    m_audioDelay.setDelay(double(mediaInfo()->audioDelay));
    if (!openDevice(*audioDevice()))
        return false;
    if (!m_audioBuffer)
        m_audioBuffer = static_cast<unsigned char*>(std::calloc(kAudioBufferBytes, 1));
    play(false);
    return true;
}

void AudioCapture::play(bool)
{
    if (m_playState.load() != 2)
        m_playState.store(2);
}

void AudioCapture::pause()
{
    m_playState.store(1);
}

void AudioCapture::stop()
{
    m_playState.store(0);
}

unsigned char* AudioCapture::audioBuffer()
{
    // With no device open decodeAudio no longer refreshes the block, so it is silenced here and
    // the last sound does not go on repeating.
    if (!m_loaded.load())
        CapturedAudio::silence(&m_queue, m_audioBuffer, kAudioBufferBytes);
    return m_audioBuffer;
}

void AudioCapture::audioCaptureData(unsigned char* data, int frames)
{
    QMutexLocker lock(&m_audioMutex);
    if (!data) {
        CapturedAudio::silence(&m_queue, m_audioBuffer, kAudioBufferBytes);
        return;
    }
    if (!m_loaded.load() || !m_capturer)
        return;
    const unsigned char* block = nullptr;
    int bytes = 0;
    if (m_queue.convert(*m_capturer->audioInfo(), data, frames, false, &block, &bytes))
        m_queue.push(block, bytes);
}

void AudioCapture::audioInputCallback(const float** planes, int channels, int frames)
{
    QMutexLocker lock(&m_audioMutex);
    // Counts as silence when neither of the first two planes is there; with one channel, planes[0]
    // alone decides.
    if (!planes || (!planes[0] && (channels < 2 || !planes[1]))) {
        CapturedAudio::silence(&m_queue, m_audioBuffer, kAudioBufferBytes);
        return;
    }
    if (!m_loaded.load() || !m_capturer)
        return;
    const unsigned char* block = nullptr;
    int bytes = 0;
    if (m_queue.convertPlanar(*m_capturer->audioInfo(), planes, channels, frames, &block, &bytes))
        CapturedAudio::handOver(&m_queue, *this, block, bytes, m_audioDelay.isEnable(), false);
}

void AudioCapture::decodeAudio(int size)
{
    if (!m_loaded.load() || !m_queue.fill(m_audioBuffer, kAudioBufferBytes, size))
        return;
    if (AudioMonitor* monitor = audioMonitor())
        monitor->processing(m_audioBuffer, unsigned(size));
    unsigned char* block = m_audioBuffer;
    forEachDecoded([block, size](IDecodedCallback* callback) { callback->decodedAudioCallback(block, size); });
}

void AudioCapture::formatChange(const MediaModel::VideoDevice&, const MediaModel::AudioDevice& audio)
{
    closeDevice();
    *audioDevice() = audio;
    // On failure m_loaded stays 0 while the preset already names the new device.
    if (!openDevice(audio))
        qWarning().noquote() << "AudioCapture: no audio device named" << audio.name << "- the input is silent";
}
