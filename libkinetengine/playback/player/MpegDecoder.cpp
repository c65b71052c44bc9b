#include "libkinetengine/playback/player/MpegDecoder.h"

#include "libcommon/media/VideoQueue.h"
#include "libcommon/presets/SecretMask.h"
#include "libkinetengine/playback/decode/Decoder.h"
#include "libkinetengine/playback/decode/FrameHandover.h"
#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/sources/SourceCallbacks.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/samplefmt.h>
}

namespace {

constexpr int kAccurateEmptyPolls = 61;
constexpr int kAudioPasses = 11;
// Packets whose sound lies before a seek's or a loop's start are decoded and left out (the
// reading starts a quarter of a second before it): they do not use up the passes of a call,
// whose block would be cut short by silence, up to this many.
constexpr int kSkippedChunks = 64;
constexpr int kSeekWaitPolls = 3000;
// Times computed from different time bases may differ in their last bits.
constexpr double kTimeSlack = 1e-4;
// How far (in the clip's frames) the picture shown may stand ahead of the sound the mix has
// taken and the next picture still come: the mix takes the sound on a thread of its own, which
// a busy machine wakes a little late now and then, and a picture held for that would stand for
// a frame and the clip then pass over the next one to keep its time.
constexpr double kSoundLeadFrames = 0.5;
constexpr int kFrameBytes = 4; // stereo, 16 bit
// A picture this far (s) from the frames' time before a step is one of a jump in the file's
// times: farther than the pictures of a busy engine's step fall behind it by at most.
constexpr double kFramesTimeJump = 2.0;
// Pieces in which sound is left out: an engine block, so each takes the passes of one.
constexpr int kLeftOutPiece = 4096;
// The longest a play's frames' time waits for its first sound (s): a sound later than that
// after the first picture is not the start's, and the sound is brought up to the frames instead.
constexpr double kMostStartWait = 0.25;
// A picture is due on the frames' time from half a frame before its own time on; a little less
// than half, so that a file whose frames are twice the engine's period, whose next picture
// stands exactly half a frame ahead at every other step, takes it at those steps whatever the
// last bits of the two times.
constexpr double kHalfFrameDue = 0.5 - 1e-3;

void addTo(std::atomic<double>& value, double delta)
{
    double old = value.load();
    while (!value.compare_exchange_weak(old, old + delta)) {
    }
}

} // namespace

MpegDecoder::MpegDecoder(Media* owner)
    : m_owner(owner)
{
    m_decodeTimer.start();
}

MpegDecoder::~MpegDecoder()
{
    // Before the audio lock: a listener's call under way may pause or stop the player.
    m_playStatus.clear();
    QMutexLocker lock(&m_audioMutex);
    if (m_demuxer)
        m_demuxer->stop();
    m_stopping = true;
    m_state = EnumType::Stopped;
    // The demuxer's thread calls back into this player: end it (or cut it off, when its input
    // does not let it go) before anything else goes. Its seek notice takes the audio lock, so
    // the lock is let go meanwhile; audio calls find no demuxer from now on.
    Demuxer* demuxer = m_demuxer;
    m_demuxer = nullptr;
    lock.unlock();
    Demuxer::release(demuxer);
    lock.relock();
    delete m_videoDecoder;
    delete m_audioDecoder;
    delete m_subtitleDecoder;
    m_video.picture.release();
}

bool MpegDecoder::isLive() const
{
    return m_demuxer && m_demuxer->isLiveStream();
}

bool MpegDecoder::open(const QString& path, EnumType::DecoderUsage usage, bool withVideo,
                       bool withAudio, const QString& rtspTransport, bool sliceThreads,
                       bool subtitles)
{
    if (m_demuxer)
        return false;
    m_path = path;
    const QString shown = SecretMask::url(path);
    m_demuxer = new Demuxer();
    m_demuxer->initializeDemuxerCallback(this);
    m_demuxer->setInterruptFlag(m_interrupt);
    m_demuxer->setNetworkTimeout(m_networkTimeoutMs);
    if (!m_demuxer->open(path, withVideo, withAudio, rtspTransport))
        return false;

    if (subtitles) {
        auto* decoder = new Decoder(nullptr, EnumType::DecoderSoftware);
        if (decoder->tryOpenSubtitle(path))
            m_subtitleDecoder = decoder;
        else
            delete decoder;
    }

    const QList<StreamInfo> streams = m_demuxer->getStreamInfoList();
    for (int index = 0; index < streams.size(); ++index) {
        const StreamInfo& info = streams.at(index);
        AVStream* stream = info.stream;
        if (!stream || !stream->codecpar)
            continue;
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && !m_videoDecoder && withVideo) {
            const EnumType::DecoderUsage used = m_demuxer->isLiveStream() ? EnumType::DecoderSoftware : usage;
            auto* decoder = new Decoder(m_owner, used);
            if (!decoder->open(stream, sliceThreads)) {
                qWarning().noquote() << "VideoCodec Open Error :" << shown;
                delete decoder;
                continue;
            }
            m_videoDecoder = decoder;
            AVCodecContext* codec = decoder->getCodecCtx();
            m_video.width = codec->width;
            m_video.height = codec->height;
            m_video.pixelFormat = codec->pix_fmt;
            m_video.displayWidth = m_video.width;
            m_video.displayHeight = m_video.height;
            const AVRational sar = codec->sample_aspect_ratio;
            if (sar.num != 0 && sar.den != 0)
                m_video.displayWidth = sar.num * m_video.width / sar.den;
            m_markIn = 0.0;
            m_markOut = m_demuxer->getDuration();
            if (stream->start_time != AV_NOPTS_VALUE)
                m_videoStart = std::max(0.0, stream->start_time * av_q2d(stream->time_base) - m_demuxer->startTime());
            continue;
        }
        if (type == AVMEDIA_TYPE_AUDIO && !m_audioDecoder && withAudio) {
            auto* decoder = new Decoder(nullptr, EnumType::DecoderSoftware);
            if (!decoder->open(stream, true)) {
                qWarning().noquote() << "AudioCodec Open Error :" << shown;
                delete decoder;
                continue;
            }
            AVCodecContext* codec = decoder->getCodecCtx();
            m_audio.channels = codec->ch_layout.nb_channels;
            m_audio.sampleRate = codec->sample_rate;
            m_audio.sampleFormat = codec->sample_fmt;
            m_audio.volume = 128;
            if (m_audio.channels == 0 || m_audio.sampleRate == 0) {
                qWarning().noquote() << "AudioCodec Channels Error :" << shown;
                delete decoder;
                continue;
            }
            m_audioDecoder = decoder;
            if (!m_videoDecoder && m_markOut.load() <= 0.0)
                m_markOut = m_demuxer->getDuration();
            continue;
        }
        if (type == AVMEDIA_TYPE_SUBTITLE && !m_subtitleDecoder && subtitles) {
            auto* decoder = new Decoder(nullptr, EnumType::DecoderSoftware);
            if (!decoder->open(stream, true)) {
                delete decoder;
                return false;
            }
            m_subtitleDecoder = decoder;
        }
    }
    // An audio-only input ends at its duration as well.
    if (!m_videoDecoder)
        m_markOut = m_demuxer->getDuration();
    const double fps = getFps();
    m_soundLead = fps > 0.0 ? kSoundLeadFrames / fps : kTimeSlack;
    // A clip's sound is heard from its first picture on: what a file holds before it is left
    // out (a sound that begins after it comes after silence, from wherever the play begins).
    if (m_videoDecoder && m_audioDecoder && m_videoStart > kTimeSlack)
        m_audioSeekTarget = playFrom();
    loopWindowChanged();
    m_demuxer->setLoop(m_repeat);
    m_opened = true;
    return true;
}

void MpegDecoder::markIn(double seconds)
{
    m_markIn = seconds;
    loopWindowChanged();
}

void MpegDecoder::markOut(double seconds)
{
    m_markOut = seconds;
    loopWindowChanged();
}

void MpegDecoder::loopWindowChanged()
{
    if (m_demuxer)
        m_demuxer->setLoopWindow(playFrom(), m_markOut);
}

void MpegDecoder::setRepeat(bool on)
{
    m_repeat = on;
    if (m_demuxer)
        m_demuxer->setLoop(on);
}

void MpegDecoder::startDemuxer()
{
    if (m_demuxer && !m_demuxer->isRunning())
        m_demuxer->start(QThread::InheritPriority);
}

void MpegDecoder::play()
{
    if (!m_opened)
        return;
    if (m_state == EnumType::Finished)
        seekToMarkIn();
    startDemuxer();
    m_state = EnumType::Playing;
}

// Before the demuxer's thread runs the seek is made at once on this thread, so the thread
// reads from the mark-in point from its first packet on.
void MpegDecoder::seekToMarkIn()
{
    if (m_demuxer->isRunning()) {
        // The demuxer may report the end it has just read once more before it takes the seek
        // (it had looked for a pending seek just before): the seek it performs then puts the
        // play back.
        m_playAfterSeek = true;
        seek(playFrom());
        return;
    }
    m_videoExhausted = false;
    m_audioSeekTarget = playFrom();
    m_videoSeekTarget = playFrom();
    // A file just opened reads from its first packet: no seek to its start is needed.
    if (m_markIn > 0.0 || m_performedSeeks > 0)
        m_demuxer->seek(playFrom(), true);
    seekingCallback();
}

void MpegDecoder::pause()
{
    if (!m_opened)
        return;
    startDemuxer();
    m_playAfterSeek = false;
    if (m_state != EnumType::Finished)
        m_state = EnumType::Paused;
}

void MpegDecoder::resume()
{
    if (!m_opened)
        return;
    if (m_state == EnumType::Finished) {
        seekToMarkIn();
        startDemuxer();
        m_state = EnumType::Playing;
    } else if (m_state == EnumType::Paused) {
        m_demuxer->resume();
        m_state = EnumType::Playing;
    }
}

void MpegDecoder::stop()
{
    if (m_demuxer)
        m_demuxer->stop();
    m_stopping = true;
    m_playAfterSeek = false;
    m_state = EnumType::Stopped;
}

void MpegDecoder::seek(double seconds)
{
    if (!m_demuxer)
        return;
    m_videoExhausted = false;
    m_audioSeekTarget = seconds;
    m_videoSeekTarget = seconds;
    m_demuxer->seek(seconds);
    if (m_state == EnumType::Finished && m_demuxer->getCurrentPosition() < m_demuxer->getDuration())
        m_state = EnumType::Paused;
}

void MpegDecoder::navigate(double delta)
{
    if (!m_demuxer)
        return;
    if (m_state == EnumType::Finished)
        m_state = EnumType::Paused;
    const double target = std::clamp(m_demuxer->getCurrentPosition() + delta, 0.0,
                                     std::max(0.0, m_demuxer->getDuration()));
    seek(target);
}

void MpegDecoder::playSpeed(double speed)
{
    m_playSpeed = std::clamp(speed, 0.5, 5.0);
}

double MpegDecoder::getDuration() const
{
    return m_demuxer ? m_demuxer->getDuration() : 0.0;
}

double MpegDecoder::getCurrentPosition() const
{
    return m_demuxer ? m_demuxer->getCurrentPosition() : 0.0;
}

double MpegDecoder::getFps() const
{
    if (!m_videoDecoder || !m_videoDecoder->getStream())
        return 0.0;
    const AVRational rate = m_videoDecoder->getStream()->r_frame_rate;
    return rate.den > 0 ? av_q2d(rate) : 0.0;
}

void MpegDecoder::sleepMs(int ms)
{
    if (m_sleeper)
        m_sleeper(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

void MpegDecoder::cancel()
{
    QMutexLocker lock(&m_wakeMutex);
    m_cancelFlag = 1;
    m_wake.wakeAll();
}

bool MpegDecoder::pauseForDemuxer(bool forSeek)
{
    if (m_sleeper) {
        m_sleeper(10);
    } else {
        QMutexLocker lock(&m_wakeMutex);
        if (!m_cancelFlag.load() && (!forSeek || m_seekWait.load()))
            m_wake.wait(&m_wakeMutex, 10);
    }
    return !m_cancelFlag.exchange(0);
}

bool MpegDecoder::decodeVideo(double outputFps, VideoQueue* queue, int& ms, int frames, qint64 frameMicros)
{
    if (!m_videoDecoder || !m_demuxer || outputFps <= 0.0) {
        ++m_syncInfo.repeats;
        m_syncInfo.decodeMs = 0;
        return false;
    }
    const double fps = getFps();
    // The pictures due: up to the frames' time, once it is set from a picture shown; before,
    // one for each frame. A live input's pictures come at the sender's pace: one for each frame.
    const bool timeable = fps > 0.0 && !isLive();
    const bool timed = timeable && m_framesTimeSet.load();
    // On the frames' time a step takes every frame that passed, however long the decoding was
    // held up: the sound left the whole stall out, and the pictures catch up with all of it in
    // this step. Until the frames' time is set, a second of frames at most.
    const int passed = timed ? std::max(1, frames) : std::clamp(frames, 1, std::max(1, int(std::ceil(outputFps))));
    double step = passed / outputFps;
    if (!m_demuxer->isPauseSeeking())
        step *= m_playSpeed;
    // The frames' time keeps the frames' moments at the normal speed alone (and is not set from
    // the sound's start at another).
    if (m_playSpeed != 1.0) {
        frameMicros = 0;
        m_soundStarted = false;
    }
    addTo(m_video.videoTimer, step);
    m_enginePeriod = 1.0 / outputFps;
    if (timed) {
        // The file's times jumped (or its pictures cannot keep up at all): the picture shown
        // stands for the frames' time from here on. Judged where the frames stood before this
        // step, less the pictures owed to them (held back for the sound until it has left a
        // stall out), so a long stall's frames are not taken for a jump.
        const double owed = m_catchUpOwed / fps;
        const bool jumped = std::fabs(m_framesTime - m_video.videoClock - owed) > kFramesTimeJump;
        addTo(m_framesTime, step);
        if (jumped)
            m_framesTime = m_video.videoClock + step;
        startWithTheSound(frameMicros, 1.0 / outputFps);
        m_framesOrigin = frameMicros > 0 ? m_framesTime - frameMicros / 1e6 : std::nan("");
    }
    const double due = timed ? (m_framesTime - m_video.videoClock) * fps : m_video.videoTimer * fps - m_video.framesShown;
    // On the frames' time a step hands out the latest picture whose time is at most half a
    // frame ahead of it, and none where the next one's is further ahead: each picture stands for
    // the frames its time falls in, wherever the frames' time stands between two of the file's
    // frames (it is set from the sound's first block). One picture a step whatever the time
    // would let a play that began with the next picture a little ahead run a whole picture
    // early against its sound until a stall's catch-up put it back in its place.
    if (due < (timed ? kHalfFrameDue : -1.1)) {
        ++m_syncInfo.repeats;
        m_syncInfo.decodeMs = 0;
        return false;
    }
    if (!timed)
        m_catchUpOwed = 0;
    int count = 1;
    if (due > 1.1) {
        // Pictures that fell behind the frames' time are caught up with one more than this
        // step's at a time: a decoding slower than the clip never takes longer at each step.
        // Those an earlier step was to catch up and did not, its picture held back for the
        // sound (a stall of the engine held the sound up with the frames), come as well: once
        // the sound has left the stall out, the pictures keep the frames' time with it at once,
        // not one more a step behind it.
        const int most = static_cast<int>(std::ceil(step * fps)) + 1 + m_catchUpOwed;
        count = std::min(static_cast<int>(std::floor(due + 0.5)), most);
        m_syncInfo.drops += count - 1;
    }
    m_decodeTimer.restart();
    bool delivered = false;
    int taken = 0;
    while (taken < count) {
        if (decodeVideo(queue))
            delivered = true;
        ++taken;
        addTo(m_video.framesShown, 1.0);
        m_syncInfo.frames += 1.0;
        if (m_heldBySound)
            break;
    }
    m_catchUpOwed = m_heldBySound ? count - taken : 0;
    // From the picture the frames stand on, each step moves the frames' time on to the frame
    // after it: a picture held back for the sound past its frame does not hold the time up
    // (the next step asks for it and the one after it, and shows the later), one ahead of it
    // (pictures the codec left out) waits for it.
    if (!timed && timeable && m_pictureSinceSeek) {
        // Within a frame of the picture shown, as the frames counted so far stand to it (the
        // count is of no use after pictures decoded by frame).
        const double counted = std::clamp(m_video.videoTimer * fps - m_video.framesShown, -1.0, 1.0);
        m_framesTime = m_video.videoClock + counted / fps;
        startWithTheSound(frameMicros, 1.0 / outputFps);
        m_framesOrigin = frameMicros > 0 ? m_framesTime - frameMicros / 1e6 : std::nan("");
        m_framesTimeSet = true;
    }
    m_syncInfo.decodeMs = static_cast<int>(m_decodeTimer.elapsed());
    if (delivered)
        ms = m_syncInfo.decodeMs;
    synchronizeVideo();
    return delivered;
}

void MpegDecoder::startWithTheSound(qint64 frameMicros, double period)
{
    // The play's sound began at a block after the frames' time was set from the first picture
    // (the mix takes a new clip's sound at its next call, a busy machine later): the frames'
    // time goes back to where the sound stands as the picture this step hands out goes on
    // program (at the engine's next frame, a period after this one's moment), so the first
    // picture and the first sound stand where every later picture and its sound will. Never
    // forward: a file whose sound begins after its first picture keeps its pictures from the
    // start.
    if (frameMicros <= 0 || !m_soundStarted.exchange(false))
        return;
    const double withSound = m_soundStartOrigin.load() + frameMicros / 1e6 + period;
    const double wait = m_framesTime - withSound;
    if (wait > 0.0 && wait <= kMostStartWait)
        m_framesTime = withSound;
}

bool MpegDecoder::framesTime(double& seconds) const
{
    if (!m_framesTimeSet.load())
        return false;
    seconds = m_framesTime.load();
    return true;
}

bool MpegDecoder::decodeVideo(VideoQueue* queue, double, bool)
{
    bool reached = false;
    return decodeNext(queue, false, reached, true);
}

bool MpegDecoder::heldPictureDue() const
{
    return m_heldBySound.load() && m_video.videoClock <= m_audio.soundTime + m_soundLead;
}

bool MpegDecoder::decodeHeldPicture(VideoQueue* queue)
{
    if (!m_heldBySound || !m_videoDecoder || !m_demuxer)
        return false;
    const double fps = getFps();
    bool delivered = false;
    // The held picture, then those the step owed while the sound lets them come, up to the
    // frames' time: each one decoded into queue over the one before.
    for (int owed = m_catchUpOwed;; --owed) {
        bool reached = false;
        if (!decodeNext(queue, false, reached, true))
            break;
        delivered = true;
        if (owed <= 0 || fps <= 0.0 || !m_framesTimeSet || m_video.videoClock + 0.5 / fps >= m_framesTime)
            break;
        --m_catchUpOwed;
        ++m_syncInfo.drops;
    }
    return delivered;
}

bool MpegDecoder::decodeNextPicture(VideoQueue* queue)
{
    m_framesTimeSet = false;
    bool reached = false;
    return decodeNext(queue, false, reached, false);
}

// At the end of the input the codec may still hold pictures (frame threads, reordering):
// they are taken out with empty packets, and play ends once none is left.
bool MpegDecoder::drainVideo(VideoQueue* queue, bool accurate, bool& reached)
{
    while (!m_videoDrained && !m_stopping) {
        double pts = 0.0;
        bool flush = false;
        bool interlaced = false;
        if (m_videoDecoder->decode(QByteArray(), pts, 0.0, nullptr, nullptr, &flush, &interlaced, false) != 1)
            break;
        m_video.interlaced = interlaced;
        m_videoPacket.pts = pts;
        const PictureUse use = placePicture(pts, accurate);
        if (use == PictureUse::PassEnd)
            return passEnded(accurate);
        reached = use == PictureUse::Shown && pts >= m_videoSeekTarget - kTimeSlack;
        if (accurate)
            return true;
        if (!reached)
            continue;
        if (!m_audioDecoder && pts > m_demuxer->getCurrentPosition())
            m_demuxer->updatePosition(pts);
        m_videoSeekTarget = -1.0;
        return deliver(queue);
    }
    // Play ends with the last picture once the sound is out too; while sound is still queued
    // or held the demuxer's end notification ends it.
    if (!m_videoDrained.exchange(true) && (!m_audioDecoder || (m_inputEnded && m_audioDrained)))
        finishPlay();
    return false;
}

// One pass of the next-frame decode. accurate: the frame-accurate form, which does not
// wait for audio and leaves the delivery to its caller (reached tells whether the frame
// counts).
bool MpegDecoder::decodeNext(VideoQueue* queue, bool accurate, bool& reached, bool byTheSound)
{
    reached = false;
    m_heldBySound = false;
    if (m_stopping)
        return !accurate;
    if (!m_videoDecoder || !m_demuxer)
        return false;
    videoPassesAfterSeek();
    for (;;) {
        if (m_stopping)
            return !accurate;
        const bool ended = inputAtEnd();
        if (m_demuxer->getVideoPacketSize() == 0) {
            if (!ended)
                return false;
            // The codec's last pictures keep step with the sound still queued.
            if (waitsForSound(byTheSound, accurate))
                return false;
            return drainVideo(queue, accurate, reached);
        }
        if (m_demuxer->isPauseSeeking() && !m_afterSeek)
            return false;
        if (waitsForSound(byTheSound, accurate))
            return false;
        m_videoPacket = m_demuxer->getVideoPacket();
        if (m_videoPacket.isEmpty())
            continue;
        m_demuxer->wakeAllFullBuffer();
        if (m_stopping)
            return !accurate;
        videoPassFed(m_videoPacket);
        double pts = m_videoPacket.pts;
        const double packetPts = pts;
        bool flush = m_video.flushVideo.exchange(false);
        bool interlaced = false;
        const bool fast = m_videoSeekTarget > packetPts;
        const int got = m_videoDecoder->decode(m_videoPacket.data, pts, m_videoPacket.duration,
                                               nullptr, nullptr, &flush, &interlaced, fast);
        if (got == 1) {
            m_video.interlaced = interlaced;
            const PictureUse use = placePicture(pts, accurate);
            if (use == PictureUse::PassEnd)
                return passEnded(accurate);
            reached = use == PictureUse::Shown && pts >= m_videoSeekTarget - kTimeSlack;
            if (accurate) {
                m_videoPacket.pts = pts;
                return true;
            }
            if (reached) {
                m_videoPacket.pts = pts;
                if (!m_audioDecoder && (packetPts > 0.0 || pts > m_demuxer->getCurrentPosition()))
                    m_demuxer->updatePosition(pts);
                m_videoSeekTarget = -1.0;
                return deliver(queue);
            }
        }
        if (accurate)
            return false;
    }
}

bool MpegDecoder::waitsForSound(bool byTheSound, bool accurate)
{
    if (!byTheSound || accurate || !m_audioDecoder || m_demuxer->getAudioPacketSize() == 0)
        return false;
    // Raised before the times are compared: an audio call that moves the sound past the
    // picture right after the comparison finds the hold and wakes the decoding for the picture.
    m_heldBySound = true;
    if (m_video.videoClock > m_audio.soundTime + m_soundLead) {
        if (m_onHeldForSound)
            m_onHeldForSound();
        return true;
    }
    m_heldBySound = false;
    return false;
}

// Hands the decoder's last picture (time in m_videoPacket.pts) to queue and ends play at
// the mark-out point.
bool MpegDecoder::deliver(VideoQueue* queue)
{
    const double pts = m_videoPacket.pts;
    if (!isLive() && pts >= m_markOut && m_markOut > 0.0)
        finishPlay();
    const AVFrame* frame = m_videoDecoder->getFrame();
    if (frame && frame->width > 0 && frame->height > 0
        && (frame->width != m_video.width || frame->height != m_video.height)) {
        m_video.width = frame->width;
        m_video.height = frame->height;
    }
    if (queue)
        FrameHandover::toVideoQueue(*m_videoDecoder, m_video.picture, m_video.width, m_video.height, *queue,
                                    m_rowPadding);
    m_video.videoClock = pts + m_pictureOffset;
    m_pictureSinceSeek = true;
    pauseSeekCleanUp();
    return true;
}

void MpegDecoder::pauseSeekCleanUp()
{
    if (m_state == EnumType::Paused && m_demuxer->isPauseSeeking()) {
        m_afterSeek = false;
        m_demuxer->pauseSeeking(false);
    }
}

bool MpegDecoder::decodeVideo(int frame, double fps, VideoQueue* queue, int& ms, bool keepAudio)
{
    QMutexLocker lock(&m_decoderMutex);
    if (!m_videoDecoder)
        return false;
    m_framesTimeSet = false;
    m_decodingFrame = frame;
    m_decoding = true;
    m_cancelFlag = 0; // a cancel meant for an earlier request
    QElapsedTimer timer;
    timer.start();
    const bool delivered = decodeAccurate(frame, fps, queue, keepAudio);
    // Counted as a frame that stood on it, its period with it: a paced play that goes on from a
    // picture sought by frame (a rewind to the clip's first picture) sets the frames' time from
    // the picture its first step hands over, as a play from the clip's first picture does,
    // not a frame before it.
    addTo(m_video.framesShown, 1.0);
    if (const double own = getFps(); own > 0.0)
        addTo(m_video.videoTimer, 1.0 / own);
    m_syncInfo.frames += 1.0;
    m_syncInfo.decodeMs = static_cast<int>(timer.elapsed());
    if (delivered)
        ms = m_syncInfo.decodeMs;
    m_decoding = false;
    m_decodingFrame = -1;
    return delivered;
}

bool MpegDecoder::decodeVideo(int frame, double fps, VideoQueue* queue, bool keepAudio)
{
    if (!m_videoDecoder)
        return false;
    return decodeAccurate(frame, fps, queue, keepAudio);
}

bool MpegDecoder::decodeAccurate(int frame, double fps, VideoQueue* queue, bool keepAudio)
{
    if (!m_demuxer || fps <= 0.0)
        return false;
    m_pendingFrame = -1;
    if (frame != m_lastFrame) {
        const double target = frame / fps;
        m_pendingFrame = frame;
        m_lastFrame = -1;
        m_seekWait = true;
        m_audioSeekTarget = target;
        m_videoSeekTarget = target;
        m_videoExhausted = false;
        startDemuxer();
        m_demuxer->seek(target);
        if (m_demuxer->getCurrentPosition() < m_demuxer->getDuration() && m_state == EnumType::Finished)
            m_state = EnumType::Paused;
    }
    int emptyPolls = 0;
    int seekPolls = 0;
    for (;;) {
        if (m_stopping)
            return false;
        if (m_seekWait) {
            // The demuxer performs the seek on its thread; a dead one cannot hold us for ever.
            if (!pauseForDemuxer(true) || ++seekPolls > kSeekWaitPolls)
                return false;
            continue;
        }
        // An empty list is the end only once the codec has given up its last pictures: with
        // B-frames the frames after the one just shown are still inside the decoder.
        if (m_videoExhausted && m_demuxer->getVideoPacketSize() == 0 && m_videoDrained)
            return false;
        if (!keepAudio && m_video.videoClock - 1.0 / fps > m_audio.audioClock)
            m_audioSeekTarget = m_video.videoClock.load();
        const bool ended = inputAtEnd();
        if (m_demuxer->getVideoPacketSize() == 0 && !ended) {
            // Polls in a row: a long way from a key frame to the target empties the list
            // many times while the demuxer keeps up.
            if (!pauseForDemuxer(false) || ++emptyPolls > kAccurateEmptyPolls)
                return false;
            continue;
        }
        emptyPolls = 0;
        if (m_demuxer->getVideoPacketSize() == 0 && m_videoDrained)
            return false;
        if (m_pendingFrame >= 0) {
            m_lastFrame = frame;
            m_pendingFrame = -1;
        }
        bool reached = false;
        const bool produced = decodeNext(nullptr, true, reached, false);
        if (m_accuratePastPass) {
            // The frame asked for lies beyond the pass: the next request seeks again.
            m_accuratePastPass = false;
            m_lastFrame = -1;
            return false;
        }
        if (produced && reached) {
            const double pts = m_videoPacket.pts;
            if (!m_audioDecoder && pts > m_demuxer->getCurrentPosition())
                m_demuxer->updatePosition(pts);
            m_videoExhausted = m_demuxer->getVideoPacketSize() == 0;
            // A play that had ended stands on this picture now: the next play goes on from it
            // rather than from the mark-in point.
            const bool beforeEnd = m_markOut <= 0.0 || pts < m_markOut;
            deliver(queue);
            if (beforeEnd && m_state == EnumType::Finished)
                m_state = EnumType::Paused;
            ++m_lastFrame;
            m_videoSeekTarget = -1.0;
            m_cancelFlag = 0;
            return true;
        }
        // Given up on the way: the pictures decoded so far are not the target's. The decoder
        // stays on its way to the target (lastFrame and the seek target are kept).
        if (m_cancelFlag.exchange(0))
            return false;
    }
}

// The pictures keep the frames' time and the sound keeps up with them: what is left here is
// the account of how far apart the two were.
void MpegDecoder::synchronizeVideo()
{
    if (!m_audioDecoder || !m_videoDecoder)
        return;
    const double d = m_audio.audioClock - m_video.videoClock;
    m_syncInfo.curDiff = d;
    m_syncInfo.sumDiff += d;
    if (m_syncInfo.frames > 0.0)
        m_syncInfo.avgDiff = m_syncInfo.sumDiff / m_syncInfo.frames;
    m_syncInfo.maxDiff = std::max(m_syncInfo.maxDiff, d);
    m_syncInfo.minDiff = std::min(m_syncInfo.minDiff, d);
}

int MpegDecoder::synchronizeAudio(short*, int bytes, double)
{
    return bytes;
}

// Decodes the next audio packet and converts what came out into audioBuffer. Returns the
// bytes now held, 0 when the chunk is not used, -1 when the call must end (no packet: the
// caller zero-fills), -2 when the audio decoder was given up, -3 when the sound's pass ended
// with the repeat turned off.
int MpegDecoder::decodeAudioChunk(int wantedRate)
{
    if (m_audio.packetConsumed == 0) {
        const bool ended = inputAtEnd();
        if (m_demuxer->getAudioPacketSize() == 0) {
            // At the end of the input the codec gives up the sound it still holds (decoders
            // that hand a packet's sound out with the next one), once, with an empty packet.
            if (m_audioFlushed || !ended)
                return -1;
            m_audioFlushed = true;
            m_audioPacket = PacketData();
        } else {
            m_audioPacket = m_demuxer->getAudioPacket();
            if (m_audioPacket.isEmpty())
                return -1;
            m_audioDrained = false;
            m_demuxer->wakeAllFullBuffer();
            if (!audioPassTaken(m_audioPacket))
                return -3;
        }
    }
    const double ptsBefore = m_audioPacket.pts;
    double pts = m_audioPacket.pts;
    int decodedBytes = 0;
    bool flush = m_audio.flushAudio.exchange(false);
    m_audioDecoder->setNextSoundTrim(m_audioPacket.skipSamples, m_audioPacket.discardSamples);
    const int consumed = m_audioDecoder->decode(m_audioPacket.data, pts, m_audioPacket.duration,
                                                nullptr, &decodedBytes, &flush, nullptr, false);
    m_audio.packetConsumed = consumed;
    // The decoder takes the whole packet at once.
    m_audio.packetConsumed = 0;
    m_audioPacket.data.clear();
    const AVFrame* frame = m_audioDecoder->getFrame();
    if (decodedBytes <= 0 || consumed <= 0 || !frame)
        return 0;
    // A looping clip's sound is cut to the sample at its marks (the passes follow on from each
    // other without a gap or an overlap); otherwise sound from before a seek's target goes a
    // whole packet at a time.
    const bool looping = m_repeat && m_demuxer->loops();
    const double from = m_audioSeekTarget;
    const double length = frame->sample_rate > 0 ? double(frame->nb_samples) / frame->sample_rate : 0.0;
    if (looping ? pts + length <= from + kTimeSlack : pts < from - kTimeSlack)
        return 0;
    if (looping && m_markOut > 0.0 && pts >= m_markOut - kTimeSlack)
        return 0;
    m_audioSeekTarget = -1.0;
    if (ptsBefore > 0.0 || pts > m_demuxer->getCurrentPosition())
        m_demuxer->updatePosition(pts);
    const int bytesPerSample = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format));
    const int channels = frame->ch_layout.nb_channels;
    if (bytesPerSample > 0 && channels > 0 && frame->sample_rate > 0)
        m_audio.audioChunkDuration = double(decodedBytes) / (double(bytesPerSample) * channels * frame->sample_rate);
    m_audio.audioClock = (looping ? std::max(pts, from) : pts) + m_audioPass.offset - m_audio.audioDelay;

    if (!m_converter.isReady() || m_converter.needsSetUp(frame) || !m_audio.resamplerReady) {
        m_audio.resamplerReady = m_converter.setUp(frame, 2, wantedRate);
        if (!m_audio.resamplerReady) {
            delete m_audioDecoder;
            m_audioDecoder = nullptr;
            return -2;
        }
        m_audio.channels = channels;
    }
    const int bytes = m_converter.convert(frame, m_audio.audioBuffer.data(), AudioData::kBufferSize);
    if (looping)
        return silenceBefore(pts, from, trimToLoop(pts, from, std::max(0, bytes), wantedRate), wantedRate);
    return silenceBefore(pts, from, std::max(0, bytes), wantedRate);
}

int MpegDecoder::silenceBefore(double pts, double from, int bytes, int wantedRate)
{
    // from on the codec's times, which keep the file's own (the demuxer's begin at its start).
    const double start = from + m_demuxer->startTime();
    if (from < 0.0 || wantedRate <= 0 || bytes <= 0 || pts <= start + kTimeSlack)
        return bytes;
    const int gap = std::min(int(std::llround((pts - start) * wantedRate)) * kFrameBytes,
                             (AudioData::kBufferSize - bytes) / kFrameBytes * kFrameBytes);
    if (gap <= 0)
        return bytes;
    unsigned char* buffer = m_audio.audioBuffer.data();
    std::memmove(buffer + gap, buffer, size_t(bytes));
    std::memset(buffer, 0, size_t(gap));
    m_audio.audioClock = m_audio.audioClock - double(gap / kFrameBytes) / wantedRate;
    return bytes + gap;
}

bool MpegDecoder::audioPassTaken(const PacketData& packet)
{
    const int seeks = m_performedSeeks.load();
    if (seeks != m_audioSeeksSeen) {
        m_audioSeeksSeen = seeks;
        m_audioPass = Pass();
        m_audioPassEnded = false;
    }
    if (packet.pass == m_audioPass.number)
        return !m_audioPassEnded;
    if (!m_repeat) {
        // Turned off since the reading went round: the sound ends with the pass before.
        m_audioPassEnded = true;
        return false;
    }
    m_audioPass = Pass{packet.pass, packet.passOffset};
    m_audioDecoder->restartClock();
    m_audioSeekTarget = playFrom();
    m_inputEnded = false;
    m_endTold = false;
    // A codec handed the input's end (the loop was asked for after the end had been read)
    // takes packets again once flushed.
    if (m_audioFlushed.exchange(false))
        m_audio.flushAudio = true;
    return true;
}

int MpegDecoder::trimToLoop(double pts, double from, int bytes, int wantedRate)
{
    if (wantedRate <= 0)
        return bytes;
    int end = bytes;
    const double to = m_markOut;
    if (to > 0.0)
        end = std::clamp(int(std::llround((to - pts) * wantedRate)) * kFrameBytes, 0, bytes);
    int skip = 0;
    if (from > pts)
        skip = std::clamp(int(std::llround((from - pts) * wantedRate)) * kFrameBytes, 0, end);
    if (skip > 0)
        std::memmove(m_audio.audioBuffer.data(), m_audio.audioBuffer.data() + skip, size_t(end - skip));
    return end - skip;
}

void MpegDecoder::videoPassesAfterSeek()
{
    const int seeks = m_performedSeeks.load();
    if (seeks == m_videoSeeksSeen)
        return;
    m_videoSeeksSeen = seeks;
    m_videoPasses.assign(1, Pass());
    m_lastPictureTime = -1e300;
    m_pictureOffset = 0.0;
}

void MpegDecoder::videoPassFed(const PacketData& packet)
{
    if (packet.pass == m_videoPasses.back().number)
        return;
    m_videoDecoder->restartClock();
    m_inputEnded = false;
    m_endTold = false;
    if (m_videoDecoder->isDraining() || m_videoDrained) {
        // A codec handed the input's end (the loop was asked for after the end had been read)
        // takes packets again once flushed; the pictures it still held are gone.
        m_video.flushVideo = true;
        m_videoDrained = false;
        m_videoPasses.clear();
        m_lastPictureTime = -1e300;
    }
    m_videoPasses.push_back(Pass{packet.pass, packet.passOffset});
}

MpegDecoder::PictureUse MpegDecoder::placePicture(double pts, bool endsAtPass)
{
    // The codec gives its pictures out in the order they are shown: their times rise through a
    // pass and go back where the next pass's pictures begin.
    if (m_videoPasses.size() > 1 && pts < m_lastPictureTime - kTimeSlack) {
        m_videoPasses.pop_front();
        m_lastPictureTime = pts;
        if (endsAtPass || !m_repeat)
            return PictureUse::PassEnd;
        // The pictures from the key frame before the mark-in on are decoded, not shown.
        m_videoSeekTarget = playFrom();
    }
    m_lastPictureTime = pts;
    m_pictureOffset = m_videoPasses.front().offset;
    const double end = m_markOut;
    if (m_repeat && end > 0.0 && pts >= end - kTimeSlack && m_demuxer->loops())
        return PictureUse::Skipped;
    return PictureUse::Shown;
}

bool MpegDecoder::passEnded(bool accurate)
{
    if (accurate)
        m_accuratePastPass = true;
    else
        finishPlay();
    return false;
}

int MpegDecoder::takeSound(unsigned char* out, int length, int wantedRate, int& stop)
{
    stop = 0;
    int taken = 0;
    int skipped = 0;
    const double bytesPerSecond = double(kFrameBytes) * std::max(1, wantedRate);
    for (int pass = 0; pass < kAudioPasses && taken < length && !m_stopping; ++pass) {
        if (m_audio.audioBufferIndex < m_audio.audioBufferSize) {
            const int take = std::min(length - taken, m_audio.audioBufferSize - m_audio.audioBufferIndex);
            if (out)
                std::memcpy(out + taken, m_audio.audioBuffer.data() + m_audio.audioBufferIndex, size_t(take));
            m_audio.audioBufferIndex += take;
            taken += take;
            continue;
        }
        int bytes = 0;
        // What the converter still held follows on from the buffer's sound.
        double time = m_audio.bufferTime + m_audio.audioBufferSize / bytesPerSecond;
        if (m_converter.isReady() && m_converter.holdsOutput()) {
            // What did not fit into the buffer last time. A resampler always keeps a little
            // for its filter, so this may give nothing: then the next packet is decoded.
            bytes = std::max(0, m_converter.convert(nullptr, m_audio.audioBuffer.data(), AudioData::kBufferSize));
        }
        if (bytes == 0) {
            bytes = decodeAudioChunk(wantedRate);
            if (bytes < 0) {
                stop = bytes;
                return taken;
            }
            time = m_audio.audioClock;
            if (bytes == 0 && skipped < kSkippedChunks) {
                ++skipped;
                --pass;
                continue;
            }
        }
        bytes = synchronizeAudio(reinterpret_cast<short*>(m_audio.audioBuffer.data()), bytes, m_audio.audioClock);
        if (m_audio.volume == 0 || m_audio.muted)
            std::memset(m_audio.audioBuffer.data(), 0, size_t(bytes));
        m_audio.audioBufferSize = bytes;
        m_audio.audioBufferIndex = 0;
        m_audio.bufferTime = time;
    }
    return taken;
}

double MpegDecoder::soundBehind(double blockSeconds, double blockAt)
{
    // Known once the frames play the pictures on and some sound came since the last seek (a
    // clip shown by a clock of its own reads its pictures ahead of it).
    if (!m_framesTimeSet || !m_audio.soundTimed || m_state != EnumType::Playing) {
        m_lagging = false;
        m_lead.reset();
        return 0.0;
    }
    // On the frames' and blocks' time: how far the sound fell behind the frames since it kept
    // time with them (the sound output took a stall as time passed unmixed), to the sample,
    // whatever the frames' and the blocks' steps. The frames' time itself jumps by the frames
    // the stall held only at the engine's next step, a period or two after the sound went on.
    const double ahead = framesAheadAt(blockAt);
    if (!std::isnan(ahead)) {
        m_lagging = false;
        // The play's first sound is judged once the frames' time has been set from it (the
        // decoding's next step).
        if (m_soundStarted) {
            m_lead.reset();
            return 0.0;
        }
        m_lead.expectLead(m_enginePeriod);
        return m_lead.leftOut(ahead, blockSeconds, blockAt);
    }
    m_lead.reset();
    // Without the frames' moments, by the frames' time: each step moves it on to that of the
    // frame that will show its picture, and the mix takes the sound a block at a time: while it
    // keeps up, the sound comes within a block of that time now and then between two steps.
    // Sound that stands behind it longer (from the play's start, or as the output's clock
    // drifts) is brought within a block.
    const double frames = m_framesTime;
    const double behind = frames - m_audio.soundTime;
    if (behind <= blockSeconds + SoundLead::kSlack) {
        m_lagging = false;
        return 0.0;
    }
    if (!m_lagging) {
        m_lagging = true;
        m_behindSince = frames;
        m_leastBehind = behind;
        return 0.0;
    }
    m_leastBehind = std::min(m_leastBehind, behind);
    if (frames - m_behindSince < SoundLead::kHold)
        return 0.0;
    m_lagging = false;
    return std::min(m_leastBehind, SoundLead::kMostLeftOut);
}

double MpegDecoder::framesAheadAt(double at) const
{
    return m_framesOrigin + at - m_audio.soundTime;
}

void MpegDecoder::decodeAudio(unsigned char* out, int length, int channels, int sampleRate, int, qint64 blockMicros)
{
    QMutexLocker lock(&m_audioMutex);
    if (!m_audioDecoder || !m_demuxer || length <= 0 || m_stopping || !out)
        return;
    (void)channels; // the output is always stereo
    const double bytesPerSecond = double(kFrameBytes) * std::max(1, sampleRate);
    // The sound the frames' time has moved past is left out: the clip's sound keeps its time.
    // Sound that ran ahead of it (a sound output whose clock runs fast) plays the end of what it
    // last took again, as far as the buffer holds it.
    int stop = 0;
    const double behind = soundBehind(length / bytesPerSecond, blockMicros > 0 ? blockMicros / 1e6 : std::nan(""));
    if (behind < 0.0)
        m_audio.audioBufferIndex -=
            std::min(int(-behind * bytesPerSecond) / kFrameBytes * kFrameBytes, m_audio.audioBufferIndex);
    for (int left = int(behind * bytesPerSecond) / kFrameBytes * kFrameBytes; left > 0 && stop == 0;) {
        const int dropped = takeSound(nullptr, std::min(left, kLeftOutPiece), sampleRate, stop);
        if (dropped <= 0)
            break;
        left -= dropped;
        addTo(m_soundLeftOut, dropped / bytesPerSecond);
    }
    const int written = stop == -2 ? 0 : takeSound(out, length, sampleRate, stop);
    if (stop == -2)
        return;
    if (m_audio.audioBufferSize > 0) {
        const double taken = m_audio.bufferTime + m_audio.audioBufferIndex / bytesPerSecond;
        if (!m_audio.soundTimed || taken > m_audio.soundTime)
            m_audio.soundTime = taken;
        m_audio.soundTimed = true;
    }
    if (!m_soundStartTaken && m_audio.soundTimed && written > 0 && blockMicros > 0 && m_videoDecoder
        && m_state == EnumType::Playing) {
        // The play's first sound at a known moment, from the start of this block: the frames'
        // time is set from it at the decoding's next step.
        m_soundStartTaken = true;
        m_soundStartOrigin = m_audio.soundTime - written / bytesPerSecond - blockMicros / 1e6;
        m_soundStarted = true;
    }
    if (stop == -3) {
        // The pass ended with the repeat turned off: a clip's pictures end its play at the same
        // point, a sound file's sound does.
        std::memset(out + written, 0, size_t(length - written));
        lock.unlock();
        if (!m_videoDecoder && m_state == EnumType::Playing)
            finishPlay();
        return;
    }
    if (stop == -1) {
        // Nothing to decode: silence rather than the bytes of an earlier call. Once a whole
        // block comes out silent all the sound taken from the list is out: at the end of the
        // input play ends with it, unless pictures are still to come. (Mixers may mix a
        // source's last block again after its play ended: that block is this silent one, never
        // the tail of the sound.)
        std::memset(out + written, 0, size_t(length - written));
        if (written > 0)
            return;
        m_audioDrained = true;
        const bool ended = m_inputEnded && !m_demuxer->seekPending() && (!m_videoDecoder || m_videoDrained);
        lock.unlock();
        if (ended && m_state == EnumType::Playing)
            finishPlay();
        return;
    }
    if (written < length)
        std::memset(out + written, 0, size_t(length - written));
}

void MpegDecoder::seekingCallback()
{
    m_audio.audioClock = 0.0;
    {
        // The buffer indexes belong to the audio call; take its lock only briefly.
        QMutexLocker lock(&m_audioMutex);
        m_audio.audioBufferSize = 0;
        m_audio.audioBufferIndex = 0;
        m_audio.bufferTime = 0.0;
        m_audio.soundTime = 0.0;
        m_audio.soundTimed = false;
        m_soundStartTaken = false;
    }
    m_audio.flushAudio = true;
    m_video.videoClock = 0.0;
    m_video.videoTimer = 0.0;
    m_video.framesShown = 0.0;
    m_video.flushVideo = true;
    m_heldBySound = false;
    m_pictureSinceSeek = false;
    m_framesTimeSet = false;
    m_soundStarted = false;
    m_subtitle.subtitleTime = 0.0;
    m_afterSeek = true;
    m_syncInfo = SyncInfo();
    m_inputEnded = false;
    m_videoDrained = false;
    m_audioDrained = false;
    m_audioFlushed = false;
    m_endTold = false;
    {
        QMutexLocker lock(&m_wakeMutex);
        m_seekWait = false;
        m_wake.wakeAll();
    }
    ++m_performedSeeks;
    if (m_playAfterSeek.exchange(false) && m_state == EnumType::Finished)
        m_state = EnumType::Playing;
}

void MpegDecoder::endOfFileCallback()
{
    if (m_demuxer && QThread::currentThread() == m_demuxer) {
        // The end of the play before: the seek of the play asked for since comes next.
        if (m_demuxer->seekPending())
            return;
        m_inputEnded = true;
        // The decoding thread ends play once the codec's last pictures are out, and the audio
        // call once the sound of the last packet taken is out (the mixer pulls sound only
        // while the player plays); the demuxer repeats its notification until then, and the
        // end is told once.
        if (m_videoDecoder && !m_videoDrained)
            return;
        if (m_audioDecoder && !m_audioDrained)
            return;
    }
    finishPlay();
}

bool MpegDecoder::inputAtEnd() const
{
    return m_inputEnded || m_demuxer->inputReadToEnd();
}

bool MpegDecoder::atLastPictures() const
{
    if (m_state == EnumType::Finished)
        return true;
    const bool ended = inputAtEnd();
    return m_demuxer && ended && m_demuxer->getVideoPacketSize() == 0;
}

bool MpegDecoder::startsWithoutPicture() const
{
    if (!m_opened || !m_demuxer)
        return false;
    if (m_videoDecoder)
        return m_videoDrained;
    // A file shorter than the lists' bound is read whole at once and never fills them; its end
    // (or an empty sound track) is as good a start as its first packet.
    return m_demuxer->getAudioPacketSize() > 0 || m_demuxer->inputReadToEnd() || m_inputEnded
        || m_state == EnumType::Finished;
}

qint64 MpegDecoder::soundPacketsRead() const
{
    return m_demuxer ? m_demuxer->audioPacketsRead() : 0;
}

void MpegDecoder::finishPlay()
{
    m_state = EnumType::Finished;
    m_endsFound.fetch_add(1);
    if (m_endTold.exchange(true))
        return;
    m_playStatus.forEach([](IPlayStatusCallback* callback) { callback->endPlayCallback(); });
}

QSize MpegDecoder::computeFrameSize(int maxWidth, int maxHeight) const
{
    if (!m_videoDecoder || m_video.height <= 0)
        return QSize(-1, -1);
    AVCodecContext* codec = m_videoDecoder->getCodecCtx();
    double aspect = double(codec->width) / codec->height;
    if (codec->sample_aspect_ratio.num != 0) {
        const double withSar = aspect * av_q2d(codec->sample_aspect_ratio);
        if (withSar > 0.0)
            aspect = withSar;
    }
    int height = maxHeight;
    int width = static_cast<int>(std::lround(height * aspect));
    if (width > maxWidth) {
        width = maxWidth;
        height = static_cast<int>(std::lround(maxWidth / aspect));
    }
    return QSize(width & ~1, height & ~1);
}

void MpegDecoder::addPlayStatusCallback(IPlayStatusCallback* callback)
{
    m_playStatus.add(callback);
}

void MpegDecoder::removePlayStatusCallback(IPlayStatusCallback* callback)
{
    m_playStatus.remove(callback);
}

QList<IPlayStatusCallback*> MpegDecoder::playStatusCallbacks() const
{
    return m_playStatus.listeners();
}

bool MpegDecoder::decodeSubtitleExternal(SubtitleRecord& out)
{
    if (!m_subtitleDecoder)
        return false;
    const double timeMs = (m_video.videoClock - m_pictureOffset + m_subtitle.subtitleDelay) * 1000.0;
    m_subtitle.subtitleTime = timeMs;
    return m_subtitleDecoder->decodeSubtitleExternal(static_cast<int>(timeMs), out);
}

bool MpegDecoder::isExternalSubtitle()
{
    return m_subtitleDecoder && m_subtitleDecoder->isExternalSubtitle();
}
