/*
 * Turns one remote guest's call into a media source. Calls arrive from WebrtcManager with encoded
 * video, raw planes, or 16-bit sound. Pictures are packed into frameBuffer without row padding and
 * handed through queuePicture to the uploader, from which decodeVideo draws into the texture.
 * Sound is brought to 48 kHz and placed in a ring that decodeAudio empties. The mutex covers the
 * picture state shared by the call's callbacks and the drawing side, while the started flags are
 * atomic so the decode methods can return early without it. loadMedia has to run first, since it
 * makes the sound buffers and opens the call.
 */
#include "libkinetengine/sources/peer/WebrtcStream.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/convert/AudioResampler.h"
#include "libencoder/resample/AVResampler.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/Deinterlace.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/outputs/OutputManager.h"
#include "libkinetengine/playback/packet/FFMpegVideoDecoder.h"
#include "libkinetengine/sources/live/CapturedAudio.h"
#include "librtcpeer/peer/WebrtcManager.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <QMutexLocker>
#include <QtDebug>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// With no engine instance this answers false, so pictures go straight to the uploader instead of
// being held.
bool canvasChanging()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine && engine->isCanvasChinging();
}

// Both planar variants share one memory layout, so they map to the same value. Zero marks a layout
// the packing code cannot copy, and compressVideo drops such a picture.
int colorSpaceOf(int avFormat)
{
    switch (avFormat) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        return EnumType::YUV420P;
    case AV_PIX_FMT_NV12:
        return EnumType::NV12;
    default:
        return 0;
    }
}

// The stored setting is a plain int; a value outside the two handled modes falls back to no
// deinterlacing instead of being cast blindly.
EnumType::DeinterlaceType deinterlaceType(int value)
{
    switch (value) {
    case EnumType::DeinterlaceDiscard:
        return EnumType::DeinterlaceDiscard;
    case EnumType::DeinterlaceBlend:
        return EnumType::DeinterlaceBlend;
    default:
        return EnumType::DeinterlaceNone;
    }
}

} // namespace

WebrtcStream::WebrtcStream(MediaPreset& preset)
    : MediaPreset(preset)
{
    m_typeName = Media::typeNameOfKind(EnumType::MediaWebrtc);
    qDebug() << "create WebrtcStream";
}

WebrtcStream::~WebrtcStream()
{
    qDebug() << "destroy Start WebrtcStream";
    videoStarted.store(0);
    stop();
    // No bridge call arrives once the call is closed.
    if (callOpen) {
        // The call is closed before the mutex is taken, because a callback still running needs
        // that mutex to finish. Freeing the uploader, ring or decoder earlier would leave such a
        // callback with dangling pointers.
        if (WebrtcManager* manager = WebrtcManager::instance())
            manager->deleteWebrtc(this);
    }
    QMutexLocker lock(&mutex);
    delete uploader;
    uploader = nullptr;
    delete audioQueue;
    audioQueue = nullptr;
    delete audioResampler;
    audioResampler = nullptr;
    delete videoDecoder;
    videoDecoder = nullptr;
    frameBuffer.clear();
    qDebug() << "destroy End WebrtcStream";
}

// Blanks around the number are ignored and the result is held to 0 or 1: " 1 " gives 1, "7" gives
// 1, "-3" gives 0. Empty text, or text that is not a number, gives 0.
int WebrtcStream::roleFromText(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    return std::clamp(value, 0, 1);
}

// Returns false when the address, the id or the manager is absent; no call is opened then. The
// argument is ignored. Calling it again reuses the buffers and the open call.
bool WebrtcStream::loadMedia(bool)
{
    m_enableVideo.store(true);
    m_enableAudio.store(true);
    setAudioDelay(mediaInfo()->audioDelay);
    if (!m_audioBuffer)
        m_audioBuffer = static_cast<unsigned char*>(std::calloc(kAudioBytes, 1));
    mediaInfo()->live = true;
    // The ring must exist before createWebrtc, since uncompressAudio discards sound while there is
    // none.
    if (!audioQueue)
        audioQueue = new CapturedAudio(kQueueBytes);
    qDebug().noquote() << "mediaInfo().path" << mediaInfo()->url;
    qDebug().noquote() << "mediaInfo().uniqueid" << mediaInfo()->id;
    if (mediaInfo()->url.isEmpty() || mediaInfo()->id.isEmpty())
        return false;
    const int role = roleFromText(mediaInfo()->transport);
    WebrtcManager* manager = WebrtcManager::instance();
    if (!manager)
        return false;
    // The flag keeps a repeated load from opening a second call for this object, and tells the
    // destructor whether there is one to close.
    if (!callOpen) {
        manager->createWebrtc(this, mediaInfo()->url, mediaInfo()->id, mediaInfo()->display, role);
        callOpen = true;
    }
    play(false);
    return true;
}

int WebrtcStream::width()
{
    QMutexLocker lock(&mutex);
    return mediaInfo()->width;
}

int WebrtcStream::height()
{
    QMutexLocker lock(&mutex);
    return mediaInfo()->height;
}

// Call this without holding the mutex: an owner that reacts by asking for width() or height()
// takes the same lock.
void WebrtcStream::announce()
{
    forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
}

void WebrtcStream::onUserName(const QString& name)
{
    {
        // The inner block releases the lock before announce(). An unchanged name returns early, so
        // owners are not made to initialise again for nothing.
        QMutexLocker lock(&mutex);
        if (mediaInfo()->display == name)
            return;
        mediaInfo()->display = name;
    }
    announce();
}

// Expects interleaved 16-bit samples. Blocks at 48000 Hz go to the ring as they came; other rates
// pass through the resampler first. Empty blocks, and sound arriving before loadMedia made the
// ring, are dropped.
void WebrtcStream::uncompressAudio(const unsigned char* data, int, int rate, int channels, int frames)
{
    if (!data || frames <= 0 || channels <= 0 || rate <= 0 || !audioQueue)
        return;
    if (!audioStarted.load()) {
        // Sound before any picture: an empty picture until one comes. A guest whose picture
        // came first keeps it (the call's sound track may start after its video).
        if (!videoStarted.load()) {
            {
                QMutexLocker lock(&mutex);
                mediaInfo()->width = 0;
                mediaInfo()->height = 0;
            }
            setBoundingRect(0, 0, 0, 0);
            announce();
        }
        audioStarted.store(1);
    }
    // Counts left and right pairs of 4 bytes. A stereo block of 480 frames gives 2 * 480 / 2 = 480
    // pairs, so 1920 bytes.
    const int stereoFrames = channels * frames / 2;
    const unsigned char* block = data;
    int size = stereoFrames * 4;
    if (rate != 48000) {
        // The resampler is made at the first block that needs it and initialised again when the
        // rate changes. The rate is remembered even if that fails, so the same rate is not tried
        // again with every block; the isInitialized() check below guards those blocks.
        if (!audioResampler || resamplerRate != rate) {
            if (!audioResampler)
                audioResampler = new AudioResampler(AudioS16, 48000, LayoutStereo);
            AudioInfo input;
            input.sampleRate = rate;
            input.format = AudioS16;
            input.layout = LayoutStereo;
            resamplerRate = rate;
            if (!audioResampler->initialize(&input)) {
                qWarning() << "AudioResampler::initialize Failed to create resampler";
                return;
            }
        }
        unsigned char* out[8] = {};
        unsigned int outFrames = 0;
        unsigned long long delay = 0;
        const unsigned char* in[1] = {data};
        if (!audioResampler->isInitialized()
            || !audioResampler->resample(out, &outFrames, &delay, in, unsigned(stereoFrames)) || outFrames == 0
            || !out[0])
            return;
        block = out[0];
        size = int(outFrames) * 4;
    }
    CapturedAudio::handOver(audioQueue, *this, block, size, mediaInfo()->audioDelay > 0, false);
}

// Sends the packed picture one of three ways: held during a canvas change, passed through the
// delay line, or offered directly. A held picture reaches neither the delay line nor the outputs
// here.
void WebrtcStream::queuePicture(int w, int h, const QList<int>& pitches, int format)
{
    // Called with the mutex held and frameBuffer holding the packed picture.
    if (!uploader)
        return;
    const int size = int(frameBuffer.size());
    // A guest sharing a still screen may send its picture once: one that comes while the engine
    // changes its canvas is kept, and shows once the change is done.
    if (canvasChanging()) {
        waiting.hold(frameBuffer.data(), size, format, pitches, w, h);
        return;
    }
    unsigned char* picture = frameBuffer.data();
    if (mediaInfo()->videoDelay > 0) {
        videoDelay().setDelay(double(mediaInfo()->videoDelay));
        videoDelay().enqueue(30.0, picture, size);
        picture = videoDelay().dequeue();
    }
    // The delay line may have no picture due yet. The waiting one is dropped as well, so it cannot
    // appear in the meantime.
    if (!picture) {
        waiting.clear();
        return;
    }
    // The same picture behind a queue still full of earlier ones waits for room.
    waiting.offer(*uploader, picture, size, format, pitches, w, h);
    // Outputs get the same, possibly delayed, picture, whether or not the uploader had room for
    // it.
    if (isOutput(OutputManager::All))
        enqueueVideoData(picture, size, w, h, format);
}

// Decodes one packet and, if that yields a picture, packs and queues it under the mutex. Owners
// are told of a new size or rotation after the lock is released. The last two arguments are
// unused.
void WebrtcStream::compressVideo(int codecId, int rotationIndex, const unsigned char* data, int size, int, bool)
{
    if (!data || size <= 0)
        return;
    bool sizeChanged = false;
    bool rotated = false;
    {
        QMutexLocker lock(&mutex);
        // A new codec needs a fresh decoder. When initialising fails, the pointer and codec are
        // both reset, so the next packet tries again.
        if (codecId != codec || !videoDecoder) {
            delete videoDecoder;
            videoDecoder = new FFMpegVideoDecoder;
            if (!videoDecoder->initialize(codecId, 0, 0, 2)) {
                delete videoDecoder;
                videoDecoder = nullptr;
                codec = 0;
                qWarning() << "not found videocodec...";
                return;
            }
            codec = codecId;
        }
        // Zero means the packet completed no picture, which is normal while a decoder gathers
        // input.
        if (videoDecoder->decode(data, size) == 0)
            return;
        const AVFrame* frame = videoDecoder->decodedFrame();
        if (!frame || frame->width <= 0 || frame->height <= 0)
            return;
        const int space = colorSpaceOf(frame->format);
        if (space == 0)
            return;
        if (rotationIndex != rotation) {
            setRotate(rotationIndex);
            rotation = rotationIndex;
            rotated = true;
        }
        const int w = frame->width;
        // Rounded down to an even number so that the chroma planes have exactly h / 2 rows: 361
        // rows become 360.
        const int h = frame->height & ~1;
        // A missing uploader also counts as a change, so the first picture sets everything up. The
        // waiting picture is cleared with the old uploader because its size belongs to the
        // previous set-up.
        if (w != mediaInfo()->width || h != mediaInfo()->height || !uploader) {
            mediaInfo()->width = w;
            mediaInfo()->height = h;
            colorSpace()[0] = space;
            frameBuffer.assign(size_t(w) * h * 3 / 2, 0);
            delete uploader;
            waiting.clear();
            uploader = new UploadTexture(space, colorSpace()[1]);
            videoStarted.store(1);
            sizeChanged = true;
        }
        // Buffer and uploader were set up for one layout, so a picture of the same size in another
        // layout is not packed.
        if (videoStarted.load() && colorSpace()[0] == space) {
            // Packed at the picture's width, row by row from the decoder's pitches.
            const QList<int> pitches = AVResampler::bytesPerLines(w, space);
            unsigned char* out = frameBuffer.data();
            if (space == EnumType::NV12) {
                for (int y = 0; y < h; ++y)
                    std::memcpy(out + size_t(y) * w, frame->data[0] + size_t(y) * frame->linesize[0], size_t(w));
                // NV12 stores U and V interleaved, so a chroma row is as wide as a luma row, with
                // half as many rows.
                unsigned char* uv = out + size_t(w) * h;
                for (int y = 0; y < h / 2; ++y)
                    std::memcpy(uv + size_t(y) * w, frame->data[1] + size_t(y) * frame->linesize[1], size_t(w));
            } else {
                for (int y = 0; y < h; ++y)
                    std::memcpy(out + size_t(y) * w, frame->data[0] + size_t(y) * frame->linesize[0], size_t(w));
                // At 640x360, U starts at 230400 and V at 230400 + 320 * 180 = 288000; V ends at
                // 345600, the size set above.
                unsigned char* u = out + size_t(w) * h;
                unsigned char* v = u + size_t(w / 2) * (h / 2);
                for (int y = 0; y < h / 2; ++y) {
                    std::memcpy(u + size_t(y) * (w / 2), frame->data[1] + size_t(y) * frame->linesize[1], size_t(w / 2));
                    std::memcpy(v + size_t(y) * (w / 2), frame->data[2] + size_t(y) * frame->linesize[2], size_t(w / 2));
                }
            }
            queuePicture(w, h, pitches, space);
        }
    }
    if (sizeChanged)
        setBoundingRect(0, 0, mediaInfo()->width, mediaInfo()->height);
    if (sizeChanged || rotated)
        announce();
}

// Takes pictures that are already decoded into three planes, bypassing the decoder. Unlike
// compressVideo it keeps an odd height, rounding the chroma rows up.
void WebrtcStream::uncompressVideo(const unsigned char** planes, int* pitches, int w, int h, int format)
{
    if (!planes || !pitches || !planes[0] || !planes[1] || !planes[2] || w <= 0 || h <= 0)
        return;
    // Each row copy reads a full picture width, so a smaller pitch, including a negative one,
    // would make it read outside the row.
    if (pitches[0] < w || pitches[1] < w / 2 || pitches[2] < w / 2)
        return; // planes narrower than the picture
    bool sizeChanged = false;
    {
        QMutexLocker lock(&mutex);
        if (w != mediaInfo()->width || h != mediaInfo()->height || !uploader) {
            mediaInfo()->width = w;
            mediaInfo()->height = h;
            colorSpace()[0] = format;
            delete uploader;
            waiting.clear();
            uploader = new UploadTexture(EnumType::YUV420P, colorSpace()[1]);
            videoStarted.store(1);
            sizeChanged = true;
        }
        // Packed at the picture's width whatever the bridge's pitches, so a wide pitch never
        // writes past the buffer.
        frameBuffer.assign(size_t(w) * h + 2 * size_t(w / 2) * ((h + 1) / 2), 0);
        unsigned char* out = frameBuffer.data();
        for (int y = 0; y < h; ++y)
            std::memcpy(out + size_t(y) * w, planes[0] + size_t(y) * pitches[0], size_t(w));
        unsigned char* u = out + size_t(w) * h;
        unsigned char* v = u + size_t(w / 2) * ((h + 1) / 2);
        for (int y = 0; y < (h + 1) / 2; ++y) {
            std::memcpy(u + size_t(y) * (w / 2), planes[1] + size_t(y) * pitches[1], size_t(w / 2));
            std::memcpy(v + size_t(y) * (w / 2), planes[2] + size_t(y) * pitches[2], size_t(w / 2));
        }
        queuePicture(w, h, QList<int>{w, w / 2, w / 2}, EnumType::YUV420P);
    }
    if (sizeChanged) {
        setBoundingRect(0, 0, w, h);
        announce();
    }
}

// Returns false until a picture has set up a size and an uploader. After that the result is that
// of the deinterlacer, which draws from the uploader into m_texture.
bool WebrtcStream::decodeVideo(const TimeStamp* stamp)
{
    if (!m_enableVideo.load() || !videoStarted.load())
        return false;
    QMutexLocker lock(&mutex);
    const int w = mediaInfo()->width, h = mediaInfo()->height;
    if (w <= 0 || h <= 0 || !uploader)
        return false;
    // The texture follows the picture size and is made here, since GL calls need a current
    // context. Owners are told because the texture they knew has been deleted.
    if (!m_texture || m_texture->width() != w || m_texture->height() != h) {
        delete m_texture;
        m_texture = new GLTexture();
        m_texture->createFbo(w, h, nullptr, GL_RGBA, GL_RGBA);
        m_texture->setEnableTexture(true);
        forEachOwner([&](InitializeCallback* owner) { owner->textureCreated(this); });
    }
    // The kept picture is queued behind those queued before it, once there is room.
    if (!canvasChanging())
        waiting.queueInto(*uploader);
    // A negative field order is raised to 0 before the cast, so -1 is passed on as 0.
    return Deinterlace::processing(stamp, deinterlaceType(mediaInfo()->deinterlace),
                                   static_cast<EnumType::FieldOrder>(std::max(0, fieldOrder())), m_texture, uploader,
                                   true, false, mediaInfo()->premultipliedAlpha, true, false);
}

// When the ring cannot fill the request, the monitor is skipped too, so it does not process a
// stale buffer. The monitor pointer is loaded once, so the pointer tested is the one used.
void WebrtcStream::decodeAudio(int len)
{
    if (!audioQueue || !audioStarted.load() || !audioQueue->fill(m_audioBuffer, kAudioBytes, len))
        return;
    if (AudioMonitor* monitor = m_audioMonitor.load())
        monitor->processing(m_audioBuffer, unsigned(len));
}

// Before the first sound the buffer is silenced at every request; afterwards it holds whatever
// decodeAudio last filled in.
unsigned char* WebrtcStream::audioBuffer()
{
    if (!audioStarted.load())
        CapturedAudio::silence(audioQueue, m_audioBuffer, kAudioBytes);
    return m_audioBuffer;
}

// Gives an empty pixmap before the first picture. The lock keeps the uploader from being replaced
// while it is read.
QPixmap WebrtcStream::snapshot(const QSize& size) const
{
    QMutexLocker lock(&mutex);
    return uploader ? uploader->snapshot(size) : QPixmap();
}

int WebrtcStream::queuedAudioBytes() const
{
    return audioQueue ? audioQueue->count() : 0;
}

int WebrtcStream::frameBufferSize() const
{
    QMutexLocker lock(&mutex);
    return int(frameBuffer.size());
}

// These three change just the state number. Pausing or stopping does not close the call, which
// stays open until the destructor.
void WebrtcStream::play(bool) { m_playState.store(2); }
void WebrtcStream::pause() { m_playState.store(1); }
void WebrtcStream::stop() { m_playState.store(0); }
