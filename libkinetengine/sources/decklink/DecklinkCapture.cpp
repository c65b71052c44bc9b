/*
 * Receives video and sound from a DeckLink board and hands them to the engine's video and audio
 * steps. Frames arrive in VideoInputFrameArrived, which prepares the uploader, queues the pixels
 * and passes the sound to the ring; decodeVideo and decodeAudio take them out again. m_ready joins
 * the two sides: it is lowered before a format or size change and raised when a frame has set up
 * the new state. Sound comes either from the board or from a separately chosen device, whose
 * callbacks are kept in step with its replacement by m_audioMutex.
 */
#include "libkinetengine/sources/decklink/DecklinkCapture.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libingest/audio/AudioCaptureQt.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/outputs/OutputManager.h"

#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace decklink;

namespace {

bool canvasChanging()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine && engine->isCanvasChinging() != 0;
}

constexpr int kVideoConnectors = 6;
constexpr int kAudioConnectors = 7;

} // namespace

DecklinkCapture::DecklinkCapture(MediaPreset& preset) : MediaPreset(preset)
{
    m_typeName = typeNameOfKind(EnumType::MediaDeckLink);
    qDebug() << "create DeckLink";
}

// Board callbacks are stopped first. Lowering m_externalRunning under the mutex waits for a device
// callback in progress and turns later ones away before the device is deleted. stopAudio is called
// with the mutex free, because those callbacks take it.
DecklinkCapture::~DecklinkCapture()
{
    qDebug() << "destroy Start DeckLink";
    stopCapture();
    {
        QMutexLocker lock(&m_audioMutex);
        m_externalRunning.store(false);
    }
    if (m_external) {
        m_external->stopAudio();
        delete m_external;
        m_external = nullptr;
    }
    qDebug() << "destroy End DeckLink";
}

// Turns a connector's list position into its bit: 2 gives 4. A position outside 0 to count - 1
// gives the first connector's bit.
unsigned DecklinkCapture::bitOfIndex(int index, int count)
{
    return (index < 0 || index >= count) ? 1u : (1u << index);
}

// The reverse of bitOfIndex; the lowest set bit wins, so 12 gives 2. With no bit set below count
// the result is 0.
int DecklinkCapture::indexOfBits(unsigned bits, int count)
{
    for (int i = 0; i < count; ++i)
        if (bits & (1u << i))
            return i;
    return 0;
}

// Makes one of the device's formats current and carries its size into the media record. The index
// is clamped: with 5 formats, 9 becomes 4 and -1 becomes 0. An empty list changes nothing.
void DecklinkCapture::takeFormat(int index)
{
    QList<MediaModel::VideoDeviceFormat>& formats = videoDevice()->formats;
    if (formats.isEmpty())
        return;
    index = std::max(0, std::min(index, int(formats.size()) - 1));
    videoDevice()->format = index;
    {
        QMutexLocker lock(&m_formatMutex);
        m_format = formats.at(index);
    }
    mediaInfo()->width = m_format.width;
    mediaInfo()->height = m_format.height;
    setBoundingRect(0, 0, m_format.width, m_format.height);
}

// Chooses deinterlacing from the format's name, and just when the project's usage setting is 0.
// The test for the letter is case-sensitive: "1080i50" counts as interlaced, "1080p25" does not.
void DecklinkCapture::updateDeinterlace()
{
    KinetEngine* engine = KinetEngine::instance();
    const int usage = engine ? engine->projectPreset()->processing()->deinterlaceUsage : 0;
    if (usage != 0)
        return;
    QString name;
    {
        QMutexLocker lock(&m_formatMutex);
        name = m_format.name;
    }
    const bool interlaced = name.contains('i') || name.contains("NTSC") || name.contains("PAL");
    mediaInfo()->deinterlace = interlaced ? 2 : 0;
}

bool DecklinkCapture::loadMedia(bool)
{
    // The device and its format list are checked before anything is switched on, so a failed load
    // leaves capture and sound untouched.
    if (!initialize(videoDevice()->name, videoDevice()->deviceIndex))
        return false;
    if (videoDevice()->formats.isEmpty()) {
        qWarning().noquote() << "DecklinkCapture: the device record lists no format for" << videoDevice()->name;
        return false;
    }
    m_enableVideo.store(true);
    m_enableAudio.store(true);
    setAudioDelay(mediaInfo()->audioDelay);
    takeFormat(videoDevice()->format);
    // With the expected size stored, a first frame of that size takes the branch that tells the
    // owners the source is initialized.
    m_width.store(m_format.width);
    m_height.store(m_format.height);
    // The block is kept when loading runs again.
    if (!m_audioBuffer)
        m_audioBuffer = static_cast<unsigned char*>(std::calloc(1, kAudioBlockBytes));
    colorSpace()[0] = EnumType::UYVY;
    play(false);
    // Copied, because externalAudioChange writes to the record that audioDevice() points at.
    const MediaModel::AudioDevice audio = *audioDevice();
    if (!audio.name.isEmpty() && audio.api != -1)
        externalAudioChange(audio);
    return true;
}

// Repeats to the owners a format or connector change that was reported while loading was still
// under way.
void DecklinkCapture::loadFinished()
{
    if (m_formatReported.load())
        forEachOwner([&](InitializeCallback* owner) { owner->formatChanged(*videoDevice(), *audioDevice()); });
    if (m_connectionReported.load())
        forEachOwner([&](InitializeCallback* owner) { owner->connectionChanged(*videoDevice(), *audioDevice()); });
}

// After a pause the board is still capturing, so resuming changes just the state. A fresh start
// sets both stream times to zero first, and a failed one puts the state back to 0.
void DecklinkCapture::play(bool)
{
    if (m_playState.load() == 2)
        return;
    m_playState.store(2);
    if (isCapturing())
        return;
    m_streamTime.store(0);
    m_packetTime.store(0);
    if (!startCapture(videoDevice()->format, audioDevice()->connection, true))
        m_playState.store(0);
}

// The board goes on capturing, and arriving frames are still taken.
void DecklinkCapture::pause()
{
    m_playState.store(1);
}

void DecklinkCapture::stop()
{
    if (isCapturing())
        stopCapture();
    m_playState.store(0);
}

void DecklinkCapture::resetAudio()
{
    CapturedAudio::silence(&m_ring, m_audioBuffer, kAudioBlockBytes);
}

void DecklinkCapture::pushAudio(const unsigned char* data, int bytes)
{
    CapturedAudio::handOver(&m_ring, *this, data, bytes, m_audioDelay.isEnable(), true);
}

// Handles one delivery from the board; either part may be null. Times are asked for in units of
// 100 ns, so a frame of 1/25 second lasts 400000.
HRESULT DecklinkCapture::VideoInputFrameArrived(IDeckLinkVideoInputFrame* video, IDeckLinkAudioInputPacket* audio)
{
    if (refCount() == 0)
        return E_FAIL;
    if (video && (video->GetFlags() & bmdFrameHasNoInputSource)) {
        // With no signal the pixels are not used; decodeVideo blanks the texture instead.
        m_clear.store(true);
    } else if (video) {
        void* bytes = nullptr;
        video->GetBytes(&bytes);
        BMDTimeValue time = 0, duration = 0;
        video->GetStreamTime(&time, &duration, 10000000);
        m_streamTime.store(time);
        const int rowBytes = int(video->GetRowBytes());
        const int w = int(video->GetWidth()), h = int(video->GetHeight());
        int format;
        switch (video->GetPixelFormat()) {
        case bmdFormat8BitYUV:
            format = EnumType::UYVY;
            break;
        case bmdFormat8BitBGRA:
            format = EnumType::BGRA;
            break;
        default:
            // Another pixel format ends the call here, so the sound delivered with it is dropped
            // too.
            return E_FAIL;
        }
        colorSpace()[0] = format;
        // Row bytes include padding, if there is some. An unpadded 1920 by 1080 UYVY frame has
        // 3840 bytes a row, 4147200 in all.
        const int size = rowBytes * h;
        if (w != m_width.load() || h != m_height.load()) {
            // Lowered while size, field order and uploader change, so decodeVideo and decodeAudio
            // stay out until they agree again.
            m_ready.store(false);
            m_width.store(w);
            m_height.store(h);
            mediaInfo()->width = w;
            mediaInfo()->height = h;
            m_fieldOrder.store(m_format.fieldOrder);
            updateDeinterlace();
            if (!m_uploader.exists() || m_uploaderFormat != format) {
                m_uploader.replace(format, colorSpace()[1]);
                m_uploaderFormat = format;
            }
            resetAudio();
            // Same size as before, but the first frame since a restart or one in another pixel
            // format.
            m_ready.store(true);
        } else if (!m_ready.load() || m_uploaderFormat != format) {
            m_fieldOrder.store(m_format.fieldOrder);
            updateDeinterlace();
            if (!m_uploader.exists() || m_uploaderFormat != format) {
                m_uploader.replace(format, colorSpace()[1]);
                m_uploaderFormat = format;
            }
            resetAudio();
            // The exchange tells the owners when the source goes from not ready to ready, not when
            // the pixel format alone changes.
            const bool first = !m_ready.exchange(true);
            if (first)
                forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
        }
        if (!canvasChanging() && bytes) {
            unsigned char* data = static_cast<unsigned char*>(bytes);
            if (m_videoDelay.isEnable()) {
                // The rate given to the delay is held between 20 and 60: 59.94 passes unchanged,
                // 120 becomes 60. A null from dequeue skips the upload and outputs, but the frame
                // still counts and the engine still gets its pulse.
                m_videoDelay.enqueue(std::max(20.0, std::min(60.0, m_format.frameRate)), data, size);
                data = m_videoDelay.dequeue();
            }
            if (data) {
                m_uploader.enqueue(data, size, format, {rowBytes}, m_width.load(), m_height.load());
                if (isRecording())
                    enqueueVideo(data, w, h, format);
                if (isOutput(OutputManager::All))
                    enqueueVideoData(data, size, w, h, format);
            }
            ++m_frames;
            if (KinetEngine* engine = KinetEngine::instance())
                engine->startPulse();
        }
    }
    // The board's sound is used when no other device is chosen, and not before a video frame has
    // made the source ready.
    if (audio && !m_externalChosen.load() && m_ready.load()) {
        void* samples = nullptr;
        audio->GetBytes(&samples);
        BMDTimeValue when = 0;
        audio->GetPacketTime(&when, 10000000);
        m_packetTime.store(when);
        const int frames = int(audio->GetSampleFrameCount());
        AudioInfo info; // 48 kHz, 16-bit, stereo: what the board was asked for
        const unsigned char* out = nullptr;
        int bytes = 0;
        if (samples && frames > 0 &&
            m_ring.convert(info, static_cast<const unsigned char*>(samples), frames, false, &out, &bytes))
            pushAudio(out, bytes);
    }
    return S_OK;
}

bool DecklinkCapture::decodeVideo(const TimeStamp* stamp)
{
    // The texture is tested first, so a request to blank it stays raised until there is one.
    if (m_texture && m_clear.exchange(false)) {
        LiveUploader::clear(m_texture);
        return true;
    }
    if (!m_ready.load())
        return false;
    const int w = mediaInfo()->width, h = mediaInfo()->height;
    if (!fitTexture(w, h))
        return false;
    return m_uploader.draw(stamp, m_texture, mediaInfo()->deinterlace, m_fieldOrder.load());
}

// Without enough sound for fill to succeed, the monitor gets nothing.
void DecklinkCapture::decodeAudio(int size)
{
    if (!m_ready.load() || !m_ring.fill(m_audioBuffer, kAudioBlockBytes, size))
        return;
    if (AudioMonitor* monitor = audioMonitor())
        monitor->processing(m_audioBuffer, unsigned(size));
}

// Until the source is ready the caller gets a silenced block instead of old sound.
unsigned char* DecklinkCapture::audioBuffer()
{
    if (!m_ready.load())
        resetAudio();
    return m_audioBuffer;
}

// Applies the least disruptive change. Equal settings do nothing, and a new format alone restarts
// capture with it. A new video connector is switched through connectionChange, while a new audio
// connector needs a restart, since play passes it to startCapture.
void DecklinkCapture::formatChange(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio)
{
    const bool sameConnectors = video.connection == videoDevice()->connection && audio.connection == audioDevice()->connection;
    if (sameConnectors && video.format == videoDevice()->format)
        return;
    if (sameConnectors) {
        m_ready.store(false);
        stop();
        takeFormat(video.format);
        play(false);
        return;
    }
    // Compared before the record is overwritten below; afterwards the two would be equal.
    const bool sameAudio = audio.connection == audioDevice()->connection;
    videoDevice()->connection = video.connection;
    audioDevice()->connection = audio.connection;
    if (sameAudio) {
        connectionChange(bitOfIndex(video.connection, kVideoConnectors), bitOfIndex(audio.connection, kAudioConnectors));
    } else {
        m_ready.store(false);
        stop();
        play(false);
    }
}

// mode is a position in the device's format list. Lowering m_ready makes the next frame set up the
// uploader and sound again and tell the owners.
void DecklinkCapture::formatChanged(int mode, unsigned int)
{
    m_ready.store(false);
    takeFormat(mode);
    updateDeinterlace();
    forEachOwner([&](InitializeCallback* owner) { owner->formatChanged(*videoDevice(), *audioDevice()); });
    m_formatReported.store(true);
}

// The arguments are bit masks: a video value of 4 means connector 2. A connector the device does
// not list is ignored, and an audio connection of -1 is left as it is.
void DecklinkCapture::connectionChanged(unsigned int video, unsigned int audio)
{
    const int v = indexOfBits(video, kVideoConnectors);
    if (videoDevice()->connections.contains(v))
        videoDevice()->connection = v;
    if (audioDevice()->connection != -1) {
        const int a = indexOfBits(audio, kAudioConnectors);
        if (audioDevice()->connections.contains(a))
            audioDevice()->connection = a;
    }
    forEachOwner([&](InitializeCallback* owner) { owner->connectionChanged(*videoDevice(), *audioDevice()); });
    m_connectionReported.store(true);
}

void DecklinkCapture::externalAudioChange(const MediaModel::AudioDevice& device)
{
    resetAudio();
    {
        QMutexLocker lock(&m_audioMutex);
        // A callback in progress finishes before this passes, and later ones return before they
        // reach m_external, which is deleted below.
        m_externalRunning.store(false);
    }
    *audioDevice() = device;
    if (m_external) {
        m_external->stopAudio();
        delete m_external;
        m_external = nullptr;
    }
    // An empty name returns the sound to the board.
    if (device.name.isEmpty()) {
        m_externalChosen.store(false);
        return;
    }
    // Stays set if the device fails to open, so the board's sound does not take its place.
    m_externalChosen.store(true);
    m_external = new AudioCaptureQt;
    if (!m_external->initializeAudio(device)) {
        delete m_external;
        m_external = nullptr;
        return;
    }
    m_external->setAudioCallback(this);
    m_external->startAudio();
    QMutexLocker lock(&m_audioMutex);
    // Raised last, once the device has started; data arriving before this is dropped.
    m_externalRunning.store(true);
}

// Interleaved sound from the chosen device. A null pointer means silence and empties the ring even
// when the device is not marked as running.
void DecklinkCapture::audioCaptureData(unsigned char* data, int frames)
{
    QMutexLocker lock(&m_audioMutex);
    if (!data) {
        resetAudio();
        return;
    }
    if (!m_externalRunning.load() || !m_external || frames <= 0)
        return;
    const unsigned char* out = nullptr;
    int bytes = 0;
    if (m_ring.convert(*m_external->audioInfo(), data, frames, true, &out, &bytes))
        pushAudio(out, bytes);
}

void DecklinkCapture::audioInputCallback(const float** planes, int channels, int frames)
{
    QMutexLocker lock(&m_audioMutex);
    // One plane is enough to go on: stereo with just the second plane is converted, mono with a
    // null first plane counts as silence.
    if (!planes || (!planes[0] && (channels < 2 || !planes[1]))) {
        resetAudio();
        return;
    }
    if (!m_externalRunning.load() || !m_external || frames <= 0)
        return;
    const unsigned char* out = nullptr;
    int bytes = 0;
    if (m_ring.convertPlanar(*m_external->audioInfo(), planes, channels, frames, &out, &bytes))
        pushAudio(out, bytes);
}
