#include "libencoder/core/Encoder.h"

#include "libencoder/codecs/IAudioCodec.h"
#include "libencoder/codecs/IVideoCodec.h"
#include "libencoder/codecs/x264/VideoCodecFailure.h"
#include "libencoder/core/CodecFactory.h"
#include "libencoder/core/PresetValues.h"
#include "libencoder/core/StopGuard.h"
#include "libencoder/mux/FFMpegMuxer.h"
#include "libencoder/resample/AVResampler.h"

#include "libcommon/convert/Interlace.h"
#include "libcommon/media/TimeStamp.h"

#include <QDebug>
#include <QMutexLocker>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int TextureFormat = 27;
}

Encoder::Encoder() = default;

Encoder::~Encoder()
{
    m_status.store(nullptr);
    m_callback.store(nullptr);
    stop();
    m_videoQueue.clear();
    m_audioQueue.clear();
    closeOutput();
    {
        std::unique_ptr<IMuxer> gone;
        {
            QMutexLocker abortLock(&m_abortLock);
            gone = std::move(m_muxer);
        }
    }
    if (m_videoCodec) {
        m_videoCodec->release();
        m_videoCodec = nullptr;
    }
    m_audioCodec.reset();
    m_audioResampler.reset();
    m_videoConverter.reset();
    m_interlacer.reset();
}

void Encoder::closeOutput()
{
    // finishing a stream sends what is left; a peer that takes nothing for the grace time is
    // cut off
    StopGuard guard(
        StopGuard::kGraceMs,
        [this] {
            QMutexLocker abortLock(&m_abortLock);
            auto* muxer = dynamic_cast<FFMpegMuxer*>(m_muxer.get());
            return muxer ? muxer->progress() : 0ull;
        },
        [this] { abortForStop(); });
    QMutexLocker lock(&m_muxerLock);
    if (m_outputClosed)
        return;
    m_outputClosed = true;
    // the muxer stays, finished: it tells what its file holds
    if (auto* muxer = dynamic_cast<FFMpegMuxer*>(m_muxer.get()))
        muxer->finish();
}

bool Encoder::isHWSupport()
{
    return m_videoCodec ? m_videoCodec->isHWSupport() : false;
}

unsigned Encoder::bytesPerVideoFrame(bool profileAudio) const
{
    // bytes of audio per second, divided by the frame rate
    const double fps = m_settings.video.frameRate > 0 ? m_settings.video.frameRate : 25.0;
    long long perSecond;
    if (profileAudio)
        perSecond = (long long)m_settings.audio.sampleRate * m_settings.audio.channels * m_settings.audio.bitsPerSample / 8;
    else
        perSecond = (long long)m_settings.project.audioSampleRate * m_settings.project.audioChannels
                    * m_settings.project.audioBits / 8;
    return unsigned(std::max(1.0, double(perSecond) / fps));
}

bool Encoder::initialize(IEncodingStatus* status, CodecPreset* preset, bool share)
{
    QVector<Encoder*> made;
    if (auto* list = share ? dynamic_cast<IEncoderList*>(status) : nullptr)
        for (IEncoder* other : list->encoders())
            if (auto* e = dynamic_cast<Encoder*>(other))
                made.append(e);
    return prepare(status, preset, share, made) && openOutput();
}

bool Encoder::prepare(IEncodingStatus* status, CodecPreset* preset, bool share, const QVector<Encoder*>& others)
{
    if (!preset)
        return false;
    m_status.store(status);
    m_profile = *preset;
    m_settings = settingsFromPreset(m_profile);
    m_hasOutput = m_settings.hasOutput();
    m_shareCodecs = share;
    m_sync.frameRate = m_settings.video.frameRate;

    if (share && m_settings.video.enabled) {
        for (Encoder* e : others) {
            if (!e || e == this || !e->m_videoCodec)
                continue;
            if (e->m_settings.video == m_settings.video && e->m_settings.sourceBus == m_settings.sourceBus) {
                m_videoCodec = e->m_videoCodec;
                m_videoCodec->retain();
                m_sharedVideoCodec = true;
                break;
            }
        }
    }
    if (m_settings.video.enabled && !m_videoCodec) {
        if (m_settings.video.codec.isEmpty())
            return false;
        m_videoCodec = CodecFactory::createVideoCodec(&m_profile);
        if (!m_videoCodec) {
            noteFault(OutputFaultKind::EncoderFailed);
            qWarning().noquote() << "Encoder: video codec" << m_settings.video.codec << "could not be opened";
            return false;
        }
    }
    if (m_settings.audio.enabled) {
        if (m_settings.audio.codec.isEmpty())
            return false;
        m_audioCodec.reset(CodecFactory::createAudioCodec(&m_profile));
        if (!m_audioCodec) {
            noteFault(OutputFaultKind::EncoderFailed);
            qWarning().noquote() << "Encoder: audio codec" << m_settings.audio.codec << "could not be opened";
            return false;
        }
    }
    if (m_videoCodec) {
        m_videoPacket.buffer.assign(size_t(std::max(1, m_settings.video.width)) * std::max(1, m_settings.video.height) * 4
                                        + 1024,
                                    0);
        if (!m_sharedVideoCodec)
            m_videoCodec->setOutputCapacity(unsigned(m_videoPacket.buffer.size()));
    }
    if (m_audioCodec)
        m_audioPacket.buffer.assign(size_t(std::max(65536, m_settings.project.audioBlockSize)), 0);
    m_audioResampler = std::make_unique<AVResampler>(0, 0, 0);
    m_interlacer = std::make_unique<Interlace>();
    return true;
}

bool Encoder::openOutput()
{
    return !m_hasOutput || initMuxer();
}

void Encoder::setDrivesVideoCodec(bool drives)
{
    if (m_videoCodec)
        m_sharedVideoCodec = !drives;
}

void Encoder::setSiblingsMayJoin(bool may)
{
    m_siblingsMayJoin = may;
}

void Encoder::startAtKeyFrame()
{
    std::lock_guard<std::mutex> lock(m_packetMutex);
    m_skipToKey = true;
    m_joinsRunningCodec = true;
}

bool Encoder::initMuxer()
{
    QMutexLocker lock(&m_muxerLock);
    // Every file gets a fresh name; a transcoding profile keeps its given name for the first
    // file only, so a split never reopens (and truncates) the same file.
    if (!m_settings.transcoding || m_muxerMade) {
        m_profile.local()->outputFile.clear();
        m_settings.local.currentFile.clear();
    }
    m_sync.audioBytesOut = 0;
    m_sync.audioFramesOut = 0;
    m_sync.videoFramesOut = 0;
    m_sync.frameRate = m_settings.video.frameRate;
    applyPendingNulls();
    {
        std::unique_ptr<IMuxer> gone;
        {
            QMutexLocker abortLock(&m_abortLock);
            gone = std::move(m_muxer);
        }
        // the file before a split is finished off this thread, which goes on with the next one
        if (auto* old = dynamic_cast<FFMpegMuxer*>(gone.get()))
            old->setFinishInBackground(true);
    }
    auto muxer = std::make_unique<FFMpegMuxer>();
    muxer->setVideoSkipCount(unsigned(m_muxedPackets));
    if (m_settings.video.enabled && m_videoCodec)
        muxer->setVideoExtradata(m_videoCodec->extraData(), unsigned(m_videoCodec->extraDataSize()));
    if (m_settings.audio.enabled && m_audioCodec)
        muxer->setAudioExtradata(m_audioCodec->extraData(), unsigned(m_audioCodec->extraDataSize()));
    m_muxerMade = true;
    if (m_videoCodec) {
        {
            // a stop that comes while a network target is being opened ends the open
            QMutexLocker abortLock(&m_abortLock);
            if (m_abortRequested)
                muxer->abort();
            m_opening = muxer.get();
        }
        const bool opened = muxer->initialize(&m_profile);
        {
            QMutexLocker abortLock(&m_abortLock);
            m_opening = nullptr;
        }
        if (!opened) {
            noteFault(muxerFault(muxer.get()));
            return false;
        }
        m_settings.local.currentFile = m_profile.local()->outputFile;
    }
    QMutexLocker abortLock(&m_abortLock);
    m_muxer = std::move(muxer);
    return true;
}

QString Encoder::currentFile() const
{
    QMutexLocker lock(&m_muxerLock);
    auto* muxer = dynamic_cast<FFMpegMuxer*>(m_muxer.get());
    return muxer ? muxer->filePath() : QString();
}

long long Encoder::recordedMs() const
{
    QMutexLocker lock(&m_muxerLock);
    auto* muxer = dynamic_cast<FFMpegMuxer*>(m_muxer.get());
    return muxer ? muxer->closedLengthMs() : -1;
}

bool Encoder::recordedPictures() const
{
    QMutexLocker lock(&m_muxerLock);
    auto* muxer = dynamic_cast<FFMpegMuxer*>(m_muxer.get());
    // the files before a time split are whole
    const unsigned long long current = muxer ? (unsigned long long)muxer->picturesWritten() : 0;
    return m_muxedPackets > current || (muxer && muxer->holdsPictures());
}

bool Encoder::checkTimeSplit()
{
    QMutexLocker lock(&m_muxerLock);
    if (!m_muxer || !m_settings.local.enabled || m_settings.local.splitTime == 0 || m_settings.stream.enabled)
        return false;
    if (splitDue(m_muxer->videoFrameCount(), m_settings.video.frameRate, m_settings.local.splitTime))
        return initMuxer();
    return false;
}

bool Encoder::splitDue(long long frames, double fps, int splitTime)
{
    if (splitTime <= 0 || fps <= 0)
        return false;
    const long long seconds = std::llround(double(frames) / fps);
    return (unsigned long long)seconds >= (unsigned long long)splitTime;
}

bool Encoder::start()
{
    {
        QMutexLocker lock(&m_enqueueLock);
        m_stopped = false;
    }
    if (m_settings.audio.enabled && !m_audioThread) {
        m_audioThread = std::make_unique<AudioThread>(this);
        m_audioThread->start();
    }
    // Outputs that share one codec get its packets through queues, each written by a thread of
    // the output's own: a stalled stream then holds back neither the codec nor its siblings.
    m_packetQueued =
        m_shareCodecs && m_videoCodec && (m_sharedVideoCodec || m_siblingsMayJoin || !siblings().isEmpty());
    if (m_packetQueued && !m_writer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_packetMutex);
            m_writerExit = false;
        }
        m_writer = std::thread([this] { writerLoop(); });
    }
    if (m_sharedVideoCodec)
        return true;
    if (!m_settings.video.enabled || m_videoThread)
        return false;
    m_videoThread = std::make_unique<VideoThread>(this);
    m_videoThread->start();
    return true;
}

namespace {
// Deletes a thread while the owner's pointer still refers to it: the thread's body reads that
// pointer until it has ended.
template <typename T>
void endThread(std::unique_ptr<T>& thread)
{
    if (thread) {
        delete thread.get();
        (void)thread.release();
    }
}
} // namespace

bool Encoder::stop()
{
    {
        // from here on the enqueue calls refuse frames: nothing new can reach the queue
        QMutexLocker lock(&m_enqueueLock);
        m_stopped = true;
        m_room.wakeAll(); // a caller waiting for room gives its frame up
    }
    m_callback.store(nullptr);
    {
        // The threads first finish what is queued; one held for the grace time without
        // progress by a stalled server or a hung helper is aborted. A loaded machine only
        // slows the finish down: the frames still come out, and none of them is lost.
        StopGuard guard(StopGuard::kGraceMs, stopProgress(), [this] { abortForStop(); },
                        recordsFile() ? StopGuard::kFileLimitMs : StopGuard::kLimitMs);
        endThread(m_videoThread);
        stopWriter();
        endThread(m_audioThread);
    }
    // The video thread has drained its queue; what is left was never going to be encoded (a
    // sharing encoder has no video thread): the copies go, and the weave's held half of a pair
    // is let go as well.
    QMutexLocker lock(&m_enqueueLock);
    m_videoQueue.clear();
    if (m_interlacer)
        m_interlacer = std::make_unique<Interlace>();
    return true;
}

std::function<unsigned long long()> Encoder::stopProgress()
{
    return [this, working = 0ull]() mutable {
        // A frame inside an in-process codec is being computed. One the helper holds is waited
        // for as the codec waits for it, for the bound of the helper's usual answer time, after
        // which the codec fails by itself: a helper held up (a burst of load) is late, not hung,
        // and what is queued behind it still goes into the file.
        if (m_inCodec.load())
            ++working;
        // A helper that works (its processor time moves, however slowly a busy machine lets
        // it) is slow, not hung: its late answer still comes.
        const unsigned long long helper = m_videoCodec && !m_sharedVideoCodec ? videoCodecWork(m_videoCodec) : 0;
        return progress() + (working << 40) + (helper << 20);
    };
}

void Encoder::abortMuxer()
{
    abortForStop();
}

void Encoder::abortForStop()
{
    m_abortedByStop.store(true);
    if (m_videoCodec && !m_sharedVideoCodec)
        m_videoCodec->abortEncoding();
    abortOpening();
}

void Encoder::abortOpening()
{
    QMutexLocker lock(&m_abortLock);
    m_abortRequested = true;
    if (m_opening)
        m_opening->abort();
    if (m_muxer)
        m_muxer->abort();
}

void Encoder::applyPendingNulls()
{
    // under the muxer lock
    const int n = m_pendingNulls.exchange(0);
    if (m_muxer)
        for (int i = 0; i < n; ++i)
            m_muxer->addNullVideoTimestamp();
}

void Encoder::noteFault(OutputFaultKind kind)
{
    int none = int(OutputFaultKind::None);
    m_fault.compare_exchange_strong(none, int(kind));
}

OutputFaultKind Encoder::muxerFault(const IMuxer* muxer) const
{
    const auto* ff = dynamic_cast<const FFMpegMuxer*>(muxer);
    const OutputFaultKind kind = ff ? ff->fault() : OutputFaultKind::None;
    if (kind != OutputFaultKind::None)
        return kind;
    return m_settings.stream.enabled ? OutputFaultKind::ConnectionLost : OutputFaultKind::WriteFailed;
}

void Encoder::reportFailure(bool waitForWriter)
{
    if (m_codecFailed.load()) {
        noteFault(OutputFaultKind::EncoderFailed);
    } else {
        QMutexLocker lock(&m_abortLock);
        noteFault(m_muxer ? muxerFault(m_muxer.get()) : OutputFaultKind::EncoderFailed);
    }
    if (recordsFile() && !m_ended.load())
        closeFailedFile(waitForWriter);
    m_ended.store(true);
    if (m_audioThread)
        m_audioThread->wakeThread(); // the sound queued for the file goes
    // What a stop cut off (a peer or helper that took nothing for its grace) is the stop's
    // doing, not a failure: the stop tells what the file holds.
    if (m_abortedByStop.load()) {
        qInfo().noquote() << "Encoder: the stop cut" << m_profile.presetName << "off";
        return;
    }
    if (IEncodingStatus* s = m_status.load())
        s->ecodingStatus(this, -1);
}

void Encoder::sharedCodecFailed()
{
    m_codecFailed.store(true);
    if (!m_failureReported.exchange(true))
        reportFailure(true);
}

void Encoder::closeFailedFile(bool drain)
{
    if (drain && m_packetQueued) {
        // the packets encoded before the codec broke are this file's too
        std::unique_lock<std::mutex> lock(m_packetMutex);
        m_packetRoom.wait_for(lock, std::chrono::milliseconds(kStallMs), [this] {
            return (m_packets.empty() && !m_writing) || m_writerExit || m_writeFailed.load();
        });
    }
    QMutexLocker lock(&m_muxerLock);
    auto* muxer = dynamic_cast<FFMpegMuxer*>(m_muxer.get());
    if (!muxer)
        return;
    // The file plays as it is once closed; a fragmented one gets its single index on the
    // library's worker, which does not hold this thread.
    muxer->setFinishInBackground(true);
    muxer->finish();
    const long long ms = muxer->closedLengthMs();
    if (ms >= 0)
        qWarning().noquote() << "Encoder: the recording" << m_profile.presetName << "stopped; its file"
                             << muxer->filePath() << "is closed and holds" << ms << "ms of pictures";
    else if (muxer->holdsPictures())
        qWarning().noquote() << "Encoder: the recording" << m_profile.presetName << "stopped; its file"
                             << muxer->filePath() << "is closed";
    else
        qWarning().noquote() << "Encoder: the recording" << m_profile.presetName
                             << "stopped before any picture was kept";
}

void Encoder::queuePacket(const unsigned char* data, unsigned size, unsigned key, long long pts, long long dts)
{
    std::unique_lock<std::mutex> lock(m_packetMutex);
    // joined late: its pictures are timed from the first packet it is given
    if (m_joinsRunningCodec && m_firstPts.load() < 0 && (pts >= 0 || dts >= 0))
        m_firstPts.store(pts >= 0 && dts >= 0 ? std::min(pts, dts) : std::max(pts, dts));
    const double fps = m_settings.video.frameRate > 0 ? m_settings.video.frameRate : 25.0;
    // a file's writer holds up only for a slow disk: its packets wait as long as its frames would
    const size_t limit = size_t(std::max(10.0, fps * (recordsFile() ? kRecordingQueueSeconds : 2.0)));
    if (m_backPressure && recordsFile()) {
        // A file keeps every packet: the codec's thread waits for this output's writer, which
        // only a failing disk holds up for long.
        m_packetRoom.wait_for(lock, std::chrono::milliseconds(kStallMs), [&] {
            return m_packets.size() < limit || m_writerExit || m_writeFailed.load();
        });
    }
    int dropped = 0;
    if (m_packets.size() >= limit) {
        // the writer is stalled: let the backlog go, resume at the next key frame
        dropped = int(m_packets.size());
        m_packets.clear();
        m_skipToKey = true;
    }
    if (m_skipToKey && key != 1) {
        dropped += 1;
    } else {
        m_skipToKey = false;
        QueuedPacket p;
        if (data && size > 0)
            p.data.assign(data, data + size);
        p.key = key;
        p.pts = pts;
        p.dts = dts;
        m_packets.push_back(std::move(p));
    }
    if (dropped > 0) {
        QMutexLocker stats(&m_statsLock);
        m_sync.outputDrops += dropped;
        m_sync.videoFramesOut += unsigned(dropped);
        if (pts == -1 && dts == -1)
            m_pendingNulls.fetch_add(dropped); // frame-counted time stamps keep their place
        // the time of the packets let go passes in the file or stream all the same
        m_packetDropsUnlogged += dropped;
        if (!m_packetDropLog.isValid() || m_packetDropLog.elapsed() >= 1000) {
            qWarning().noquote() << "Encoder: the writer of" << m_profile.presetName << "fell" << limit
                                 << "packets behind;" << m_packetDropsUnlogged
                                 << "picture(s) let go up to the next key frame, their time kept";
            m_packetDropsUnlogged = 0;
            m_packetDropLog.start();
        }
    }
    m_packetCondition.notify_one();
}

void Encoder::writerLoop()
{
    std::unique_lock<std::mutex> lock(m_packetMutex);
    while (true) {
        m_packetCondition.wait(lock, [this] { return m_writerExit || !m_packets.empty(); });
        if (m_packets.empty())
            break; // exit asked and everything written
        QueuedPacket p = std::move(m_packets.front());
        m_packets.pop_front();
        m_writing = true;
        m_packetRoom.notify_all();
        lock.unlock();
        if (p.data.empty()) {
            writeVideoCodecDrop();
        } else if (!m_writeFailed.load()) {
            if (p.key == 1)
                checkTimeSplit();
            if (writeVideoMuxer(p.data.data(), unsigned(p.data.size()), p.key, p.pts, p.dts,
                                unsigned(m_videoPacket.written))) {
                if (m_sharedVideoCodec)
                    m_videoPacket.written += 1;
            } else {
                // this output is gone; its siblings go on
                m_writeFailed.store(true);
                reportFailure();
            }
        }
        m_progress.fetch_add(1);
        if (m_audioThread)
            m_audioThread->wakeThread(); // the sound of the written picture may go now
        lock.lock();
        m_writing = false;
        m_packetRoom.notify_all();
    }
}

void Encoder::stopWriter()
{
    if (!m_writer.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_packetMutex);
        m_writerExit = true;
    }
    m_packetCondition.notify_all();
    m_packetRoom.notify_all();
    m_writer.join();
}

void Encoder::trimVideoQueue()
{
    if (m_settings.transcoding)
        return;
    const int limit = queueLimit();
    int dropped = 0;
    while (m_videoQueue.count() >= limit) {
        writeVideoOutputDrop();
        if (m_shareCodecs)
            for (Encoder* s : siblings())
                s->writeVideoOutputDrop();
        delete m_videoQueue.pop();
        ++dropped;
    }
    if (dropped > 0)
        logOutputDrops(dropped);
}

int Encoder::queueLimitFor(bool recording, int projectQueue, double fps, int width, int height)
{
    const int queue = std::max(1, projectQueue);
    if (!recording)
        return queue; // on air the picture stays close behind the program
    // A file keeps every frame: it rides out seconds of a slow encoder (a loaded machine, a
    // helper that stalls for a moment) and catches up; only past the memory bound does a frame
    // go (logged).
    constexpr long long kMaxBytes = kRecordingQueueBytes;
    const long long frameBytes = std::max(1LL, (long long)std::max(1, width) * std::max(1, height) * 3 / 2);
    const int seconds = int(std::ceil((fps > 0 ? fps : 25.0) * kRecordingQueueSeconds));
    const int fits = int(std::max(1LL, kMaxBytes / frameBytes));
    return std::max(queue, std::min(seconds, fits));
}

int Encoder::queueLimit() const
{
    return queueLimitFor(m_clockKept && recordsFile(),
                         m_settings.project.videoQueueSize,
                         m_settings.video.frameRate, m_settings.video.width, m_settings.video.height);
}

void Encoder::logOutputDrops(int dropped)
{
    QMutexLocker stats(&m_statsLock);
    m_dropsTotal += dropped;
    m_dropsUnlogged += dropped;
    if (m_dropLog.isValid() && m_dropLog.elapsed() < 1000)
        return;
    if (m_clockKept && recordsFile())
        qWarning().noquote() << "Encoder: the recording" << m_profile.presetName << "fell"
                             << kRecordingQueueSeconds << "s behind, more than its memory for frames holds;"
                             << m_dropsUnlogged << "frame(s) lost," << m_dropsTotal << "in all";
    else
        qWarning().noquote() << "Encoder: the video queue of" << m_settings.video.codec << "was full;" << m_dropsUnlogged
                             << "frame(s) dropped," << m_dropsTotal << "in all";
    m_dropsUnlogged = 0;
    m_dropLog.start();
}

void Encoder::setBackPressure(bool on, std::function<void()> released)
{
    QMutexLocker lock(&m_enqueueLock);
    m_backPressure = on;
    m_released = std::move(released);
}

bool Encoder::abortRequested()
{
    QMutexLocker lock(&m_abortLock);
    return m_abortRequested;
}

bool Encoder::waitForRoom()
{
    if (!m_backPressure || m_settings.transcoding)
        return false;
    // The producer's ring holds the queue size of frames, and the next frame it makes takes the
    // slot of the oldest: with this frame queued, the queue and the frame being encoded refer
    // to one frame less than that.
    const int room = std::max(1, m_settings.project.videoQueueSize - 2);
    if (m_videoQueue.count() < room) {
        m_stalled = false;
        return true;
    }
    // An output that stalled before is not waited for again until it moves.
    if (m_stalled && progress() == m_stallProgress)
        return false;
    m_stalled = false;
    std::function<unsigned long long()> moved = stopProgress();
    unsigned long long seen = moved();
    QElapsedTimer idle;
    idle.start();
    while (m_videoQueue.count() >= room) {
        if (m_stopped || m_codecFailed.load() || abortRequested())
            return false;
        const unsigned long long now = moved();
        if (now != seen) {
            seen = now;
            idle.restart();
        } else if (idle.elapsed() >= kStallMs) {
            qWarning().noquote() << "Encoder: the" << m_settings.video.codec << "output made no progress for"
                                 << kStallMs << "ms; frames that do not fit its queue are dropped";
            m_stalled = true;
            m_stallProgress = progress();
            return false;
        }
        m_room.wait(&m_enqueueLock, 20);
    }
    return true;
}

HeldFrame* Encoder::takeFrame()
{
    // counted as held before it leaves the queue, so heldFrames() never misses it
    m_taking.store(1);
    return m_videoQueue.pop();
}

void Encoder::frameReleased()
{
    if (!m_backPressure)
        return;
    {
        QMutexLocker lock(&m_enqueueLock);
        m_room.wakeAll();
    }
    if (m_released)
        m_released();
}

void Encoder::enqueueVideo(unsigned char* data, int width, int height, int format)
{
    QMutexLocker lock(&m_enqueueLock);
    // a sharing encoder's frames are encoded by the codec's owner, never from its own queue
    if (!m_settings.video.enabled || m_sharedVideoCodec || m_stopped || takesNoPictures())
        return;
    const bool room = waitForRoom();
    if (m_stopped)
        return;
    QMutexLocker stats(&m_statsLock);
    // the producer writes its buffer again at its own pace: the queue keeps a copy (an entry
    // without a picture stays one: a frame that did not come)
    if (format == TextureFormat || !data)
        m_videoQueue.push(new HeldFrame(data, width, height, format, nullptr));
    else if (FrameBytes bytes = HeldFrame::copyOf(data, width, height, format))
        m_videoQueue.push(new HeldFrame(std::move(bytes), width, height, format, nullptr));
    else
        return;
    m_sync.videoFramesIn += 1;
    // The queue holds only so many frames: drop the oldest here, not only when the video
    // thread comes round.
    if (!room)
        trimVideoQueue();
    if (m_videoThread)
        m_videoThread->wakeThread();
    m_videoStarted.store(1);
}

bool Encoder::takesNoPictures() const
{
    // a broken codec encodes nothing; an output that failed alone still encodes for the outputs
    // that share its codec
    return m_codecFailed.load() || (m_ended.load() && !m_packetQueued);
}

int Encoder::pacedCopies(double inputTime, unsigned long long framesIn, double profileRate)
{
    // n: how many frames the output's clock wants now, beyond those already queued.
    const long long target = std::llround(inputTime / (1.0 / profileRate));
    const int n = int(target - (long long)framesIn);
    // Two or more ahead: the output runs slower than the project, this frame is dropped.
    if (n < -1)
        return 0;
    // Up to one ahead is the rounding of two clocks, not a lead: the frame is sent once.
    if (n <= 0)
        return 1;
    // Behind: the frame is repeated to fill the gap (a faster output rate, or a late frame).
    return n;
}

int Encoder::synchronizeVideo(int* drop, int* repeat)
{
    const double projectRate = m_settings.project.frameRate > 0 ? m_settings.project.frameRate : 25.0;
    const int copies = pacedCopies(m_sync.inputTime + 1.0 / projectRate, m_sync.videoFramesIn, m_settings.video.frameRate);
    if (drop && copies == 0)
        *drop = 1;
    if (repeat && copies > 1)
        *repeat = copies - 1;
    return copies;
}

void Encoder::enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp* stamp)
{
    if (!m_settings.video.enabled || m_sharedVideoCodec)
        return;
    FrameBytes bytes;
    if (format != TextureFormat && data) {
        bytes = HeldFrame::copyOf(data, width, height, format);
        if (!bytes)
            return;
    }
    enqueueHeldVideo(bytes, data, width, height, format, stamp);
}

void Encoder::enqueueHeldVideo(const FrameBytes& bytes, unsigned char* data, int width, int height, int format,
                               TimeStamp* stamp)
{
    QMutexLocker lock(&m_enqueueLock);
    if (!m_settings.video.enabled || m_sharedVideoCodec || m_stopped || takesNoPictures())
        return;
    // Frames start with the first of a pair; on the clock every frame is the file's (the clock
    // counted it, repeats of the first one too), so only an output that weaves pairs waits.
    const bool weaves = stamp && stamp->highRate && format != TextureFormat && m_settings.video.field != 0;
    if (m_videoStarted.load() == 0 && stamp && stamp->phase != 1 && (!m_clockKept || weaves))
        return;
    const bool room = waitForRoom();
    if (m_stopped)
        return;
    QMutexLocker stats(&m_statsLock);
    const double projectRate = m_settings.project.frameRate > 0 ? m_settings.project.frameRate : 25.0;
    m_sync.inputTime += 1.0 / projectRate;
    const int copies = pacedCopies(m_sync.inputTime, m_sync.videoFramesIn, m_settings.video.frameRate);
    bool queued = false;
    if (stamp && stamp->highRate && format != TextureFormat && m_settings.video.field != 0 && m_interlacer) {
        // interlaced output from a high-rate project: pairs of frames woven into one
        Interlace& weave = *m_interlacer;
        if (!weave.initialized || weave.width != width || weave.height != height)
            weave.initialize(m_settings.video.field, EnumType::ColorSpace(format), width, height, false);
        // the weave keeps the first of a pair until the second comes: its own copy
        const unsigned char* picture = bytes ? bytes->data() : data;
        for (int i = 0; i < copies; ++i) {
            if (weave.filterFrame(new VideoQueue(const_cast<unsigned char*>(picture), width, height, format, true, stamp),
                                  false)) {
                if (FrameBytes woven = HeldFrame::copyOf(weave.buffer, width, height, format)) {
                    m_videoQueue.push(new HeldFrame(std::move(woven), width, height, format, stamp));
                    m_sync.videoFramesIn += 1;
                    queued = true;
                }
            }
        }
    } else {
        // repeats of the frame share its one copy
        for (int i = 0; i < copies; ++i) {
            m_videoQueue.push(bytes ? new HeldFrame(bytes, width, height, format, stamp)
                                    : new HeldFrame(data, width, height, format, stamp));
            m_sync.videoFramesIn += 1;
            queued = true;
        }
    }
    // The sound is taken from the first picture queued on: told by what was queued here, not by
    // the queue's count, which the video thread, once woken, may already have emptied (the sound
    // handed in the meantime was let go, and the file's sound ran early by that much for good).
    if (queued)
        m_videoStarted.store(1);
    if (!room)
        trimVideoQueue();
    if (m_videoThread)
        m_videoThread->wakeThread();
}

void Encoder::enqueueAudio(unsigned char* data, int size)
{
    if (!m_settings.audio.enabled || (!m_videoStarted.load() && !m_sharedVideoCodec) || size <= 0 || m_ended.load())
        return;
    // a block without data is queued as silence (zeros) and encoded like any other
    m_audioQueue.push(new AudioQueue(data, size));
    if (!data)
        m_sync.silentAudioBlocks += 1;
    m_sync.audioBytesIn += unsigned(size);
    m_sync.audioFramesIn = m_sync.audioBytesIn / bytesPerVideoFrame(false);
    if (m_audioThread)
        m_audioThread->wakeThread();
}

QVector<Encoder*> Encoder::siblings()
{
    QVector<Encoder*> list;
    auto* owner = dynamic_cast<IEncoderList*>(m_status.load());
    if (!owner)
        return list;
    for (IEncoder* other : owner->encoders()) {
        auto* e = dynamic_cast<Encoder*>(other);
        if (!e || e == this || !e->m_videoCodec || e->m_videoCodec != m_videoCodec)
            continue;
        if (e->m_settings.video == m_settings.video && e->m_settings.sourceBus == m_settings.sourceBus)
            list.append(e);
    }
    return list;
}

void Encoder::checkQueue()
{
    // with back-pressure the queueing calls keep the queue within bounds themselves
    if (!m_backPressure)
        trimVideoQueue();
}

void Encoder::videoThread()
{
    while (true) {
        checkQueue();
        bool processed = false;
        if (m_videoQueue.count() == 0) {
            if (m_videoThread->getThreadStatus())
                break;
            m_videoThread->waitThread(); // the queueing calls and the stop wake it
        } else if (HeldFrame* entry = takeFrame()) {
            if (entry->data() && m_writeFailed.load() && !m_packetQueued) {
                // the output failed (reported once): its frames are let go, nothing is encoded
            } else if (entry->data()) {
                const int format = entry->format();
                if (format != m_lastInputFormat) {
                    m_videoConverter.reset();
                    m_lastInputFormat = format;
                }
                const int want = m_videoCodec->supportFormat();
                const int w = m_settings.video.width, h = m_settings.video.height;
                bool ok;
                // A frame that is already the codec's picture goes in as it is, also when earlier
                // frames needed converting (another output made the engine read back a larger
                // picture while it ran): the converter is only for the frames that need it.
                if (format == TextureFormat || (entry->width() == w && entry->height() == h && format == want)) {
                    const unsigned size = format == TextureFormat
                                              ? unsigned(entry->size())
                                              : unsigned(AVResampler::dataSize(w * h, format));
                    ok = encodeVideo(entry->data(), size, format);
                } else {
                    if (!m_videoConverter)
                        m_videoConverter = std::make_unique<AVResampler>(w, h, want);
                    ok = m_videoConverter->resampleVideo(entry->data(), entry->width(), entry->height(), format,
                                                         nullptr, w, h, want, m_settings.video.scaling, false)
                         && encodeVideo(m_videoConverter->videoData(), unsigned(m_videoConverter->videoDataSize()),
                                        want);
                }
                if (!ok) {
                    if (!m_packetQueued)
                        m_writeFailed.store(true);
                    if (!m_failureReported.exchange(true))
                        reportFailure(m_codecFailed.load());
                    // the outputs that take this codec's packets get no more pictures either
                    if (m_codecFailed.load() && m_shareCodecs)
                        for (Encoder* s : siblings())
                            s->sharedCodecFailed();
                }
            } else {
                writeVideoInputDrop();
                if (m_shareCodecs)
                    for (Encoder* s : siblings())
                        s->writeVideoInputDrop();
            }
            delete entry;
            processed = true;
            m_progress.fetch_add(1);
            m_taking.store(0);
            frameReleased();
            // the sound waits for the picture it goes with: what was written may let it go
            if (m_audioThread)
                m_audioThread->wakeThread();
        } else {
            m_taking.store(0);
        }
        if (processed && m_sync.videoFramesIn > 60 && m_settings.video.enabled && m_settings.audio.enabled) {
            m_sync.videoQueueLength = m_videoQueue.count();
            m_sync.audioQueueLength = unsigned(std::max(0, m_audioQueue.count() - m_audioPacket.leadBlocks));
            m_sync.maxVideoQueueLength = std::max(m_sync.maxVideoQueueLength, m_sync.videoQueueLength);
            const int d = int(m_sync.audioFramesIn - m_sync.videoFramesIn);
            m_sync.avDifference = d;
            m_sync.sumAvDifference += unsigned(std::abs(d));
            m_sync.avSamples += 1;
            m_sync.meanAvDifference = m_sync.sumAvDifference / m_sync.avSamples;
            m_sync.maxAvDifference = std::max<long long>(m_sync.maxAvDifference, d);
            m_sync.minAvDifference = std::min<long long>(m_sync.minAvDifference, d);
            const int drops = m_clockKept ? 0 : (d > 10 ? d : (d > 4 ? 1 : 0));
            for (int i = 0; i < drops; ++i) {
                writeVideoInputDrop();
                if (m_shareCodecs)
                    for (Encoder* s : siblings())
                        s->writeVideoInputDrop();
            }
        }
        if (m_videoThread->getThreadStatus() && m_videoQueue.count() == 0)
            break;
    }
    drainVideoCodec();
}

void Encoder::drainVideoCodec()
{
    if (m_sharedVideoCodec || !m_videoCodec || m_codecFailed.load() || (m_writeFailed.load() && !m_packetQueued))
        return;
    int drained = 0;
    for (;;) {
        m_videoPacket.size = 0;
        m_videoPacket.key = 0;
        m_videoPacket.pts = -1;
        m_videoPacket.dts = -1;
        m_inCodec.store(true);
        const bool packet = m_videoCodec->flushDelayed(m_videoPacket.buffer.data(), m_videoPacket.size,
                                                       m_videoPacket.key, m_videoPacket.pts, m_videoPacket.dts);
        m_inCodec.store(false);
        if (!packet || m_videoPacket.size == 0)
            break;
        if (!deliverVideoPacket()) {
            m_writeFailed.store(true);
            if (!m_failureReported.exchange(true))
                reportFailure();
            break;
        }
        ++drained;
        m_progress.fetch_add(1);
    }
    if (videoCodecFailed(m_videoCodec))
        qWarning("Encoder: the video codec failed at the end of the stream after %d held frames", drained);
}

bool Encoder::encodeVideo(unsigned char* data, unsigned size, int format)
{
    if (m_sharedVideoCodec)
        return true;
    if (m_codecFailed.load())
        return true; // reported once when it broke; a dead codec is not called again
    m_videoPacket.size = 0;
    m_videoPacket.key = 0;
    m_videoPacket.pts = -1;
    m_videoPacket.dts = -1;
    m_inCodec.store(true);
    const bool encoded = m_videoCodec->encode(data, size, format, m_videoPacket.buffer.data(), m_videoPacket.size,
                                              m_videoPacket.key, m_videoPacket.pts, m_videoPacket.dts);
    m_inCodec.store(false);
    if (!encoded && videoCodecFailed(m_videoCodec)) {
        m_codecFailed.store(true);
        qWarning("Encoder: the video codec stopped working");
        return false; // a broken codec (a helper that died) fails the output, once
    }
    if (encoded && m_videoPacket.size == 0 && m_videoPacket.written > 0 && m_videoCodec->frameDropped()) {
        // the rate control let this frame go to hold the bit rate: every output of the codec
        // keeps its time, so the picture stays in step with the sound
        if (m_packetQueued) {
            queuePacket(nullptr, 0, 0, -1, -1);
            for (Encoder* s : siblings())
                s->queuePacket(nullptr, 0, 0, -1, -1);
        } else {
            writeVideoCodecDrop();
        }
        return true;
    }
    if (!encoded || m_videoPacket.size == 0) {
        // No packet for this frame: before the first packet it is part of the codec's delay.
        if (m_videoPacket.written == 0) {
            m_videoPacket.delayFrames += 1;
            const double perFrame = double(bytesPerVideoFrame(false));
            m_audioPacket.leadBlocks = int(std::llround(perFrame * double(m_videoPacket.delayFrames) / 4096.0));
        }
        return true;
    }
    return deliverVideoPacket();
}

bool Encoder::deliverVideoPacket()
{
    if (IEncodingCallback* cb = m_callback.load())
        cb->encodedVideo(m_settings.video.codec, m_videoPacket.buffer.data(), int(m_videoPacket.size),
                         m_settings.video.width, m_settings.video.height, m_videoPacket.key,
                         m_videoCodec->extraData(), m_videoCodec->extraDataSize());
    if (m_packetQueued) {
        // every output of the codec, this one too, writes from its own queue
        queuePacket(m_videoPacket.buffer.data(), m_videoPacket.size, m_videoPacket.key, m_videoPacket.pts,
                    m_videoPacket.dts);
        for (Encoder* s : siblings())
            s->queuePacket(m_videoPacket.buffer.data(), m_videoPacket.size, m_videoPacket.key, m_videoPacket.pts,
                           m_videoPacket.dts);
        m_videoPacket.written += 1;
        return true;
    }
    if (m_videoPacket.key)
        checkTimeSplit();
    if (!writeVideoMuxer(m_videoPacket.buffer.data(), m_videoPacket.size, m_videoPacket.key, m_videoPacket.pts,
                         m_videoPacket.dts, unsigned(m_videoPacket.written)))
        return false;
    m_videoPacket.written += 1;
    return true;
}

bool Encoder::writeVideoMuxer(unsigned char* data, unsigned size, unsigned key, long long pts, long long dts,
                              unsigned index)
{
    QMutexLocker lock(&m_muxerLock);
    if (!m_hasOutput) {
        QMutexLocker stats(&m_statsLock);
        m_sync.videoFramesOut += 1; // an encoder without output only hands packets to its callback
        return true;
    }
    if (!m_muxer)
        return false;
    applyPendingNulls();
    // a stream that joined its codec late starts its time line at the first packet it was given
    if (m_muxedPackets == 0 && m_firstPts.load() >= 0)
        m_muxer->setVideoSkipCount(unsigned(m_firstPts.load()));
    if (!m_muxer->isWriteHeader()) {
        m_muxer->setVideoExtradata(m_videoCodec->extraData(), unsigned(m_videoCodec->extraDataSize()));
        if (!m_muxer->writeHeader())
            return false;
    }
    if (!m_muxer->writeVideo(data, size, key, pts, dts))
        return false;
    m_muxedPackets += 1;
    QMutexLocker stats(&m_statsLock);
    m_sync.videoFramesOut += 1;
    return true;
}

void Encoder::writeVideoInputDrop()
{
    // never waits for the muxer: the null time stamp reaches it with its next write
    QMutexLocker lock(&m_statsLock);
    const double projectRate = m_settings.project.frameRate > 0 ? m_settings.project.frameRate : 25.0;
    m_sync.inputTime += 1.0 / projectRate;
    m_sync.inputDrops += 1;
    m_sync.videoFramesIn += 1;
    m_sync.videoFramesOut += 1;
    m_pendingNulls.fetch_add(1);
}

void Encoder::writeVideoCodecDrop()
{
    QMutexLocker lock(&m_statsLock);
    m_sync.videoFramesOut += 1;
    m_pendingNulls.fetch_add(1);
}

void Encoder::writeVideoOutputDrop()
{
    QMutexLocker lock(&m_statsLock);
    m_sync.outputDrops += 1;
    m_sync.videoFramesOut += 1;
    m_pendingNulls.fetch_add(1);
}

void Encoder::audioThread()
{
    while (true) {
        const bool exiting = m_audioThread->getThreadStatus();
        const int queued = m_audioQueue.count();
        // an output that failed takes no more sound either: its file ends with the picture, and
        // what is queued is let go
        const bool failed = m_writeFailed.load() || (m_codecFailed.load() && !m_packetQueued) || m_ended.load();
        // The lead holds back the sound of the frames the video codec still holds; at the end
        // those frames are out (the video thread drained the codec first), and so goes their sound.
        const bool due = queued > 0
                         && (failed
                             || ((queued >= m_audioPacket.leadBlocks || exiting)
                                 && (m_sync.audioFramesOut < m_sync.videoFramesOut || !m_hasOutput)));
        if (due) {
            QMutexLocker lock(&m_muxerLock);
            const bool ready = failed || !m_hasOutput || (m_muxer && m_muxer->isWriteHeader());
            if (ready) {
                AudioQueue* block = m_audioQueue.pop();
                if (failed) {
                } else if (block && block->data() && block->size() > 0) {
                    m_audioResampler->resampleAudio(block->data(), unsigned(block->size()), m_settings.audio.channels,
                                                    m_settings.project.audioChannels, m_settings.audio.sampleRate,
                                                    m_settings.project.audioSampleRate, AV_SAMPLE_FMT_S16,
                                                    AV_SAMPLE_FMT_S16);
                    const unsigned need = m_audioCodec->needSize();
                    while (need > 0 && m_audioResampler->requestAudioData(need))
                        encodeAudio(m_audioResampler->audioData(), need);
                }
                delete block;
                m_progress.fetch_add(1);
            } else if (exiting) {
                break; // no file to write the tail into
            }
        } else {
            if (exiting)
                break; // everything due up to the written video is out
            // Woken by new sound, by the video written out (this output's video thread and
            // writer) and by the stop; the bound only covers a frame a sibling output let go.
            m_audioThread->waitThread(kAudioWaitBoundMs);
        }
    }
}

bool Encoder::encodeAudio(unsigned char* data, unsigned size)
{
    m_audioPacket.size = 0;
    if (!m_audioCodec->encode(data, size, m_audioPacket.buffer.data(), m_audioPacket.size) || m_audioPacket.size == 0) {
        // the codec holds the samples back (start-up delay); they still count as encoded
        m_sync.audioBytesOut += size;
        m_sync.audioFramesOut = m_sync.audioBytesOut / bytesPerVideoFrame(true);
        return false;
    }
    if (IEncodingCallback* cb = m_callback.load())
        cb->encodedAudio(m_audioPacket.buffer.data(), int(m_audioPacket.size), m_audioCodec->extraData(),
                         m_audioCodec->extraDataSize());
    if (m_muxer && !m_muxer->writeAudio(m_audioPacket.buffer.data(), m_audioPacket.size)) {
        // a lost audio packet is a failed output, not a silent gap
        if (m_audioFailures.fetch_add(1) == 0)
            reportFailure();
        return false;
    }
    m_sync.audioBytesOut += size;
    m_sync.audioFramesOut = m_sync.audioBytesOut / bytesPerVideoFrame(true);
    return true;
}
