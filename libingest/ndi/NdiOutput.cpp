/*
 * Sends video and audio to the NDI network from one sending thread. Callers put copies of frames
 * into a short queue and audio into the resampler, then wake the thread, which sends at most one
 * frame and all complete audio blocks per pass. Separate mutexes guard the queue, the audio side
 * and the counters, so a caller adding a frame does not wait for a send. initialize() has to
 * succeed before start(), which refuses to run without a sender.
 */
#include "libingest/ndi/NdiOutput.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/convert/Interlace.h"
#include "libcommon/media/TimeStamp.h"
#include "libcommon/media/VideoQueue.h"
#include "libcommon/threads/ThreadCallback.h"
#include "libencoder/resample/AVResampler.h"
#include "runtimes/ndi/NdiLib.h"

#include <QMutexLocker>
#include <QtDebug>

#include <cstring>

extern "C" {
#include <libavutil/rational.h>
}

namespace {

// Keeps width times height within an int: 16384 x 16384 is 268435456 pixels, and four bytes for
// each still stay below 2^31.
constexpr int kMaxSide = 16384;

// Returns 0 for a size that cannot be used, which callers treat as a frame to ignore.
int frameBytes(int width, int height, int format)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return 0;
    const long long size = (long long)AVResampler::dataSize(width * height, format);
    return size > 0 && size < (1ll << 31) ? int(size) : 0;
}

} // namespace

NdiOutput::NdiOutput(NDIlib_v4* lib) : m_lib(lib), m_fourcc(NdiFourCC_UYVY) {}

NdiOutput::~NdiOutput()
{
    m_state.store(0);
    // The order matters: the thread uses the sender, and the sender may still read m_sent. So the
    // thread ends first, then the sender, and the frames are freed last.
    delete m_thread;
    m_thread = nullptr;
    if (m_sender)
        m_lib->send_destroy(m_sender);
    m_sender = nullptr;
    {
        QMutexLocker lock(&m_queueMutex);
        for (VideoQueue* frame : m_queue)
            delete frame;
        m_queue.clear();
    }
    delete m_sent;
    delete m_resampler;
    delete m_interlacer;
    qDebug("NdiOutput destory...");
}

QByteArray NdiOutput::connectionMetadata()
{
    const QByteArray gap(14, ' ');
    return QByteArray("<ndi_product long_name=\"NDILib Send Example.\"") + gap + "short_name=\"NDILib Send\"" + gap +
           "manufacturer=\"Brellin Co., Ltd\"" + gap + "version=\"1.000.000\"" + gap + "session=\"default\"" + gap +
           "model_name=\"S1\"" + gap + "serial=\"ABCDEFG\"/>";
}

// bytesPerPixel describes a line of the first plane, hence 1 for the planar 4:2:0 formats. YUYV is
// listed as UYVY because sendFrame() converts it before sending.
NdiOutput::WireFormat NdiOutput::wireFormat(int format, uint32_t previous)
{
    switch (format) {
    case EnumType::BGRA:
    case EnumType::BGRX:
        return {NdiFourCC_BGRA, 4};
    case EnumType::UYVY:
    case EnumType::YUYV:
        return {NdiFourCC_UYVY, 2};
    case EnumType::UYVA:
        return {NdiFourCC_UYVA, 2};
    case EnumType::NV12:
        return {NdiFourCC_NV12, 1};
    case EnumType::YUV420P:
        return {NdiFourCC_I420, 1};
    default:
        return {previous, 2};
    }
}

NdiOutput::Timing NdiOutput::timing(double frameRate, bool interlaced)
{
    double rate = frameRate;
    // Two fields make one interlaced frame, so 50 becomes 25/1 and 59.94 becomes 29.97, which is
    // 2997/100. The comparison is exact, and other rates pass through unchanged.
    if (interlaced && (rate == 50.0 || rate == 59.94))
        rate /= 2.0;
    const AVRational q = av_d2q(rate, 1001000);
    return {q.num, q.den, interlaced ? NdiFormatInterleaved : NdiFormatProgressive};
}

bool NdiOutput::initialize(ProjectPreset* preset, const OutputInfo& info)
{
    if (preset)
        m_preset = *preset;
    m_info = info;
    if (!m_lib)
        return false;
    // A repeated call keeps the sender that is already announced.
    if (!m_sender) {
        const QByteArray name = info.ndiName.toUtf8();
        qDebug() << "ndiName" << name << info.usage << info.index;
        // The two false values turn off the runtime's own pacing of video and audio, so the timing
        // follows the callers.
        NDIlib_send_create_t settings{name.constData(), nullptr, false, false};
        m_sender = m_lib->send_create(&settings);
        if (!m_sender)
            return false;
    }
    QByteArray text = connectionMetadata();
    NDIlib_metadata_frame_t metadata{int(text.size()), NDI_SEND_TIMECODE_SYNTHESIZE, text.data()};
    m_lib->send_add_connection_metadata(m_sender, &metadata);

    // The sending loop reads the buffer and the resampler under this mutex.
    QMutexLocker audio(&m_audioMutex);
    const int channels = info.channels > 0 ? info.channels : 2;
    const int samples = info.samplesPerBlock > 0 ? info.samplesPerBlock : 1024;
    // Holds one block for all channels: the fallbacks of 2 channels and 1024 samples give 2048
    // values, or 4096 bytes.
    m_audioBuffer.assign(size_t(channels) * size_t(samples), 0);
    if (!m_resampler)
        m_resampler = new AVResampler(info.width, info.height, 0);
    if (!m_interlacer)
        m_interlacer = new Interlace;
    return true;
}

bool NdiOutput::start()
{
    if (!m_sender)
        return false; // nothing was announced
    // Made once and kept through stop(), so a restart only sets the state again.
    if (!m_thread) {
        m_thread = new ThreadCallback(this);
        m_thread->start(QThread::InheritPriority);
    }
    m_state.store(2);
    return true;
}

bool NdiOutput::stop()
{
    m_state.store(0);
    return true;
}

const AVSync* NdiOutput::sync() const
{
    return &m_sync;
}

int NdiOutput::queuedFrames() const
{
    QMutexLocker lock(&m_queueMutex);
    return int(m_queue.size());
}

void NdiOutput::enqueueVideo(unsigned char* data, int width, int height, int format)
{
    m_width.store(width);
    m_height.store(height);
    m_format.store(format);
    // The null stamp sends the frame past the interlacer, even in an interlaced project.
    enqueueVideo(data, width, height, format, nullptr);
}

void NdiOutput::queueFrame(const unsigned char* data, int width, int height, int format)
{
    const int size = frameBytes(width, height, format);
    if (!data || size <= 0)
        return;
    auto* frame = new VideoQueue(const_cast<unsigned char*>(data), size);
    frame->setWidth(width);
    frame->setHeight(height);
    frame->setFormat(format);
    QMutexLocker lock(&m_queueMutex);
    m_queue.push_back(frame);
    // With three frames waiting, a fourth deletes the oldest and raises outputDrops by one, so the
    // delay stays bounded.
    while (int(m_queue.size()) > kQueueFrames) {
        delete m_queue.front();
        m_queue.pop_front();
        // The counter mutex is the innermost one: it is taken here under the queue mutex and
        // elsewhere under the video or audio mutex, and no other lock is taken while it is held.
        // Keep that order to avoid a deadlock.
        QMutexLocker sync(&m_syncMutex);
        ++m_sync.outputDrops;
    }
    m_queuedOnce = true;
}

void NdiOutput::enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp* stamp)
{
    if (!data)
        return;
    if (stamp && m_preset.videoOutput()->interlaced && m_interlacer) {
        bool queuedBefore;
        {
            QMutexLocker lock(&m_queueMutex);
            queuedBefore = m_queuedOnce;
        }
        // Until a frame has been queued, and while the interlacer holds no first half, a frame
        // whose phase is not 1 is skipped. Starting on a second field would pair the fields of
        // different frames from then on.
        if (!queuedBefore && !m_interlacer->current && stamp->phase != 1)
            return; // pairs start on a first field
        if (frameBytes(width, height, format) <= 0)
            return;
        auto* copy = new VideoQueue(data, width, height, format, true, stamp);
        // True once the interlacer has a woven frame in its buffer; until then nothing is queued.
        if (m_interlacer->filterFrame(copy, format == EnumType::UYVA))
            queueFrame(m_interlacer->buffer, width, height, format);
    } else {
        queueFrame(data, width, height, format);
    }
    if (m_thread)
        m_thread->wakeThread();
}

void NdiOutput::enqueueAudio(unsigned char* data, int size)
{
    if (m_state.load() != 2 || !data || size <= 0)
        return;
    QMutexLocker lock(&m_audioMutex);
    if (!m_resampler)
        return;
    const ProjectModel::AudioOutput* project = m_preset.audioOutput();
    m_resampler->resampleAudio(data, unsigned(size), m_info.channels, project->channels, m_info.sampleRate,
                               project->sampleRate, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16);
    {
        QMutexLocker sync(&m_syncMutex);
        m_sync.audioBytesIn += uint64_t(size);
        // Converts bytes to frame lengths: 2 channels at 48000 Hz and 16 bits are 192000 bytes a
        // second, or 7680 per frame at 25 frames a second. A rate of zero gives 0 and skips the
        // division below.
        const long long perSecond = (long long)project->channels * project->sampleRate * project->bitsPerSample / 8;
        const double rate = m_preset.videoOutput()->frameRate;
        const long long perFrame = rate > 0 ? (long long)(double(perSecond) / rate) : 0;
        if (perFrame > 0)
            m_sync.audioFramesIn = m_sync.audioBytesIn / uint64_t(perFrame);
    }
    if (m_thread)
        m_thread->wakeThread();
}

// Takes ownership of the frame: it ends up in m_sent or is deleted when its conversion fails.
void NdiOutput::sendFrame(VideoQueue* frame)
{
    const bool interlaced = m_preset.videoOutput()->interlaced;
    const Timing t = timing(m_preset.videoOutput()->frameRate, interlaced);
    const WireFormat wire = wireFormat(frame->format(), m_fourcc);
    // Remembered for the next frame, whose format may have no code of its own. Only the sending
    // thread changes it after construction, so it needs no lock.
    m_fourcc = wire.fourcc;
    if (frame->format() == EnumType::YUYV) {
        // The runtime takes 4:2:2 as UYVY only.
        auto* converted = new VideoQueue(nullptr, frame->size());
        converted->setWidth(frame->width());
        converted->setHeight(frame->height());
        converted->setFormat(EnumType::UYVY);
        if (!m_resampler->resampleVideo(frame->data(), frame->width(), frame->height(), EnumType::YUYV, converted->data(),
                                        frame->width(), frame->height(), EnumType::UYVY,
                                        m_preset.videoOutput()->scalingMode, false)) {
            delete converted;
            delete frame;
            return;
        }
        delete frame;
        frame = converted;
    }
    NDIlib_video_frame_v2_t video{};
    video.width = frame->width();
    video.height = frame->height();
    video.fourcc = wire.fourcc;
    video.frame_rate_n = t.numerator;
    video.frame_rate_d = t.denominator;
    video.aspect = float(frame->width()) / float(frame->height());
    video.frame_format = t.frameFormat;
    video.timecode = NDI_SEND_TIMECODE_SYNTHESIZE;
    video.data = frame->data();
    // Bytes per line: a width of 1920 gives 3840 for UYVY and 1920 for NV12.
    video.line_stride = wire.bytesPerPixel * frame->width();
    m_lib->send_send_video_async_v2(m_sender, &video);
    // Freeing it before the send would pull the pixels from under the runtime. On the first frame
    // m_sent is null and the delete does nothing.
    delete m_sent; // the runtime let go of it with this send
    m_sent = frame;
}

void NdiOutput::threadCallback()
{
    for (;;) {
        // Waits only when no frame is queued, and for 100 ms at most, so audio and the exit test
        // still get their turn without video.
        if (queuedFrames() == 0)
            m_thread->waitThread(100);
        if (m_thread->isExitThread())
            return;
        // A time-out of 0 returns the current count at once instead of waiting for a receiver.
        const int receivers = m_sender ? m_lib->send_get_no_connections(m_sender, 0) : 0;
        {
            QMutexLocker video(&m_videoMutex);
            VideoQueue* frame = nullptr;
            {
                // Held only while the frame is taken out, so callers can queue more during the
                // send.
                QMutexLocker lock(&m_queueMutex);
                if (!m_queue.empty()) {
                    frame = m_queue.front();
                    m_queue.pop_front();
                }
            }
            if (frame) {
                if (receivers > 0)
                    sendFrame(frame);
                else
                    delete frame;
                QMutexLocker sync(&m_syncMutex);
                // Counts frames taken from the queue, including those dropped for lack of
                // receivers.
                ++m_sync.videoFramesIn;
            }
        }
        QMutexLocker audio(&m_audioMutex);
        if (!m_resampler || m_audioBuffer.empty())
            continue;
        const unsigned block = unsigned(m_audioBuffer.size() * sizeof(int16_t));
        // Sends complete blocks only; a remainder stays in the resampler for a later pass. Without
        // receivers the blocks are still requested, which empties the resampler.
        while (m_resampler->audioBufferSize() >= block && m_resampler->requestAudioData(block)) {
            if (receivers <= 0)
                continue;
            std::memcpy(m_audioBuffer.data(), m_resampler->audioData(), block);
            NDIlib_audio_frame_interleaved_16s_t out{};
            out.sample_rate = m_info.sampleRate;
            out.channels = m_info.channels;
            // The runtime wants samples per channel: 2048 values in 2 channels are 1024.
            out.samples = int(m_audioBuffer.size()) / (m_info.channels > 0 ? m_info.channels : 2);
            out.timecode = 0;
            out.reference_level = 0;
            out.data = m_audioBuffer.data();
            m_lib->util_send_send_audio_interleaved_16s(m_sender, &out);
        }
    }
}
