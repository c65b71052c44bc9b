#include "libkinetengine/playback/demux/Demuxer.h"

#include "libcommon/presets/SecretMask.h"
#include "libcommon/threads/ThreadRetire.h"
#include "libkinetengine/playback/io/FileReader.h"
#include "libkinetengine/playback/io/ReaderIOContext.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QUrl>
#include <QtDebug>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/intreadwrite.h>
}

namespace {

constexpr int kKeyDropLimit = 3000;
constexpr double kKeyAudioLead = 0.25;
// Times computed from different time bases may differ in their last bits.
constexpr double kTimeSlack = 1e-4;
// The shortest loop the reading goes round.
constexpr double kShortestLoop = 1e-3;

double seconds(int64_t value, AVRational base)
{
    return static_cast<double>(value) * base.num / base.den;
}

QString ffmpegError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

} // namespace

Demuxer::Demuxer()
{
    setObjectName(QStringLiteral("demuxer"));
}

Demuxer::~Demuxer()
{
    m_stopped = true;
    m_exiting = true;
    {
        QMutexLocker lock(&m_packetMutex);
        m_packetCondition.wakeAll();
    }
    {
        QMutexLocker lock(&m_fullMutex);
        m_fullCondition.wakeAll();
    }
    wait();
    emptyLists();
    destroy();
}

void Demuxer::release(Demuxer* demuxer, int waitMs)
{
    if (!demuxer)
        return;
    demuxer->m_stopped = true;
    demuxer->m_exiting = true;
    demuxer->wakeAllEmptyBuffer();
    demuxer->wakeAllFullBuffer();
    if (!demuxer->isRunning()) {
        delete demuxer;
        return;
    }
    QElapsedTimer clock;
    clock.start();
    if (demuxer->wait(static_cast<unsigned long>(waitMs))) {
        delete demuxer;
        return;
    }
    // Still reading: whoever made it goes on without it, and it must not call back into them.
    const int left = std::max(1, waitMs - int(clock.elapsed()));
    if (demuxer->m_callbackMutex.tryLock(left)) {
        demuxer->m_callback = nullptr;
        demuxer->m_callbackMutex.unlock();
    } else {
        qCritical("Demuxer: the reading thread is stuck in its owner's callback");
    }
    qCritical().noquote() << "Demuxer: the input" << demuxer->name() << "did not stop within" << waitMs
                          << "ms; its thread is left to end by itself";
    retireThread(demuxer, 0, "Demuxer");
}

const char* const Demuxer::kNetworkProtocols =
    "http,https,tcp,tls,udp,rtp,srtp,rtmp,rtmps,rtmpt,rtmpts,rtmpe,rtmpte,rtsp,rtsps,srt,mmsh,mmst,crypto,httpproxy";

bool Demuxer::isNetworkUrl(const QString& url)
{
    const QString scheme = QUrl(url).scheme();
    if (scheme.contains(QLatin1String("mms")) || scheme.contains(QLatin1String("rtmp"))
        || scheme.contains(QLatin1String("rtsp")) || scheme.contains(QLatin1String("http")))
        return true;
    return scheme == QLatin1String("tcp") || scheme == QLatin1String("udp")
        || scheme == QLatin1String("srt");
}

int Demuxer::interruptCallback(void* opaque)
{
    const auto* self = static_cast<Demuxer*>(opaque);
    return self->m_stopped || (self->m_interrupt && self->m_interrupt->load()) ? 1 : 0;
}

bool Demuxer::open(const QString& url, bool withVideo, bool withAudio, const QString& rtspTransport)
{
    m_withVideo = withVideo;
    m_withAudio = withAudio;
    const QString shown = SecretMask::url(url);
    if (m_formatContext) {
        qWarning().noquote() << "Demuxer: an input is open already, refusing" << shown;
        return false;
    }

    AVDictionary* options = nullptr;
    QByteArray target;
    if (isNetworkUrl(url)) {
        m_packetLimit = 1000;
        m_formatContext = avformat_alloc_context();
        if (!m_formatContext)
            return false;
        m_formatContext->interrupt_callback.callback = &Demuxer::interruptCallback;
        m_formatContext->interrupt_callback.opaque = this;
        m_formatContext->flags |= AVFMT_FLAG_NONBLOCK;
        m_timeoutStamp = static_cast<unsigned>(QDateTime::currentSecsSinceEpoch());
        if (QUrl(url).scheme() == QLatin1String("rtsp"))
            av_dict_set(&options, "rtsp_transport", rtspTransport.toLocal8Bit().constData(), 0);
        // What a remote input may open on its own (play list entries, keys, redirects): network
        // protocols only, never a local file or a concatenation of them.
        av_dict_set(&options, "protocol_whitelist", kNetworkProtocols, 0);
        if (m_networkTimeoutMs > 0) {
            // UDP waits on its receive buffer with a time-out of its own; every other
            // protocol honours the generic one ("timeout" means listening for RTMP).
            const bool udp = QUrl(url).scheme() == QLatin1String("udp");
            av_dict_set_int(&options, udp ? "timeout" : "rw_timeout", int64_t(m_networkTimeoutMs) * 1000, 0);
        }
        target = url.toLocal8Bit();
    } else {
        // A local file, read by a FileReader behind a custom input. Only regular files: a
        // FIFO or a device would block the thread or never end.
        const QFileInfo info(url);
        if (url.isEmpty() || !info.isFile() || !info.isReadable()) {
            qWarning().noquote() << "Demuxer: no readable file" << shown;
            return false;
        }
        auto* reader = new FileReader;
        if (!reader->open(url)) {
            delete reader;
            qWarning().noquote() << "Demuxer: cannot open" << shown;
            return false;
        }
        m_reader = reader;
        m_formatContext = avformat_alloc_context();
        m_ioContext = m_formatContext ? ReaderIOContext::create(m_reader, 4096) : nullptr;
        if (!m_ioContext) {
            qWarning().noquote() << "Demuxer: no input context for" << shown;
            return false;
        }
        if (m_reader->getSize() < 0)
            m_ioContext->seekable = 0;
        m_formatContext->pb = m_ioContext;
        m_formatContext->flags |= AVFMT_FLAG_CUSTOM_IO;
        m_formatContext->interrupt_callback.callback = &Demuxer::interruptCallback;
        m_formatContext->interrupt_callback.opaque = this;
        target = QByteArray();
    }

    const int result = avformat_open_input(&m_formatContext, target.constData(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        // FFmpeg freed the context and cleared the pointer; the custom input is ours.
        m_formatContext = nullptr;
        ReaderIOContext::destroy(&m_ioContext);
        qWarning().noquote() << "Demuxer: cannot open" << shown << ":" << ffmpegError(result);
        return false;
    }
    if (isNetworkUrl(url))
        m_liveStream = true;
    return finishOpen(shown);
}

bool Demuxer::finishOpen(const QString& shownUrl)
{
    m_formatContext->flags |= AVFMT_FLAG_GENPTS;
    const int result = avformat_find_stream_info(m_formatContext, nullptr);
    if (result < 0) {
        qWarning().noquote() << "Demuxer: no stream information in" << shownUrl << ":"
                             << ffmpegError(result);
        return false;
    }
    m_sizeUnknown = !m_formatContext->pb || avio_size(m_formatContext->pb) <= 0;
    loadStreams();
    m_startTime = 0.0;
    if (m_formatContext->start_time != AV_NOPTS_VALUE && m_formatContext->start_time > 0)
        m_startTime = static_cast<double>(m_formatContext->start_time) / AV_TIME_BASE;
    if (m_formatContext->pb)
        m_formatContext->pb->eof_reached = 0;
    if (m_reader)
        m_reader->socketMoveToThread(this);
    return true;
}

void Demuxer::loadStreams()
{
    m_streamList.clear();
    if (!m_formatContext)
        return;
    for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
        AVStream* stream = m_formatContext->streams[i];
        m_streamList.append(stream);
        const int index = static_cast<int>(i);
        const AVMediaType type = stream->codecpar->codec_type;
        if (m_videoStream == -1 && type == AVMEDIA_TYPE_VIDEO)
            m_videoStream = index;
        else if (m_audioStream == -1 && type == AVMEDIA_TYPE_AUDIO)
            m_audioStream = index;
        else if (m_subtitleStream == -1 && type == AVMEDIA_TYPE_SUBTITLE)
            m_subtitleStream = index;
    }
}

bool Demuxer::read(QByteArray& data, int& streamIndex, double& pts, double& duration)
{
    PacketData packet;
    const bool ok = read(packet, streamIndex);
    data = packet.data;
    pts = packet.pts;
    duration = packet.duration;
    return ok;
}

bool Demuxer::read(PacketData& out, int& streamIndex)
{
    QByteArray& data = out.data;
    double& pts = out.pts;
    double& duration = out.duration;
    out.skipSamples = 0;
    out.discardSamples = 0;
    if (m_stopped || !m_formatContext)
        return false;
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return false;
    const int result = av_read_frame(m_formatContext, packet);
    if (result == AVERROR(EAGAIN)) {
        av_packet_free(&packet);
        return true;
    }
    if (result < 0) {
        av_packet_free(&packet);
        return false;
    }
    streamIndex = packet->stream_index;
    if (streamIndex >= m_streamList.size())
        loadStreams();
    if (streamIndex >= m_streamList.size() || streamIndex < 0) {
        av_packet_free(&packet);
        return false;
    }
    const AVStream* stream = m_streamList.at(streamIndex);
    data = QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
    m_lastReadKey = (packet->flags & AV_PKT_FLAG_KEY) != 0;

    // The presentation time, or the decoding time when it is unknown. Presentation times
    // pass through the decoder's reordering with their pictures, so a stream with
    // B-pictures gets each picture's own time; negative times are kept.
    int64_t stamp = packet->pts;
    if (stamp == AV_NOPTS_VALUE)
        stamp = packet->dts;
    if (stamp == AV_NOPTS_VALUE)
        stamp = 0;
    pts = seconds(stamp, stream->time_base);
    if (pts != 0.0)
        pts -= m_startTime;
    // The decoding time, or the presentation time when it is unknown (a loop's end is passed
    // once every picture before it has been read).
    m_lastReadDts = packet->dts != AV_NOPTS_VALUE ? seconds(packet->dts, stream->time_base) - m_startTime : pts;

    duration = packet->duration > 0 ? seconds(packet->duration, stream->time_base) : 0.0;
    size_t trimSize = 0;
    if (const uint8_t* trim = av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &trimSize);
        trim && trimSize >= 8) {
        out.skipSamples = int(std::min<uint32_t>(AV_RL32(trim), INT32_MAX));
        out.discardSamples = int(std::min<uint32_t>(AV_RL32(trim + 4), INT32_MAX));
    }
    av_packet_free(&packet);
    return true;
}

double Demuxer::queuedSeconds(const QList<PacketData>& list)
{
    return list.size() < 2 ? 0.0 : list.last().pts - list.first().pts;
}

bool Demuxer::listOverfull(int count, double seconds) const
{
    if (count < m_packetLimit)
        return false;
    const double readAhead = m_liveStream ? kNetworkReadAheadSeconds : kFileReadAheadSeconds;
    return seconds >= readAhead || count >= std::max(kMaxQueuedPackets, 3 * m_packetLimit);
}

bool Demuxer::videoSparse() const
{
    double lastAudio = 0.0;
    {
        QMutexLocker lock(&m_audioMutex);
        if (m_audioPackets.isEmpty())
            return false;
        lastAudio = m_audioPackets.last().pts;
    }
    // Interleaved files keep the two within a second or so of each other.
    const double lag = m_liveStream ? 5.0 : 2.0;
    return m_lastVideoPts < lastAudio - lag;
}

void Demuxer::trimAudio()
{
    if (!videoInUse() || videoSparse())
        return;
    QMutexLocker lock(&m_audioMutex);
    while (listOverfull(m_audioPackets.size(), queuedSeconds(m_audioPackets)))
        m_audioPackets.removeFirst();
}

bool Demuxer::listsFull(int videoCount, int audioCount) const
{
    const bool video = videoInUse();
    const bool audio = audioInUse();
    if (video && audio) {
        if (videoCount >= m_packetLimit && audioCount >= m_packetLimit)
            return true;
        // One stream ran out or is sparse (cover art, a sound track longer than the
        // pictures): the other is read ahead by time, not until the first one fills up.
        double videoSeconds = 0.0;
        double audioSeconds = 0.0;
        {
            QMutexLocker lock(&m_videoMutex);
            videoSeconds = queuedSeconds(m_videoPackets);
        }
        {
            QMutexLocker lock(&m_audioMutex);
            audioSeconds = queuedSeconds(m_audioPackets);
        }
        // A long sound list only holds the reading up when the pictures have run out or are
        // sparse; while they still come (a paused player decoding forward to a picture) the
        // oldest sound goes instead (see trimAudio), so the pictures are never held up.
        return listOverfull(videoCount, videoSeconds)
            || (listOverfull(audioCount, audioSeconds) && videoSparse());
    }
    if (video)
        return videoCount >= m_packetLimit;
    return audioCount >= m_packetLimit;
}

void Demuxer::emptyLists()
{
    clearAudioBuffer();
    clearVideoBuffer();
    clearSubtitlesBuffer();
}

void Demuxer::run()
{
    while (!m_exiting) {
        const double request = m_seekRequest;
        if (request >= 0.0) {
            if (!m_sizeUnknown && m_formatContext) {
                if (seekInput(request, 0)) {
                    resetPasses();
                    emptyLists();
                    QMutexLocker callback(&m_callbackMutex);
                    if (m_callback)
                        m_callback->seekingCallback();
                    m_position = request;
                    m_lastSeekRequest = -1.0;
                }
            }
            m_seekRequest = -1.0;
        }
        if (m_exiting)
            break;

        if (m_paused && !m_pauseSeeking) {
            wakeAllEmptyBuffer();
            QThread::msleep(10);
            continue;
        }
        if (m_pauseSeeking)
            wakeAllEmptyBuffer();

        const int videoCount = getVideoPacketSize();
        const int audioCount = getAudioPacketSize();
        if (listsFull(videoCount, audioCount)) {
            // Consumers take a packet, then wake us under the full mutex: checking again
            // under it loses no wake-up.
            QMutexLocker lock(&m_fullMutex);
            if (!m_exiting && m_seekRequest < 0.0
                && listsFull(getVideoPacketSize(), getAudioPacketSize()))
                m_fullCondition.wait(&m_fullMutex);
            continue;
        }

        PacketData packet;
        int streamIndex = -1;
        const bool ok = read(packet, streamIndex);
        if (m_stopped)
            break;
        if (ok) {
            if (streamIndex < 0)
                continue;
            packet.pass = m_pass;
            packet.passOffset = m_passOffset;
            if (!withinLoop(packet, streamIndex)) {
                if ((m_videoPassed || !videoInUse()) && (m_audioPassed || !audioInUse()))
                    startPass();
                continue;
            }
            if (streamIndex == m_audioStream && audioInUse()) {
                // While the key frame of a seek is looked for, sound well before the target
                // is of no use (the player skips it) and would only fill the list.
                if (m_keyCheck && packet.pts < m_keyTarget - kKeyAudioLead)
                    continue;
                {
                    QMutexLocker lock(&m_audioMutex);
                    m_audioPackets.append(packet);
                    ++m_audioPacketsRead;
                }
                ++m_queuedInPass;
                trimAudio();
            } else if (streamIndex == m_videoStream && videoInUse()) {
                if (m_keyCheck && !keyCheckPasses(packet.pts, m_lastReadKey))
                    continue;
                m_lastVideoPts = packet.pts;
                ++m_queuedInPass;
                QMutexLocker lock(&m_videoMutex);
                m_videoPackets.append(packet);
            } else if (streamIndex == m_subtitleStream) {
                QMutexLocker lock(&m_subtitleMutex);
                m_subtitlePackets.append(packet);
                while (m_subtitlePackets.size() > m_packetLimit)
                    m_subtitlePackets.removeFirst();
            }
            wakeAllEmptyBuffer();
            continue;
        }

        if (m_keyCheck && !m_keyAtStart && m_keyAttempt + 1 < kKeySeekAttempts) {
            // The input ended before the key frame of the target: look further back.
            dropSinceSeek(true, true, true);
            seekInput(m_keyTarget, m_keyAttempt + 1);
            continue;
        }
        m_keyCheck = false;
        // A looping file goes on from the loop's start, also when the loop was asked for after
        // the end had been read (the player takes its codecs out of their end again).
        if (startPass())
            continue;
        m_readToEnd = true;
        if (videoCount != 0 && audioCount != 0) {
            QMutexLocker lock(&m_fullMutex);
            if (!m_exiting && m_seekRequest < 0.0 && getVideoPacketSize() != 0
                && getAudioPacketSize() != 0)
                m_fullCondition.wait(&m_fullMutex);
            continue;
        }
        bool ended = false;
        if (m_withVideo && m_withAudio)
            ended = videoCount == 0 && audioCount == 0;
        else if (m_withVideo)
            ended = videoCount == 0;
        else if (m_withAudio)
            ended = audioCount == 0;
        if (ended) {
            QMutexLocker callback(&m_callbackMutex);
            if (m_callback)
                m_callback->endOfFileCallback();
        }
        wakeAllEmptyBuffer();
        QThread::msleep(10);
    }
}

void Demuxer::seek(double seconds)
{
    if (!isRunning())
        return;
    if (m_paused)
        m_pauseSeeking = true;
    if (seconds == m_lastSeekRequest)
        return;
    m_seekRequest = seconds;
    m_lastSeekRequest = seconds;
    QMutexLocker lock(&m_fullMutex);
    m_fullCondition.wakeAll();
}

bool Demuxer::seek(double seconds, bool backward)
{
    if (m_sizeUnknown || !m_formatContext)
        return false;
    if (backward) {
        const bool done = seekInput(seconds, 0);
        if (done)
            resetPasses();
        return done;
    }
    const int64_t target = static_cast<int64_t>((seconds + m_startTime) * 1000000.0);
    const bool done = av_seek_frame(m_formatContext, -1, target, 0) >= 0;
    if (done) {
        m_readToEnd = false;
        resetPasses();
    }
    return done;
}

bool Demuxer::seekInput(double seconds, int attempt)
{
    // How far before the target each attempt aims, in seconds.
    static const double kMargins[kKeySeekAttempts] = {0.0, 1.0, 3.0, 10.0, 30.0, 120.0};
    attempt = std::clamp(attempt, 0, kKeySeekAttempts - 1);
    double at = seconds - kMargins[attempt];
    const bool toStart = at <= 0.0 && (attempt > 0 || seconds <= 0.0);
    // A timestamp search (TS, program streams) for a time before the first packet lands on
    // the first packet; an index search (MP4) refuses it, and then the start time is asked.
    if (toStart)
        at = -1.0;
    int result = av_seek_frame(m_formatContext, -1, static_cast<int64_t>((at + m_startTime) * 1000000.0),
                               AVSEEK_FLAG_BACKWARD);
    // The start time is where the first sound to be heard lies, which for an input whose
    // first packet holds an encoder delay to skip (MP3) is inside its second packet: the
    // container's time zero is asked first.
    if (result < 0 && toStart && m_startTime > 0.0)
        result = av_seek_frame(m_formatContext, -1, 0, AVSEEK_FLAG_BACKWARD);
    if (result < 0 && toStart)
        result = av_seek_frame(m_formatContext, -1, static_cast<int64_t>(m_startTime * 1000000.0),
                               AVSEEK_FLAG_BACKWARD);
    if (result < 0)
        return false;
    m_readToEnd = false;
    m_keyCheck = videoInUse();
    m_keyTarget = seconds;
    m_keyAttempt = attempt;
    m_keyAtStart = toStart && attempt > 0;
    m_keyDropped = 0;
    return true;
}

bool Demuxer::keyCheckPasses(double pts, bool key)
{
    // Times of one stream computed from the container may differ in their last bits.
    const bool late = pts > m_keyTarget + 1e-3;
    if (key && !late) {
        m_keyCheck = false;
        return true;
    }
    if (late && !m_keyAtStart && m_keyAttempt + 1 < kKeySeekAttempts) {
        // Landed after the key frame the target needs (a timestamp search lands on any
        // packet): the sound read so far goes, and the seek is made further back.
        dropSinceSeek(false, true, true);
        if (!seekInput(m_keyTarget, m_keyAttempt + 1))
            m_keyCheck = false;
        return false;
    }
    if (key || ++m_keyDropped > kKeyDropLimit) {
        // Nothing earlier exists (or the input marks no key frames): decode from here.
        m_keyCheck = false;
        return true;
    }
    return false;
}

void Demuxer::setLoop(bool on)
{
    // The reading may wait at the input's end for the lists to empty.
    if (m_loop.exchange(on) != on)
        wakeAllFullBuffer();
}

void Demuxer::setLoopWindow(double from, double to)
{
    m_loopFrom = from;
    m_loopTo = to;
}

bool Demuxer::loopWindow(double& from, double& to) const
{
    const double duration = getDuration();
    if (duration <= 0.0)
        return false;
    to = m_loopTo;
    if (to <= 0.0 || to > duration)
        to = duration;
    from = std::clamp(m_loopFrom.load(), 0.0, to);
    return to - from >= kShortestLoop;
}

bool Demuxer::loops() const
{
    double from = 0.0;
    double to = 0.0;
    return m_loop && !m_liveStream && !m_sizeUnknown && m_formatContext && loopWindow(from, to);
}

bool Demuxer::startPass()
{
    double from = 0.0;
    double to = 0.0;
    if (m_queuedInPass == 0 || !loops() || !loopWindow(from, to) || !seekInput(from, 0))
        return false;
    ++m_pass;
    m_passOffset += to - from;
    m_videoPassed = false;
    m_audioPassed = false;
    m_queuedInPass = 0;
    ++m_passesRead;
    return true;
}

void Demuxer::resetPasses()
{
    m_pass = 0;
    m_passOffset = 0.0;
    m_videoPassed = false;
    m_audioPassed = false;
    m_queuedInPass = 0;
    m_passesRead = 0;
}

bool Demuxer::withinLoop(const PacketData& packet, int streamIndex)
{
    double from = 0.0;
    double to = 0.0;
    // A loop to the input's end ends where the input does.
    if (!loops() || !loopWindow(from, to) || to >= getDuration() - kTimeSlack)
        return true;
    // Every picture before the end has been read once a packet decoded at or after it comes;
    // the packets before that one may hold pictures after the end that those before refer to.
    if (streamIndex == m_videoStream && videoInUse()) {
        m_videoPassed = m_videoPassed || m_lastReadDts >= to - kTimeSlack;
        return !m_videoPassed;
    }
    if (streamIndex == m_audioStream && audioInUse()) {
        m_audioPassed = m_audioPassed || packet.pts >= to - kTimeSlack;
        return !m_audioPassed;
    }
    return true;
}

void Demuxer::dropSinceSeek(bool video, bool audio, bool subtitles)
{
    const int pass = m_pass;
    const auto drop = [pass](QList<PacketData>& list) {
        if (pass == 0)
            list.clear();
        else
            list.erase(std::remove_if(list.begin(), list.end(), [pass](const PacketData& p) { return p.pass == pass; }),
                       list.end());
    };
    if (video) {
        QMutexLocker lock(&m_videoMutex);
        drop(m_videoPackets);
    }
    if (audio) {
        QMutexLocker lock(&m_audioMutex);
        drop(m_audioPackets);
    }
    if (subtitles) {
        QMutexLocker lock(&m_subtitleMutex);
        drop(m_subtitlePackets);
    }
}

void Demuxer::pause()
{
    if (m_formatContext && m_liveStream)
        av_read_pause(m_formatContext);
    m_paused = true;
}

void Demuxer::resume()
{
    m_paused = false;
    if (m_formatContext && m_liveStream)
        av_read_play(m_formatContext);
}

void Demuxer::abort()
{
    if (m_reader)
        m_reader->abort();
    if (m_formatContext) {
        if (m_formatContext->pb)
            m_formatContext->pb->eof_reached = 1;
        else
            av_read_pause(m_formatContext);
    }
    m_stopped = true;
}

void Demuxer::stop()
{
    m_stopped = true;
    m_exiting = true;
}

PacketData Demuxer::getVideoPacket()
{
    QMutexLocker lock(&m_videoMutex);
    return m_videoPackets.isEmpty() ? PacketData() : m_videoPackets.takeFirst();
}

PacketData Demuxer::getAudioPacket()
{
    QMutexLocker lock(&m_audioMutex);
    return m_audioPackets.isEmpty() ? PacketData() : m_audioPackets.takeFirst();
}

PacketData Demuxer::getSubtitlePacket()
{
    QMutexLocker lock(&m_subtitleMutex);
    return m_subtitlePackets.isEmpty() ? PacketData() : m_subtitlePackets.takeFirst();
}

PacketData Demuxer::getSubtitlePacketHead()
{
    QMutexLocker lock(&m_subtitleMutex);
    return m_subtitlePackets.isEmpty() ? PacketData() : m_subtitlePackets.first();
}

int Demuxer::getVideoPacketSize() const
{
    QMutexLocker lock(&m_videoMutex);
    return m_videoPackets.size();
}

int Demuxer::getAudioPacketSize() const
{
    QMutexLocker lock(&m_audioMutex);
    return m_audioPackets.size();
}

int Demuxer::getSubtitlePacketSize() const
{
    QMutexLocker lock(&m_subtitleMutex);
    return m_subtitlePackets.size();
}

void Demuxer::clearAudioBuffer()
{
    QMutexLocker lock(&m_audioMutex);
    m_audioPackets.clear();
}

void Demuxer::clearVideoBuffer()
{
    QMutexLocker lock(&m_videoMutex);
    m_videoPackets.clear();
}

void Demuxer::clearSubtitlesBuffer()
{
    QMutexLocker lock(&m_subtitleMutex);
    m_subtitlePackets.clear();
}

void Demuxer::wakeAllFullBuffer()
{
    QMutexLocker lock(&m_fullMutex);
    m_fullCondition.wakeAll();
}

void Demuxer::wakeAllEmptyBuffer()
{
    QMutexLocker lock(&m_packetMutex);
    m_packetCondition.wakeAll();
}

void Demuxer::waitFullBuffer()
{
    QMutexLocker lock(&m_fullMutex);
    m_fullCondition.wait(&m_fullMutex);
}

void Demuxer::waitEmptyBuffer()
{
    QMutexLocker lock(&m_packetMutex);
    m_packetCondition.wait(&m_packetMutex);
}

void Demuxer::updatePosition(double seconds)
{
    m_position = seconds;
    m_lastSeekRequest = -1.0;
}

double Demuxer::getCurrentPosition() const
{
    if (!isRunning())
        return 0.0;
    return std::min(getDuration(), m_position.load());
}

double Demuxer::getDuration() const
{
    if (m_sizeUnknown || !m_formatContext || m_formatContext->duration == AV_NOPTS_VALUE)
        return -1.0;
    return static_cast<double>(m_formatContext->duration) / AV_TIME_BASE;
}

int Demuxer::bitrate() const
{
    return m_formatContext ? static_cast<int>(m_formatContext->bit_rate / 1000) : 0;
}

QString Demuxer::name() const
{
    return m_formatContext && m_formatContext->iformat
        ? QString::fromLatin1(m_formatContext->iformat->name)
        : QString();
}

AVStream* Demuxer::getStream(int index) const
{
    return index >= 0 && index < m_streamList.size() ? m_streamList.at(index) : nullptr;
}

QList<StreamInfo> Demuxer::getStreamInfoList() const
{
    QList<StreamInfo> list;
    for (AVStream* stream : m_streamList)
        list.append(getStreamInfo(stream));
    return list;
}

StreamInfo Demuxer::getStreamInfo(AVStream* stream) const
{
    StreamInfo info;
    if (!stream)
        return info;
    const AVCodecParameters* par = stream->codecpar;
    info.stream = stream;
    info.mediaType = par->codec_type;
    if (const AVCodec* codec = avcodec_find_decoder(par->codec_id))
        info.codecName = codec->name;
    info.isDefault = (stream->disposition & AV_DISPOSITION_DEFAULT) != 0;
    info.bitRate = static_cast<int>(par->bit_rate / 1000);
    info.aspect = 1.0;
    if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        info.channels = static_cast<unsigned char>(par->ch_layout.nb_channels & 0xff);
        info.sampleRate = par->sample_rate;
    }
    if (par->codec_type == AVMEDIA_TYPE_VIDEO || par->codec_type == AVMEDIA_TYPE_AUDIO) {
        AVRational sar = stream->sample_aspect_ratio.num != 0 ? stream->sample_aspect_ratio
                                                              : par->sample_aspect_ratio;
        double ratio = sar.num != 0 && sar.den != 0 ? av_q2d(sar) : 1.0;
        if (ratio <= 0.0)
            ratio = 1.0;
        info.width = par->width;
        info.height = par->height;
        info.aspect = par->width > 0 && par->height > 0
            ? static_cast<double>(par->width) / par->height * ratio
            : ratio;
        if (stream->r_frame_rate.den != 0)
            info.frameRate = av_q2d(stream->r_frame_rate);
    }
    if (par->codec_type == AVMEDIA_TYPE_SUBTITLE) {
        info.subtitleHeader = par->extradata;
        info.subtitleHeaderSize = par->extradata_size;
    }
    return info;
}

QList<ChapterInfo> Demuxer::getChapters() const
{
    QList<ChapterInfo> list;
    if (!m_formatContext)
        return list;
    for (unsigned i = 0; i < m_formatContext->nb_chapters; ++i) {
        const AVChapter* chapter = m_formatContext->chapters[i];
        ChapterInfo info;
        info.start = seconds(chapter->start, chapter->time_base);
        info.end = seconds(chapter->end, chapter->time_base);
        if (const AVDictionaryEntry* entry =
                av_dict_get(chapter->metadata, "title", nullptr, AV_DICT_IGNORE_SUFFIX))
            info.title = entry->value;
        list.append(info);
    }
    return list;
}

void Demuxer::destroy()
{
    // The reader outlives the thread: FFmpeg's input still points at it until it is closed.
    if (m_formatContext) {
        if (m_ioContext)
            m_formatContext->pb = nullptr;
        avformat_close_input(&m_formatContext);
    }
    m_formatContext = nullptr;
    ReaderIOContext::destroy(&m_ioContext);
    delete m_reader;
    m_reader = nullptr;
    m_streamList.clear();
}
