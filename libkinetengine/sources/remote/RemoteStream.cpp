/*
 * Plays what the socket thread delivers. A packet with sequence 0 starts or restarts its kind of
 * stream: startVideo and startAudio build the decoder and the objects behind it, and later packets
 * run through them. Pictures are decoded, packed into videoBuffer and handed to the uploader, from
 * which decodeVideo draws; sound is decoded, resampled, cut into blocks and put in a ring that
 * decodeAudio empties. The receiving flag gates both paths and is set by startVideo alone, so
 * sound is dropped until a video stream has started.
 */
#include "libkinetengine/sources/remote/RemoteStream.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/CircuitQueue.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libencoder/resample/AVResampler.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/outputs/OutputManager.h"
#include "libkinetengine/playback/packet/FFMpegAudioDecoder.h"
#include "libkinetengine/playback/packet/FFMpegVideoDecoder.h"
#include "libkinetengine/sources/remote/WebSocketThread.h"

#include <QDebug>
#include <QMutexLocker>

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

using remote::Packet;
using remote::ParseResult;

namespace {

// Without an engine the answer is no, and pictures go straight to the uploader.
bool canvasChanging()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine && engine->isCanvasChinging() != 0;
}

// Reads length bytes from a ring in one or two pieces.
void readRing(CircuitQueue<unsigned char>& ring, unsigned char* out, int length)
{
    // The caller holds the ring's lock and has checked that length bytes are queued. If 6400 are
    // wanted and 2000 lie before the ring's end, 2000 are copied and dropped, then 4400 are read
    // from where the read pointer has moved to.
    const int first = std::min(length, ring.contiguous());
    std::memcpy(out, ring.readPointer(), size_t(first));
    ring.drop(first);
    if (length > first) {
        std::memcpy(out + first, ring.readPointer(), size_t(length - first));
        ring.drop(length - first);
    }
}

} // namespace

RemoteStream::RemoteStream(MediaPreset& preset)
    : MediaPreset(preset)
{
    m_typeName = typeNameOfKind(EnumType::MediaRemote);
}

RemoteStream::~RemoteStream()
{
    // The socket thread goes first: once it has been joined no packet is being handled, and
    // its destructor's destory() releases the stream objects while all of them still exist.
    receiving.store(0);
    // From here on disconnected() emits nothing.
    loaded.store(0);
    if (thread) {
        thread->stopAndWait();
        delete thread;
        thread = nullptr;
    }
    // Usually the second release, after the one made through destory(). It finds null pointers and
    // empty containers then, but does the work for a source that has no thread.
    releaseStreamObjects();
    delete m_texture;
    m_texture = nullptr;
}

// Returns true before any connection exists; a failure to connect is not reported through the
// result. The buffers and the callback are set before the thread starts, because the socket thread
// may use them at once.
bool RemoteStream::loadMedia(bool)
{
    m_enableVideo.store(true);
    m_enableAudio.store(true);
    m_audioDelay.setDelay(double(mediaInfo()->audioDelay));
    loaded.store(1);
    m_audioBuffer = static_cast<unsigned char*>(calloc(AudioBufferBytes, 1));
    audioPacketBuffer.assign(remote::AudioPayloadLimit, 0);
    decodedAudioBuffer.assign(remote::AudioPayloadLimit, 0);
    colorSpace()[0] = EnumType::YUV420P;
    mediaInfo()->live = true;
    // The id takes precedence as the address; the url is used only when the id is empty.
    const QString url = mediaInfo()->id.isEmpty() ? mediaInfo()->url : mediaInfo()->id;
    thread = new WebSocketThread(url, nullptr);
    thread->setMessageCallback(this);
    thread->start(QThread::InheritPriority);
    play(false);
    return true;
}

// These three only record the state. The packet path does not look at it, so a paused source goes
// on receiving and decoding.
void RemoteStream::play(bool) { m_playState.store(2); }
void RemoteStream::pause() { m_playState.store(1); }
void RemoteStream::stop() { m_playState.store(0); }

unsigned char* RemoteStream::audioBuffer()
{
    // Until a video stream starts, decodeAudio writes nothing, so the buffer is cleared to hand
    // out silence.
    if (!receiving.load() && m_audioBuffer)
        std::memset(m_audioBuffer, 0, AudioBufferBytes);
    return m_audioBuffer;
}

void RemoteStream::connected()
{
    // Runs on the socket thread, so the greeting is sent from the thread that owns the socket.
    const QByteArray hello = remote::helloPacket(mediaInfo()->remoteMode, mediaInfo()->remoteText1,
                                                 mediaInfo()->remoteText2);
    thread->sendBinaryMessage(hello);
}

void RemoteStream::disconnected()
{
    if (!loaded.load())
        return;
    // A connection ends once; the notice goes out once.
    if (m_announced.exchange(true))
        return;
    emit remoteDisconnected(this);
}

// Called from the thread object's destructor, after the socket thread has ended.
void RemoteStream::destory() { releaseStreamObjects(); }

void RemoteStream::releaseStreamObjects()
{
    {
        QMutexLocker lock(&m_swapMutex);
        delete uploader;
        uploader = nullptr;
        waiting.clear();
        qDeleteAll(m_retired);
        m_retired.clear();
        resampler.reset();
        audioQueue.reset();
    }
    // The decoders and the scaler are used by the socket thread alone, which has ended by now, so
    // they need no lock.
    audioDecoder.reset();
    videoDecoder.reset();
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    videoBuffer.clear();
    videoBuffer.shrink_to_fit();
    audioPacketBuffer.clear();
    decodedAudioBuffer.clear();
    free(m_audioBuffer);
    m_audioBuffer = nullptr;
}

void RemoteStream::processMessage(QByteArray& message)
{
    Packet packet;
    const ParseResult result = remote::parsePacket(message, packet);
    // An unknown type is logged but not counted; the other refusals raise m_dropped.
    if (result == ParseResult::UnknownType) {
        qDebug() << "packetType error" << packet.type;
        return;
    }
    if (result != ParseResult::Ok) {
        ++m_dropped;
        qWarning().noquote() << remote::describe(result, packet);
        return;
    }
    if (packet.type == remote::VideoPacket)
        handleVideo(packet);
    else
        handleAudio(packet);
}

// Runs for each video packet with sequence 0, the first and any restart, and replaces everything
// that depends on the size or the codec.
void RemoteStream::startVideo(const Packet& packet)
{
    videoWidth = packet.width;
    videoHeight = packet.height;
    videoCodec = packet.codec;
    videoBufferSize = remote::pictureBytes(packet.codec, packet.width, packet.height);
    videoBuffer.assign(size_t(videoBufferSize), 0);
    sws_freeContext(m_scaler);
    // packPicture passes this pointer to sws_getCachedContext, which must not be given a freed
    // context.
    m_scaler = nullptr;

    auto decoder = std::make_unique<FFMpegVideoDecoder>();
    if (!decoder->initialize(packet.codec, packet.width, packet.height, 2)) {
        qWarning() << "remote stream: no decoder opens for codec" << packet.codec;
        // With no decoder, handleVideo drops the pictures, but receiving is still set below and
        // sound can play.
        decoder.reset();
    }
    videoDecoder = std::move(decoder);
    // Pictures with alpha travel as BGRA (the order the image source uploads), the others as
    // planar 4:2:0.
    const int format = packet.codec == remote::CodecQtrle ? EnumType::BGRA : EnumType::YUV420P;
    auto* fresh = new UploadTexture(format, colorSpace()[1]);
    {
        QMutexLocker lock(&m_swapMutex);
        if (uploader)
            m_retired.append(uploader);
        uploader = fresh;
        // A picture kept from the previous stream has the old size and format and must not reach
        // the new uploader.
        waiting.clear();
        mediaInfo()->width = packet.width;
        mediaInfo()->height = packet.height;
    }
    // The lock is released before the owners are called: it is not recursive, so an owner calling
    // back into a method that takes it would block for ever.
    setBoundingRect(0, 0, packet.width, packet.height);
    receiving.store(1);
    forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
}

bool RemoteStream::packPicture()
{
    const AVFrame* frame = videoDecoder->decodedFrame();
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return false;
    const bool alpha = videoCodec == remote::CodecQtrle;
    const AVPixelFormat target = alpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_YUV420P;
    // The picture is packed at the size the stream announced, whatever the decoder made of
    // it, so it always fits videoBuffer.
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, AVPixelFormat(frame->format), videoWidth,
                                    videoHeight, target, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;
    // BGRA uses one plane with 4 bytes per pixel. For planar 4:2:0 the planes lie back to back: at
    // 5 × 3 they start at bytes 0, 15 and 21 and end at 27, exactly the size pictureBytes gave
    // videoBuffer.
    uint8_t* planes[4] = {videoBuffer.data(), nullptr, nullptr, nullptr};
    int pitches[4] = {alpha ? videoWidth * 4 : videoWidth, 0, 0, 0};
    if (!alpha) {
        const int chromaWidth = (videoWidth + 1) / 2;
        const int chromaHeight = (videoHeight + 1) / 2;
        planes[1] = planes[0] + qint64(videoWidth) * videoHeight;
        planes[2] = planes[1] + qint64(chromaWidth) * chromaHeight;
        pitches[1] = pitches[2] = chromaWidth;
    }
    // sws_scale returns the number of rows written; zero or a negative value means no picture.
    return sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches) > 0;
}

void RemoteStream::handleVideo(const Packet& packet)
{
    // The starting packet also carries picture data, so it goes on to the decoder below.
    if (packet.sequence == 0)
        startVideo(packet);
    if (!receiving.load() || !videoDecoder)
        return;
    // The buffer, the pitches and the uploader belong to the announced format, so a change is
    // accepted only with sequence 0.
    if (packet.width != videoWidth || packet.height != videoHeight || packet.codec != videoCodec) {
        ++m_dropped;
        qWarning() << "remote stream: a packet of another stream format without a restart; dropped";
        return;
    }
    // Any result other than 1 ends the packet here without raising m_dropped.
    if (videoDecoder->decode(packet.payload, packet.length) != 1)
        return;
    if (!packPicture())
        return;
    const bool alpha = videoCodec == remote::CodecQtrle;
    const int format = alpha ? EnumType::BGRA : EnumType::YUV420P;
    const QList<int> pitches = alpha ? QList<int>{videoWidth * 4}
                                     : QList<int>{videoWidth, (videoWidth + 1) / 2, (videoWidth + 1) / 2};
    // Decoding and packing ran without the lock, so the other threads wait only for the hand-over.
    QMutexLocker lock(&m_swapMutex);
    if (!uploader)
        return;
    // A sender of a still picture may send it once: one that a queue still full of earlier
    // pictures refuses, or that comes while the engine changes its canvas, is kept and queued
    // once there is room and the change is done.
    if (canvasChanging())
        waiting.hold(videoBuffer.data(), int(videoBufferSize), format, pitches, videoWidth, videoHeight);
    else
        waiting.offer(*uploader, videoBuffer.data(), int(videoBufferSize), format, pitches, videoWidth, videoHeight);
    ++m_pictures;
}

void RemoteStream::startAudio()
{
    auto decoder = std::make_unique<FFMpegAudioDecoder>();
    if (!decoder->initialize()) {
        qWarning() << "remote stream: the AAC decoder does not open";
        // Dropping the old decoder makes handleAudio ignore sound until a later packet with
        // sequence 0 succeeds.
        audioDecoder.reset();
        return;
    }
    audioDecoder = std::move(decoder);
    auto queue = std::make_unique<CircuitQueue<unsigned char>>();
    queue->allocate(AudioQueueBytes);
    auto converter = std::make_unique<AVResampler>(0, 0, 0);
    QMutexLocker lock(&m_swapMutex);
    // The old ring goes with whatever sound was still unread in it.
    audioQueue = std::move(queue);
    resampler = std::move(converter);
}

void RemoteStream::handleAudio(const Packet& packet)
{
    if (packet.sequence == 0)
        startAudio();
    // The parser's length limit equals the size this buffer gets in loadMedia; the test also
    // covers a buffer that has been emptied.
    if (!receiving.load() || !audioDecoder || packet.length > int(audioPacketBuffer.size()))
        return;
    std::memcpy(audioPacketBuffer.data(), packet.payload, size_t(packet.length));
    unsigned int decoded = 0;
    if (!audioDecoder->decode(audioPacketBuffer.data(), packet.length, decodedAudioBuffer.data(),
                              unsigned(decodedAudioBuffer.size()), decoded) || decoded == 0)
        return;
    int channels = 2, rate = 48000;
    if (ProjectPreset* project = EngineServices::projectPreset()) {
        channels = project->audioOutput()->channels;
        rate = project->audioOutput()->sampleRate;
    }
    QMutexLocker lock(&m_swapMutex);
    if (!resampler || !audioQueue)
        return;
    resampler->resampleAudio(decodedAudioBuffer.data(), decoded, channels, 2, rate, 48000, AV_SAMPLE_FMT_S16,
                             AV_SAMPLE_FMT_S16);
    // Sound leaves in whole blocks of 4096 bytes: 1024 frames of 16-bit stereo, about 21 ms at 48
    // kHz. The ring is allocated for three of them, 64 ms.
    while (resampler->requestAudioData(AudioBlock)) {
        unsigned char* block = resampler->audioData();
        if (m_audioDelay.isEnable()) {
            m_audioDelay.enqueue(48000.0, block, AudioBlock);
            // When the delay has no block to give, the current one is passed on as it is.
            if (unsigned char* delayed = m_audioDelay.dequeue())
                block = delayed;
        }
        // Only blocks the ring accepts are counted; the output below gets the block either way.
        if (audioQueue->append(block, AudioBlock))
            ++m_audioBlocks;
        if (isOutput(OutputManager::All))
            enqueueAudioData(block, AudioBlock);
    }
}

void RemoteStream::decodeAudio(int size)
{
    if (!receiving.load() || size <= 0)
        return;
    // A larger request is cut to the buffer's 6400 bytes.
    const int length = std::min(size, int(AudioBufferBytes));
    {
        QMutexLocker lock(&m_swapMutex);
        if (!audioQueue || !m_audioBuffer)
            return;
        // Lock order: m_swapMutex first, so the ring cannot be replaced, then the ring's own lock.
        QMutexLocker ring(audioQueue->mutex());
        // All or nothing: with 4096 bytes queued a request for 6400 reads none and the buffer
        // stays as it was; with 8192 it reads 6400 and leaves 1792.
        if (audioQueue->count() >= length)
            readRing(*audioQueue, m_audioBuffer, length);
    }
    // The monitor runs after both locks are released, so it does not hold up the socket thread.
    if (AudioMonitor* monitor = audioMonitor())
        monitor->processing(m_audioBuffer, unsigned(length));
}

bool RemoteStream::decodeVideo(const TimeStamp*)
{
    QMutexLocker lock(&m_swapMutex);
    // Uploaders a restart replaced still hold GL objects: they go here, with the context current.
    qDeleteAll(m_retired);
    // This comes before the early return below, so retired uploaders go even when there is nothing
    // to draw.
    m_retired.clear();
    if (!receiving.load() || !uploader)
        return false;
    // startVideo writes the size and the uploader under the same lock, so the two match here.
    const int w = mediaInfo()->width;
    const int h = mediaInfo()->height;
    if (!fitTexture(w, h))
        return false;
    // The kept picture is queued behind those queued before it, once there is room.
    if (!canvasChanging())
        waiting.queueInto(*uploader);
    // Only a picture drawn now counts: the engine copies the shared temporary frame-buffer into
    // this source's texture when told so, and with nothing drawn (no new picture yet, or a new
    // stream whose first picture is still being decoded) that would show what another source,
    // or the previous stream at its old size, left there.
    return uploader->updateTexture(m_texture, BaseUploader::TempTextureFbo, false, true, true, false, false);
}
