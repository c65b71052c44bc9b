/*
 * Brings one AJA input from its preset to the source texture and the mixer. loadMedia finds the
 * card by name, settles the format and starts the controller, which then calls inputFrameArrived.
 * That call follows the signal's format, starts the source on its first usable picture, queues
 * pictures for decodeVideo to draw, and queues resampled sound for decodeAudio to take. m_running
 * joins the two sides: until startRunning sets it, no sound is queued or taken and no queued
 * picture is drawn.
 */
#include "libkinetengine/sources/aja/AjaCapture.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libingest/aja/AjaManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/outputs/OutputManager.h"

#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>
#include <cstdlib>
#include <cstring>

AjaCapture::AjaCapture(MediaPreset& preset) : MediaPreset(preset)
{
    m_typeName = typeNameOfKind(EnumType::MediaAja);
    m_controller = createAjaController(this);
    qDebug() << "create AjaCapture";
}

// stop() comes first so that the capture has ended before its controller is destroyed. The
// conversion buffer, which inputFrameArrived writes into, is freed only after the controller is
// gone.
AjaCapture::~AjaCapture()
{
    qDebug() << "destroy Start AjaCapture";
    stop();
    destroyAjaController(m_controller);
    m_controller = nullptr;
    std::free(m_conversion);
    qDebug() << "destroy End AjaCapture";
}

// Copied under the mutex because the capture thread replaces the string with each picture it
// accepts.
QString AjaCapture::lastTimeCode() const
{
    QMutexLocker lock(&m_timeCodeMutex);
    return m_timeCode;
}

// Clamps the index into the list and writes it back to the preset, so a stored choice that no
// longer fits is corrected: with three formats, 7 becomes 2 and -1 becomes 0. An empty list leaves
// both the preset and m_format as they were.
void AjaCapture::takeFormat(int index)
{
    QList<MediaModel::VideoDeviceFormat>& formats = videoDevice()->formats;
    if (formats.isEmpty())
        return;
    index = std::max(0, std::min(index, int(formats.size()) - 1));
    videoDevice()->format = index;
    m_format = formats.at(index);
}

// True means that the card is listed, not that the capture began: play() answers a failed start
// with a warning and an unchanged play state.
bool AjaCapture::loadMedia(bool)
{
    AjaManager* manager = AjaManager::instance();
    const MediaModel::VideoDevice* listed = nullptr;
    if (manager)
        for (const MediaModel::VideoDevice& d : manager->videoDevices())
            if (d.name == videoDevice()->name) {
                listed = &d;
                break;
            }
    if (!listed) {
        qWarning() << "No capture card" << videoDevice()->name;
        return false;
    }
    // Formats already in the preset are kept; the card's list only fills an empty one, so that
    // takeFormat has something to choose from.
    if (videoDevice()->formats.isEmpty())
        videoDevice()->formats = listed->formats;
    m_enableVideo.store(true);
    m_enableAudio.store(true);
    setAudioDelay(mediaInfo()->audioDelay);
    // Has to come before the size lines below, which read the m_format it sets.
    takeFormat(videoDevice()->format);
    if (!m_audioBuffer)
        m_audioBuffer = static_cast<unsigned char*>(std::calloc(1, kAudioBlockBytes));
    // A starting value only: inputFrameArrived replaces it with the pixel format that the frames
    // really carry.
    colorSpace()[0] = EnumType::UYVY;
    mediaInfo()->width = m_format.width;
    mediaInfo()->height = m_format.height;
    setBoundingRect(0, 0, m_format.width, m_format.height);
    play(false);
    return true;
}

// From state 0 the controller is started; from 1 (paused) only the state changes, since pause()
// leaves the capture running.
void AjaCapture::play(bool)
{
    if (m_playState.load() == 2)
        return;
    if (m_playState.load() == 0) {
        // A start that fails (the channel is taken) leaves the source stopped, not "playing"
        // with no picture ever coming.
        if (!m_controller->startCapture(videoDevice()->name, videoDevice()->connection, videoDevice()->format,
                                        audioDevice()->connection)) {
            qWarning() << "AjaCapture: the capture of" << videoDevice()->name << "did not start";
            return;
        }
    }
    m_playState.store(2);
}

void AjaCapture::pause()
{
    m_playState.store(1);
}

// The return to state 0 is what makes the next play() start the controller again; from 1 it would
// merely resume.
void AjaCapture::stop()
{
    if (m_controller && m_controller->isCapturing()) {
        m_controller->stopCapture();
        m_playState.store(0);
    }
}

// Restarts the capture with new connections and format. takeFormat runs before play(), which
// passes on the clamped index, and stop() puts the play state back to 0 so that play() really
// starts the controller.
void AjaCapture::formatChange(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio)
{
    videoDevice()->connection = video.connection;
    videoDevice()->format = video.format;
    audioDevice()->connection = audio.connection;
    takeFormat(video.format);
    m_running.store(0);
    stop();
    play(false);
}

// Readies the source for pictures of the current format. Called by inputFrameArrived on the first
// picture and again when the size or the pixel format changes; announce is true only when the
// source was not running.
void AjaCapture::startRunning(bool announce)
{
    m_fieldOrder.store(m_format.fieldOrder);
    KinetEngine* engine = KinetEngine::instance();
    // Only project usage 0 together with field order 1 or 2 sets the deinterlacing here; otherwise
    // the preset's own value stands.
    if (engine && engine->projectPreset()->processing()->deinterlaceUsage == 0 &&
        (m_format.fieldOrder == 1 || m_format.fieldOrder == 2))
        mediaInfo()->deinterlace = 2;
    const int format = colorSpace()[0];
    // The uploader is tied to one pixel format, so a change of size alone keeps it.
    if (!m_uploader.exists() || m_uploaderFormat != format) {
        m_uploader.replace(format, colorSpace()[1]);
        m_uploaderFormat = format;
    }
    // On the first start m_queue is still null, because the ring is made with the first sound,
    // which is taken only while running.
    CapturedAudio::silence(m_queue.get(), m_audioBuffer, kAudioBlockBytes);
    // Set after the field order and the uploader are ready, since decodeVideo checks this flag
    // before it uses them.
    m_running.store(1);
    if (announce)
        forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
}

// Converts one block into out and reports its length in bytes. A stereo frame of 16-bit samples
// takes 4 bytes, so 6400 bytes go in as 1600 frames; the result is cut at kConversionBytes, one
// second of sound, which is the size of the buffer behind out.
bool AjaCapture::audioResample(int bytes, const unsigned char* data, int* outSize, unsigned char* out)
{
    AudioInfo input; // 48 kHz, 16-bit, stereo: what the controller hands over
    if (!m_resampler) {
        m_resampler.reset(new AudioResampler(AudioS16, 48000, LayoutStereo));
        if (!m_resampler->initialize(&input)) {
            qWarning() << "AudioResampler::initialize Failed to create resampler";
            // Dropped so that the next block tries again with a new resampler instead of using one
            // that was never initialized.
            m_resampler.reset();
            return false;
        }
    }
    unsigned char* converted = nullptr;
    unsigned frames = 0;
    unsigned long long delay = 0;
    const unsigned char* planes[1] = {data};
    if (!m_resampler->resample(&converted, &frames, &delay, planes, unsigned(bytes / 4)) || !converted)
        return false;
    *outSize = int(std::min<unsigned>(frames * 4, kConversionBytes));
    std::memcpy(out, converted, size_t(*outSize));
    return true;
}

// One call may carry a picture, sound, both or neither. The picture is handled first, because it
// may set m_running, on which the sound depends.
void AjaCapture::inputFrameArrived(AjaVideoFrame* video, AjaAudioFrame* audio)
{
    if (refCount() == 0)
        return;
    if (!video) {
        // Only a call with neither picture nor sound counts as a lost signal; decodeVideo then
        // clears the texture.
        if (!audio)
            m_noSignal.store(true);
    } else {
        // The signal has changed to another named format. If the list has it, the preset, the size
        // and the owners follow; if not, m_format stays and the size check below adapts to the
        // picture.
        if (video->formatName != m_format.name) {
            const QList<MediaModel::VideoDeviceFormat>& formats = videoDevice()->formats;
            for (int i = 0; i < formats.size(); ++i)
                if (formats.at(i).name == video->formatName) {
                    m_format = formats.at(i);
                    mediaInfo()->width = m_format.width;
                    mediaInfo()->height = m_format.height;
                    setBoundingRect(0, 0, m_format.width, m_format.height);
                    videoDevice()->format = i;
                    qDebug() << "videoDevice().selectFormat" << i;
                    forEachOwner([&](InitializeCallback* owner) { owner->formatChanged(*videoDevice(), *audioDevice()); });
                    break;
                }
        }
        // Ends the whole call, so sound that came with such a frame is dropped too.
        if (video->pixelFormat == 0)
            return;
        {
            QMutexLocker lock(&m_timeCodeMutex);
            m_timeCode = video->timeCode;
        }
        // Counted from the line pitch, not the width: 1080 lines of 3840 bytes make 4147200.
        const int size = video->height * video->linePitch;
        if (colorSpace()[0] != video->pixelFormat)
            colorSpace()[0] = video->pixelFormat;
        if (video->width == m_format.width && video->height == m_format.height) {
            // A new pixel format while running rebuilds the uploader without announcing the source
            // again.
            if (!m_running.load() || m_uploaderFormat != video->pixelFormat)
                startRunning(!m_running.load());
        } else {
            // The picture's own size wins over the listed one. Storing it in m_format lets the
            // next picture of that size take the branch above.
            m_running.store(0);
            m_format.width = video->width;
            m_format.height = video->height;
            mediaInfo()->width = video->width;
            mediaInfo()->height = video->height;
            startRunning(false);
        }
        KinetEngine* engine = KinetEngine::instance();
        // Pictures that come during a canvas change are dropped and not counted in m_frames; the
        // sound below still goes on.
        if (!engine || engine->isCanvasChinging() == 0) {
            unsigned char* data = video->data;
            if (m_videoDelay.isEnable()) {
                // The rate given to the delay line is held between 20 and 60, so 59.94 passes
                // unchanged and 120 becomes 60. When the line gives nothing back, upload,
                // recording and outputs are all skipped.
                m_videoDelay.enqueue(std::max(20.0, std::min(60.0, m_format.frameRate)), data, size);
                data = m_videoDelay.dequeue();
            }
            if (data) {
                m_uploader.enqueue(data, size, colorSpace()[0], {video->linePitch}, video->width, video->height);
                if (isRecording())
                    enqueueVideo(data, video->width, video->height, colorSpace()[0]);
                if (isOutput(OutputManager::All))
                    enqueueVideoData(data, size, video->width, video->height, colorSpace()[0]);
            }
            ++m_frames;
        }
    }
    if (audio && audio->data && audio->samples > 0 && m_running.load()) {
        const int n = audio->samples;
        if (!m_queue) {
            // Room for four blocks of the size that came first: 1600 samples are 6400 bytes, so
            // the ring holds 25600.
            m_queue = std::make_unique<CapturedAudio>(16 * n);
            m_conversion = static_cast<unsigned char*>(std::calloc(1, kConversionBytes));
        }
        int bytes = 0;
        if (!audioResample(4 * n, reinterpret_cast<const unsigned char*>(audio->data), &bytes, m_conversion) || bytes <= 0)
            return;
        CapturedAudio::handOver(m_queue.get(), *this, m_conversion, bytes, m_audioDelay.isEnable(), true);
    }
}

bool AjaCapture::decodeVideo(const TimeStamp* stamp)
{
    // exchange lowers the flag, so one loss clears the texture once. While there is no texture the
    // flag is not touched and waits for one.
    if (m_texture && m_noSignal.exchange(false)) {
        LiveUploader::clear(m_texture);
        return true;
    }
    if (!m_running.load())
        return false;
    const int w = mediaInfo()->width, h = mediaInfo()->height;
    if (!fitTexture(w, h))
        return false;
    return m_uploader.draw(stamp, m_texture, mediaInfo()->deinterlace, m_fieldOrder.load());
}

void AjaCapture::decodeAudio(int size)
{
    // size comes from the caller, so it is checked against the fixed block that m_audioBuffer
    // holds.
    if (!m_queue || !m_running.load() || !m_audioBuffer || size <= 0 || size > kAudioBlockBytes)
        return;
    if (!m_queue->take(m_audioBuffer, size))
        return;
    if (AudioMonitor* monitor = audioMonitor())
        monitor->processing(m_audioBuffer, unsigned(size));
}

unsigned char* AjaCapture::audioBuffer()
{
    // Without this the mixer would go on getting the last block taken before the source stopped
    // running.
    if (!m_running.load())
        CapturedAudio::silence(m_queue.get(), m_audioBuffer, kAudioBlockBytes);
    return m_audioBuffer;
}
