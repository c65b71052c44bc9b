/*
 * Brings a live NDI stream into the engine as a source. The receiver hands pictures to
 * capVideoData, which checks them, sets the upload up anew when the size changes and passes them
 * through deliver to the uploader, the recording and the outputs; decodeVideo draws what is queued
 * into the texture. Sound from the stream or from an external capture device meets in queueAudio,
 * is resampled to 48 kHz 16-bit stereo and waits in a queue until decodeAudio takes it. videoMutex
 * covers replacing and drawing from the uploader, audioMutex the resampler and the capture.
 * loadMedia comes first: it creates the receiver and the sound queue.
 */
#include "libkinetengine/sources/ndi/NdiInputStream.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/convert/Interlace.h"
#include "libcommon/media/VideoQueue.h"
#include "libingest/audio/AudioCaptureQt.h"
#include "libingest/ndi/NdiInput.h"
#include "libingest/ndi/NdiManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/Deinterlace.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/outputs/OutputManager.h"
#include "libkinetengine/sources/live/CapturedAudio.h"

#include <QMutexLocker>
#include <QtDebug>

#include <GL/gl.h>
#include <algorithm>
#include <utility>
#include <cstdlib>
#include <cstring>

namespace {

// False without an engine, so pictures are then not held back for a canvas change.
bool canvasChanging()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine && engine->isCanvasChinging();
}

// Shared pixel format and frame size of a four-character code; 0 for codes not shown.
int colourSpaceOf(uint32_t fourcc)
{
    switch (fourcc) {
    case NdiFourCC_I420:
        return EnumType::YUV420P;
    case NdiFourCC_YV12:
        return EnumType::YV12;
    case NdiFourCC_NV12:
        return EnumType::NV12;
    case NdiFourCC_UYVY:
        return EnumType::UYVY;
    case NdiFourCC_UYVA:
        return EnumType::UYVA;
    case NdiFourCC_BGRA:
        return EnumType::BGRA;
    case NdiFourCC_BGRX:
        return EnumType::BGRX;
    case NdiFourCC_RGBA:
        return EnumType::RGBA;
    case NdiFourCC_RGBX:
        return EnumType::RGBX;
    default:
        return 0;
    }
}

// Bytes of a picture whose lines have no padding. For 1920x1080 (2,073,600 pixels) that is
// 3,110,400 for the 4:2:0 formats, 4,147,200 for UYVY, 6,220,800 for UYVA, which adds one alpha
// byte per pixel, and 8,294,400 for the four-byte formats.
long long sizeOf(int colourSpace, int width, int height)
{
    const long long pixels = (long long)width * height;
    switch (colourSpace) {
    case EnumType::YUV420P:
    case EnumType::YV12:
    case EnumType::NV12:
        return (long long)(double(pixels) * 1.5);
    case EnumType::UYVY:
        return pixels * 2;
    case EnumType::UYVA:
        return pixels * 3;
    default:
        return pixels * 4;
    }
}

// Longest side accepted from a sender. At 8192x8192 with four bytes per pixel an unpadded picture
// takes 268,435,456 bytes, so its size still fits the int it is later cast to.
constexpr int kMaxSide = 8192;

} // namespace

NdiInputStream::NdiInputStream(MediaPreset& preset) : MediaPreset(preset)
{
    m_typeName = Media::typeNameOfKind(EnumType::MediaNdi);
    qDebug("create NdiStream");
}

NdiInputStream::~NdiInputStream()
{
    qDebug("destroy Start NdiStream");
    videoStarted.store(false);
    stop();
    // The receiver goes first because its callbacks use the uploader, the interlacer, the
    // resampler and the sound queue deleted below. stop() does not end it: that only sets the play
    // state.
    delete receiver; // its thread has ended when this returns
    receiver = nullptr;
    AudioCaptureQt* capture = nullptr;
    {
        // The capture is taken out under the lock but stopped after it is released, since its
        // callback takes the same lock and could otherwise never finish.
        QMutexLocker lock(&audioMutex);
        std::swap(capture, audioCapture);
        externalAudioRunning = false;
    }
    if (capture)
        capture->stopAudio();
    delete capture;
    {
        QMutexLocker lock(&videoMutex);
        delete uploader;
        uploader = nullptr;
    }
    // Both sources of sound have ended by now, so the queue and the resampler can go without the
    // audio lock.
    delete audioQueue;
    audioQueue = nullptr;
    delete audioResampler;
    audioResampler = nullptr;
    delete interlacer;
    interlacer = nullptr;
    qDebug("destroy End NdiSteam");
}

// The argument is ignored. The receiver, the mix buffer and the queue are created only when
// absent, so a second load keeps those already there. False means that the NDI library, the source
// name or its URL is missing, or that the receiver could not be initialized.
bool NdiInputStream::loadMedia(bool)
{
    NdiManager* manager = NdiManager::instance();
    NDIlib_v4* lib = manager ? manager->ndiLib() : nullptr;
    if (!lib)
        return false;
    m_enableVideo.store(!mediaInfo()->audioOnly);
    m_enableAudio.store(true);
    setAudioDelay(mediaInfo()->audioDelay);
    if (mediaInfo()->source.isEmpty() || mediaInfo()->ndiUrl.isEmpty())
        return false;
    if (!receiver) {
        receiver = new NdiInput(lib, this);
        if (!receiver->initialize(mediaInfo()->source.toUtf8(), mediaInfo()->ndiUrl.toUtf8(), mediaInfo()->lowBandwidth,
                                  mediaInfo()->audioOnly))
            return false;
    }
    if (!m_audioBuffer)
        m_audioBuffer = static_cast<unsigned char*>(std::calloc(kAudioBytes, 1));
    mediaInfo()->live = true; // the engine updates the source in every frame
    if (!audioQueue)
        audioQueue = new CapturedAudio(kQueueBytes);
    play(false);
    // Comes after the queue's creation, because switching to an external device silences that
    // queue and starts a capture that fills it.
    const MediaModel::AudioDevice* device = audioDevice();
    if (!device->name.isEmpty() && device->api != -1)
        externalAudioChange(*device);
    return true;
}

// Prepares interlacer, uploader and media info for the format of this frame, then tells the
// owners. False leaves videoStarted unset, so the next usable frame tries again.
bool NdiInputStream::setUpVideo(const NDIlib_video_frame_v2_t* frame, int colourSpace)
{
    QMutexLocker lock(&videoMutex);
    switch (frame->frame_format) {
    // Separate fields start only on field 0. A field 1 arriving first falls to the default case
    // and is dropped, so weaving begins with the top field.
    case NdiFormatField0:
        mediaInfo()->deinterlace = EnumType::DeinterlaceBlend;
        m_fieldOrder.store(EnumType::FieldOrderTopFirst);
        delete interlacer;
        interlacer = new Interlace;
        interlacer->initialize(Interlace::MergeFields, EnumType::ColorSpace(colourSpace), frame->width, frame->height, true);
        break;
    case NdiFormatProgressive:
        mediaInfo()->deinterlace = EnumType::DeinterlaceNone;
        m_fieldOrder.store(EnumType::FieldOrderProgressive);
        break;
    case NdiFormatInterleaved:
        mediaInfo()->deinterlace = EnumType::DeinterlaceBlend;
        m_fieldOrder.store(EnumType::FieldOrderTopFirst);
        break;
    default:
        qDebug() << "frame->frame_format_type" << frame->frame_format;
        return false;
    }
    delete uploader;
    // A picture still waiting belongs to the old size or format and must not reach the new
    // uploader.
    waiting.clear();
    uploader = new UploadTexture(colorSpace()[0], colorSpace()[1]);
    // The flag is used up by this one set-up: later ones, such as after a change of size, silence
    // the queue again.
    if (!keepSoundOnSetUp.exchange(false))
        CapturedAudio::silence(audioQueue, m_audioBuffer, kAudioBytes);
    videoStarted.store(true);
    mediaInfo()->width = frame->width;
    mediaInfo()->height = interlacer && frame->frame_format >= NdiFormatField0 ? interlacer->height : frame->height;
    setBoundingRect(0, 0, mediaInfo()->width, mediaInfo()->height);
    // The owners are called with the video lock released, so a callback that leads to drawing this
    // source does not meet a lock held here.
    lock.unlock();
    forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
    return true;
}

void NdiInputStream::capVideoData(NDIlib_video_frame_v2_t* frame)
{
    if (!frame || !frame->data || frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide ||
        frame->height > kMaxSide || frame->line_stride <= 0)
        return;
    framesReceived.fetch_add(1);
    const bool fields = frame->frame_format == NdiFormatField0 || frame->frame_format == NdiFormatField1;
    // The media info holds the height of the woven picture, while a field carries half its lines:
    // a 1920x540 field is compared as 1920x1080. Without the doubling each field would set the
    // video up again. The zero size that capAudioData writes also fails this comparison and so
    // forces a set-up.
    const int comparedHeight = fields ? frame->height * 2 : frame->height;
    if (frame->width != mediaInfo()->width || comparedHeight != mediaInfo()->height)
        videoStarted.store(false);
    // The rate comes as a fraction, for example 30000/1001 for 29.97. A zero denominator keeps the
    // last known rate.
    if (frame->frame_rate_d > 0)
        frameRate.store(double(frame->frame_rate_n) / frame->frame_rate_d);
    const int colourSpace = colourSpaceOf(frame->fourcc);
    if (!colourSpace)
        return;
    const long long size = sizeOf(colourSpace, frame->width, frame->height);
    // The runtime's frame holds stride x lines; a stride narrower than the picture cannot be
    // read as one.
    if (ndiFrameBytes(frame->fourcc, frame->width, frame->height, frame->line_stride) < size)
        return;
    // Must be stored before setUpVideo, which builds the uploader from this value.
    colorSpace()[0] = colourSpace;
    if (!videoStarted.load() && !setUpVideo(frame, colourSpace))
        return;
    lastFrameBytes.store(int(size));
    if (!KinetEngine::instance())
        return; // no engine to draw it
    if (fields) {
        // Fields are woven line by line: padded lines cannot be.
        if (!interlacer || frame->line_stride != VideoQueue::rowSize(frame->width, colourSpace))
            return;
        auto* field = new VideoQueue(frame->data, frame->width, frame->height, colourSpace, true, nullptr);
        // True once a woven picture is ready, and only then is something delivered, with the
        // interlacer's own buffer and full height. The frame's stride still holds as pitch, since
        // it was just found equal to the row size.
        if (interlacer->filterFrame(field, colourSpace == EnumType::UYVA))
            deliver(interlacer->buffer, interlacer->size, colourSpace, frame->line_stride, interlacer->width,
                    interlacer->height);
        return;
    }
    // With padded lines the buffer is larger than the picture; the uploader gets all of it.
    const long long buffer = ndiFrameBytes(frame->fourcc, frame->width, frame->height, frame->line_stride);
    deliver(frame->data, int(std::max(size, buffer)), colourSpace, frame->line_stride, frame->width, frame->height);
}

// Takes one whole picture to the uploader, the recording and the outputs. The data stays the
// caller's, either the receiver's frame or the interlacer's buffer. A picture held for a canvas
// change goes neither through the delay line nor to the recording and outputs.
void NdiInputStream::deliver(unsigned char* data, int size, int colourSpace, int pitch, int width, int height)
{
    // A sender of a still picture sends it once: one that comes while the engine changes its
    // canvas is kept, and shows once the change is done.
    if (canvasChanging()) {
        waiting.hold(data, size, colourSpace, QList<int>{pitch}, width, height);
        return;
    }
    unsigned char* picture = data;
    if (videoDelay().isEnable()) {
        // The rate is kept within 20 to 60 for the delay line: a stream at 120 counts as 60, one
        // at 10 as 20. The picture that comes out is an earlier one, or null when the line has
        // none to give, and then nothing is shown, recorded or sent.
        videoDelay().enqueue(std::clamp(frameRate.load(), 20.0, 60.0), data, size);
        picture = videoDelay().dequeue();
    }
    // A sender of a still picture sends it once: one that a queue still full of earlier pictures
    // refuses waits for room.
    if (uploader && picture)
        waiting.offer(*uploader, picture, size, colourSpace, QList<int>{pitch}, width, height);
    if (!picture)
        return;
    if (isRecording())
        enqueueVideo(picture, width, height, colourSpace);
    if (isOutput(OutputManager::All))
        enqueueVideoData(picture, size, width, height, colourSpace);
}

// Tells the sender whether it is on air. Bit 1 stands for program and bit 2 for preview, so a
// source in both gives 3; without an engine the state is 0. The exchange lets only a change reach
// the receiver, though this runs at every draw.
void NdiInputStream::updateTally()
{
    if (!receiver)
        return;
    KinetEngine* engine = KinetEngine::instance();
    const int state = engine ? (engine->containsProgram(this) ? 1 : 0) | (engine->containsPreview(this) ? 2 : 0) : 0;
    if (tallyState.exchange(state) != state)
        receiver->setTally(state & 1, state & 2);
}

bool NdiInputStream::decodeVideo(const TimeStamp* stamp)
{
    // Done before the checks below, so a source with sound only, or with no picture yet, still
    // reports its tally.
    updateTally();
    QMutexLocker lock(&videoMutex);
    if (!enableVideo() || !videoStarted.load() || !uploader)
        return false;
    const int w = mediaInfo()->width, h = mediaInfo()->height;
    // The texture follows the size in the media info. Owners are told each time, because the old
    // texture has been deleted and a pointer kept to it is no longer valid. Needs the rendering
    // thread's GL context.
    if (!m_texture || m_texture->width() != w || m_texture->height() != h) {
        delete m_texture;
        m_texture = new GLTexture();
        m_texture->createFbo(w, h, nullptr, GL_RGBA, GL_RGBA);
        m_texture->setEnableTexture(true);
        forEachOwner([&](InitializeCallback* owner) { owner->textureCreated(this); });
    }
    // Puts a picture that was held during a canvas change, or refused by a full queue, into the
    // uploader. This is what shows a still that its sender transmits only once.
    if (!canvasChanging())
        waiting.queueInto(*uploader);
    return Deinterlace::processing(stamp, EnumType::DeinterlaceType(mediaInfo()->deinterlace),
                                   EnumType::FieldOrder(m_fieldOrder.load()), m_texture, uploader, true, false,
                                   mediaInfo()->premultipliedAlpha, true, false);
}

void NdiInputStream::clearAudio()
{
    CapturedAudio::silence(audioQueue, m_audioBuffer, kAudioBytes);
}

// Converts one block to 48 kHz 16-bit stereo and queues it. Callers hold audioMutex, as the
// resampler is shared by the stream's sound and the external devices. The resampler is set up
// again only when rate, format or channels differ from the last block.
void NdiInputStream::queueAudio(const unsigned char* samples, unsigned frames, int rate, int format, int channels,
                                bool planar)
{
    if (!audioResampler || resamplerInput.sampleRate != rate || resamplerInput.format != format ||
        resamplerInput.layout != channels) {
        if (!audioResampler)
            audioResampler = new AudioResampler(AudioS16, 48000, LayoutStereo);
        // Noted before the attempt, so a format that fails is not tried again for every block.
        resamplerInput.sampleRate = rate;
        resamplerInput.format = format;
        resamplerInput.layout = channels;
        if (!audioResampler->initialize(&resamplerInput)) {
            qWarning("AudioResampler::initialize Failed to create resampler");
            return;
        }
    }
    if (!audioResampler->isInitialized())
        return;
    unsigned char* out[8] = {};
    unsigned outFrames = 0;
    unsigned long long delay = 0;
    // The resampler wants an array of plane pointers. For planar input samples already is such an
    // array behind a cast; for interleaved input its own address serves as an array of one.
    const unsigned char* const* input = planar ? reinterpret_cast<const unsigned char* const*>(samples) : &samples;
    if (!audioResampler->resample(out, &outFrames, &delay, input, frames) || outFrames == 0 || !out[0])
        return;
    // A stereo 16-bit sample frame takes 4 bytes, so 480 frames make 1920 bytes.
    CapturedAudio::handOver(audioQueue, *this, out[0], int(outFrames) * 4, audioDelay().isEnable(), false);
}

// The stream's own sound, dropped while an external device is chosen. A null frame means silence:
// it empties what is queued and resets the meter.
void NdiInputStream::capAudioData(NDIlib_audio_frame_interleaved_16s_t* frame)
{
    QMutexLocker lock(&audioMutex);
    if (externalAudio)
        return;
    if (!frame) {
        clearAudio();
        if (AudioMonitor* monitor = m_audioMonitor.load())
            monitor->reset();
        return;
    }
    if (!frame->data || frame->samples <= 0 || frame->channels <= 0 || frame->channels > 32 || frame->sample_rate <= 0)
        return;
    if (!audioStarted.load()) {
        // The first sound announces the source without a picture size, which suits a stream that
        // has no video. If there is video, its next frame no longer matches and brings the real
        // size back.
        mediaInfo()->width = 0;
        mediaInfo()->height = 0;
        setBoundingRect(0, 0, 0, 0);
        forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
        // The next picture sets the video up again for this announcement only: the stream
        // is the same, so the sound queued from here on is kept through that set-up.
        keepSoundOnSetUp.store(true);
        audioStarted.store(true);
    }
    queueAudio(reinterpret_cast<const unsigned char*>(frame->data), unsigned(frame->samples), frame->sample_rate, AudioS16,
               frame->channels, false);
}

void NdiInputStream::audioCaptureData(unsigned char* data, int frames)
{
    QMutexLocker lock(&audioMutex);
    if (!data) {
        clearAudio();
        return;
    }
    audioStarted.store(true);
    if (externalAudioRunning && frames > 0 && audioCapture) {
        const AudioInfo* info = audioCapture->audioInfo();
        queueAudio(data, unsigned(frames), info->sampleRate, info->format, info->layout, false);
    }
}

// Blocks of separate float planes, taken as 48 kHz. Missing planes, or a block whose first plane
// and second, if it has one, are both null, count as silence.
void NdiInputStream::audioInputCallback(const float** planes, int channels, int frames)
{
    QMutexLocker lock(&audioMutex);
    if (!planes || (!planes[0] && (channels < 2 || !planes[1]))) {
        clearAudio();
        return;
    }
    audioStarted.store(true);
    if (externalAudioRunning && frames > 0 && channels > 0 && channels <= 32)
        queueAudio(reinterpret_cast<const unsigned char*>(planes), unsigned(frames), 48000, AudioFloatPlanar, channels, true);
}

// Switches between the stream's sound and an external device; an empty name returns to the stream.
// externalAudio follows the choice and not the success of opening, so a device that fails does not
// let the stream's sound back in.
void NdiInputStream::externalAudioChange(const MediaModel::AudioDevice& device)
{
    AudioCaptureQt* old = nullptr;
    {
        QMutexLocker lock(&audioMutex);
        clearAudio();
        externalAudioRunning = false;
        *audioDevice() = device;
        std::swap(old, audioCapture);
        externalAudio = !device.name.isEmpty();
    }
    // The capture's thread takes the audio lock: it is stopped outside it.
    if (old)
        old->stopAudio();
    delete old;
    if (device.name.isEmpty())
        return; // the NDI sound again
    auto* capture = new AudioCaptureQt;
    if (!capture->initializeAudio(device)) {
        delete capture; // silent until the next change
        return;
    }
    capture->setAudioCallback(this);
    {
        // Published before the start, so that the first captured block already passes the checks
        // in audioCaptureData.
        QMutexLocker lock(&audioMutex);
        audioCapture = capture;
        externalAudioRunning = true;
    }
    capture->startAudio();
}

// Opens the new device before taking the old one away: on failure it returns false and the present
// capture runs on. Unlike externalAudioChange it leaves the stored device and the externalAudio
// choice as they are.
bool NdiInputStream::createAudioInstance(const MediaModel::AudioDevice& device)
{
    auto* capture = new AudioCaptureQt;
    if (!capture->initializeAudio(device)) {
        delete capture;
        return false;
    }
    capture->setAudioCallback(this);
    AudioCaptureQt* old = nullptr;
    {
        QMutexLocker lock(&audioMutex);
        std::swap(old, audioCapture);
        audioCapture = capture;
        externalAudioRunning = true;
    }
    if (old)
        old->stopAudio();
    delete old;
    capture->startAudio();
    return true;
}

void NdiInputStream::decodeAudio(int len)
{
    // Without new sound from the queue the meter is not fed either.
    if (!audioQueue || !audioStarted.load() || !audioQueue->fill(m_audioBuffer, kAudioBytes, len))
        return;
    if (AudioMonitor* monitor = m_audioMonitor.load())
        monitor->processing(m_audioBuffer, unsigned(len));
}

unsigned char* NdiInputStream::audioBuffer()
{
    // Until the first sound arrives the mixer is given silence.
    if (!audioStarted.load())
        clearAudio();
    return m_audioBuffer;
}

int NdiInputStream::queuedAudioBytes() const
{
    return audioQueue ? audioQueue->count() : 0;
}

// Play, pause and stop only record the state, 2, 1 and 0. The receiver keeps running and
// decodeVideo does not look at the state, so pictures go on arriving and being drawn.
void NdiInputStream::play(bool)
{
    m_playState.store(2);
}

void NdiInputStream::pause()
{
    m_playState.store(1);
}

void NdiInputStream::stop()
{
    m_playState.store(0);
}

QPixmap NdiInputStream::snapshot(const QSize& size) const
{
    return uploader ? uploader->snapshot(size) : QPixmap();
}

bool NdiInputStream::isSupportPtz() const
{
    return receiver && receiver->isPtzSupported();
}

void NdiInputStream::ptzCommand(const PtzCommand& command)
{
    if (receiver)
        receiver->ptzCommand(command);
}
