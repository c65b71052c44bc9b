#include "libencoder/core/LibEncoder.h"

#include "libencoder/codecs/CodecTables.h"
#include "libencoder/codecs/IVideoCodec.h"
#include "libencoder/core/FFmpegLog.h"
#include "libencoder/core/PeriodSlots.h"
#include "libencoder/core/PresetValues.h"
#include "libencoder/core/StopGuard.h"
#include "libencoder/hardware/linux/AppleH264.h"
#include "libencoder/mux/StreamTarget.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/TimeStamp.h"
#include "libcommon/module/LibCommon.h"
#include "libcommon/presets/SecretMask.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QUrl>
#include <QWaitCondition>
#include <algorithm>
#include <climits>
#include <cmath>

extern "C" {
#include <libavutil/time.h>
}

#include <soundtouch/SoundTouch.h>

namespace {

// Each bus's last picture and hardware picture let go (under the enqueue lock).
template <typename Last, typename Handle, size_t Buses>
void forgetLast(Last (&last)[Buses], Handle (&handles)[Buses])
{
    for (Last& picture : last)
        picture = Last();
    for (Handle& handle : handles)
        handle = Handle();
}

} // namespace

class LibEncoder::Worker : public QThread {
public:
    explicit Worker(LibEncoder* owner) : m_owner(owner) { setObjectName(QStringLiteral("encoder worker")); }
    ~Worker() override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_exit.store(true);
            m_condition.wakeAll();
        }
        wait();
    }
    bool isExitThread() const { return m_exit.load(); }
    void waitThread(unsigned long ms)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_exit.load() && !m_woken)
            m_condition.wait(&m_mutex, ms);
        m_woken = false;
    }
    void wakeThread()
    {
        QMutexLocker lock(&m_mutex);
        m_woken = true;
        m_condition.wakeOne();
    }

protected:
    void run() override { m_owner->threadCallback(); }

private:
    LibEncoder* m_owner;
    QMutex m_mutex;
    QWaitCondition m_condition;
    std::atomic<bool> m_exit{false};
    bool m_woken = false;
};

LibEncoder::LibEncoder()
{
    FFmpegLog::install();
}

LibEncoder::~LibEncoder()
{
    lowerEncodingFlag(true);
    clearQueue();
    // the openers wake the worker: they end first
    endOpeners();
    endWorker();
    releaseEntries();
    for (CodecPreset* p : m_profiles)
        delete p;
    m_profiles.clear();
    for (IEncoder* e : m_encoders)
        delete e;
    m_encoders.clear();
    for (auto& stage : m_tempo) {
        if (stage) {
            stage->flush();
            stage->clear();
            delete stage;
            stage = nullptr;
        }
    }
    qDebug("destroy LibEncoder");
}

void LibEncoder::addCodecProfile(CodecPreset* preset)
{
    if (preset)
        m_profiles.push_back(preset);
}

bool LibEncoder::start(int skipFrames, long long fromMicros)
{
    if (m_profiles.empty())
        return false;
    const long long from = fromMicros >= 0 ? fromMicros : av_gettime_relative();
    {
        // The project's settings, the first profile's, are this start's before any frame or
        // sound block is taken: a recording takes frames from the click on, while its outputs
        // still open on the worker thread, and places each by the project's frame rate.
        QMutexLocker lock(&m_enqueueLock);
        m_project = *m_profiles.front();
    }
    m_skip.store(skipFrames);
    {
        // Taken from here on before anything else of the start is made (the tempo stages, the
        // worker): a frame the engine draws meanwhile is the recording's.
        QMutexLocker lock(&m_enqueueLock);
        m_startedUs = from;
        for (bool& records : m_recordsBus)
            records = false;
        m_runsFromUs.store(-1);   // set when the frames are taken
        m_clockStartUs.store(-1); // the clock starts with the first frame kept
        m_timeZeroUs.store(-1);
        m_endUs.store(-1);
        m_clockFrames = 0;
        for (unsigned long long& bytes : m_clockAudioBytes)
            bytes = 0;
        for (double& bytes : m_stageSound)
            bytes = 0.0;
        for (double& tempo : m_stageTempo)
            tempo = 1.0;
        m_videoHanded = false;
        takeFromTheStart();
    }
    // The tempo stages are the worker's alone, made before it runs.
    const ProjectModel::AudioOutput& audio = *m_project.audioOutput();
    for (int bus = 0; bus < 3; ++bus) {
        if (m_tempo[bus])
            continue;
        m_tempo[bus] = new soundtouch::SoundTouch;
        m_tempo[bus]->setChannels(uint(std::max(1, audio.channels)));
        m_tempo[bus]->setSampleRate(uint(std::max(1, audio.sampleRate)));
        m_tempo[bus]->setTempoChange(0);
        m_tempo[bus]->setPitchSemiTones(0);
        m_receive[bus].assign(size_t(std::max(4096, audio.samplesPerBuffer)), 0);
    }
    if (!m_worker) {
        m_worker = std::make_unique<Worker>(this);
        m_worker->start();
    }
    return true;
}

void LibEncoder::stop()
{
    endTaking();
    finish();
}

void LibEncoder::markEnd()
{
    // The recording ends at this moment (the operator's click): what the engine drew and mixed
    // before it, and nothing after.
    long long none = -1;
    m_endUs.compare_exchange_strong(none, av_gettime_relative());
}

void LibEncoder::endTaking()
{
    markEnd();
    {
        // The periods made up and the flag lowered at once: a frame that comes between them
        // could otherwise take a period after the end.
        QMutexLocker lock(&m_enqueueLock);
        if (m_keepTime)
            makeUpToTheClock();
        lowerEncodingFlagLocked(true);
    }
    wakeProducer(); // a producer waiting for room gives its frame up
}

void LibEncoder::finish()
{
    // an entry still connecting (a stalled server) is given up at once
    endOpeners();
    // The worker first hands on what its queues still hold, then the encoders drain theirs:
    // stopping the encoders first would lose the last frames of every recording. Whatever makes
    // no progress for the grace time (a stalled server, a hung helper) is aborted, so stop()
    // returns promptly; healthy outputs finish, also when a loaded machine slows them down,
    // and lose nothing.
    endWorker();
    {
        // every encoder gets the grace time without progress; the one being stopped is watched
        std::atomic<size_t> stopped{0};
        StopGuard guard(
            StopGuard::kGraceMs,
            [this, &stopped, watched = std::vector<std::function<unsigned long long()>>()]() mutable {
                if (watched.empty())
                    for (IEncoder* e : m_encoders) {
                        auto* enc = dynamic_cast<Encoder*>(e);
                        watched.push_back(enc ? enc->stopProgress() : [] { return 0ull; });
                    }
                const size_t i = stopped.load();
                return (i < watched.size() ? watched[i]() : 0ull) + i;
            },
            [this, &stopped] {
                for (size_t i = stopped.load(); i < m_encoders.size(); ++i)
                    m_encoders[i]->abortMuxer();
            },
            StopGuard::kLimitMs * 2 + (recordsFile() ? StopGuard::kFileLimitMs : 0));
        for (IEncoder* e : m_encoders) {
            e->stop();
            stopped.fetch_add(1);
        }
    }
    // The files are finished here, on the caller's thread, not where the facade is deleted;
    // each recording that ran to the stop tells what its file holds.
    for (IEncoder* e : m_encoders) {
        auto* own = dynamic_cast<Encoder*>(e);
        if (!own)
            continue;
        own->closeOutput();
        OutputFault closed;
        {
            QMutexLocker lock(&m_faultLock);
            if (m_failed.contains(e))
                continue; // told as it failed
            closed = faultOf(entryOf(e), OutputFaultKind::None, true);
        }
        if (closed.stream || !own->recordsFile())
            continue;
        closed.nothingRecorded = !own->recordedPictures();
        if (!closed.nothingRecorded) {
            closed.recordedMs = own->recordedMs();
            closed.file = own->currentFile();
        }
        qInfo().noquote() << "LibEncoder: the recording" << closed.entry << "stopped;" << closed.recordedMs
                          << "ms in" << closed.file;
        emit outputClosed(closed);
    }
    releaseEntries();
    // Nothing stays queued after this returns (the worker does not wait for the hardware
    // queues, whose entries are the producer's texture handles).
    clearQueue();
    QMutexLocker lock(&m_enqueueLock);
    forgetLast(m_last, m_lastHandle);
}

void LibEncoder::makeUpToTheClock()
{
    // The recording ends when it is stopped: the periods before the end that no frame came for
    // (the engine missed them, or their read-back did not come by the time the taking ended)
    // are the last picture again.
    const long long start = m_clockStartUs.load();
    if (!m_encoding.load() || start < 0)
        return;
    const long long elapsed = m_slots.periodsBefore(m_endUs.load());
    int limit = INT_MAX;
    for (int bus : m_buses)
        if (bus >= 0 && bus <= 2 && m_last[bus].bytes)
            limit = std::min(limit, videoQueueLimit(bus, m_last[bus].width, m_last[bus].height));
    if (limit == INT_MAX)
        return;
    const int owed = int(std::min<long long>(elapsed - m_clockFrames, limit - 1));
    if (owed <= 0)
        return;
    for (int bus : m_buses) {
        if (bus < 0 || bus > 2 || !m_last[bus].bytes)
            continue;
        Last& last = m_last[bus];
        const int busLimit = videoQueueLimit(bus, last.width, last.height);
        for (int c = 0; c < owed; ++c)
            pushBounded(m_videoQueues[bus], new HeldFrame(last.bytes, last.width, last.height, last.format, &last.stamp),
                        busLimit);
    }
    m_clockFrames += owed;
    m_sync.videoFramesIn += uint64_t(owed);
    m_sync.repeatedFrames += uint64_t(owed);
    wakeWorker();
}

void LibEncoder::lowerEncodingFlag(bool stopping)
{
    QMutexLocker lock(&m_enqueueLock);
    lowerEncodingFlagLocked(stopping);
}

void LibEncoder::lowerEncodingFlagLocked(bool stopping)
{
    m_encoding.store(0);
    m_taking.store(0);
    if (stopping)
        m_stopRequested = true;
}

void LibEncoder::endWorker()
{
    // the worker reads m_worker until it has ended: delete it before the pointer goes
    if (m_worker) {
        delete m_worker.get();
        (void)m_worker.release();
    }
}

void LibEncoder::pause()
{
    for (IEncoder* e : m_encoders)
        e->pause();
}

bool LibEncoder::stopRequested()
{
    QMutexLocker lock(&m_enqueueLock);
    return m_stopRequested;
}

void LibEncoder::reportStartFailure()
{
    m_lastResult.store(-1);
    // The frames taken while the outputs opened go with the start.
    lowerEncodingFlag(false);
    clearQueue();
    {
        QMutexLocker lock(&m_enqueueLock);
        forgetLast(m_last, m_lastHandle);
    }
    // a start the caller itself stopped is no failure to report
    if (stopRequested())
        return;
    for (const OutputFault& fault : m_startFaults)
        emit outputFailed(fault);
    emit encoderResult(-1);
}

OutputFault LibEncoder::faultOf(int entry, OutputFaultKind kind, bool running) const
{
    OutputFault fault;
    fault.kind = kind;
    fault.running = running;
    const CodecPreset* profile = entry >= 0 && entry < int(m_profiles.size()) ? m_profiles[size_t(entry)] : nullptr;
    if (!profile)
        return fault;
    fault.index = entry;
    fault.entry = profile->presetName;
    const OutputSettings s = settingsFromPreset(*profile);
    fault.stream = s.stream.enabled;
    fault.target = fault.stream ? SecretMask::text(s.stream.url, StreamTarget::secrets(s.stream)) : s.local.path;
    // A recording or stream that was stopped stopped at the stop, however long its files took,
    // on its own running time: a recording's from the Record click, as its files hold what was
    // drawn from then on however long its outputs took to open (the stop click less the Record
    // click: as long as the file), a stream's from its outputs running.
    const long long since = m_runsFromUs.load() >= 0 ? m_runsFromUs.load() : m_runningSinceUs.load();
    const long long ended = m_endUs.load();
    if (running && since >= 0 && m_runningSinceUs.load() >= 0)
        fault.atMs = std::max(
            0LL, ((ended >= 0 ? std::min<long long>(ended, av_gettime_relative()) : av_gettime_relative()) - since)
                     / 1000);
    return fault;
}

int LibEncoder::videoQueueLimit(int bus, int width, int height) const
{
    const double fps = m_project.videoOutput()->frameRate > 0 ? m_project.videoOutput()->frameRate : 25.0;
    const bool records = bus >= 0 && bus <= 2 && m_recordsBus[bus];
    return std::max(2, Encoder::queueLimitFor(records, m_project.processing()->outputVideoQueueSize, fps, width, height));
}

template <typename Frame>
void LibEncoder::pushBounded(LockedFifo<Frame>& queue, Frame* entry, int limit)
{
    // A lagging worker does not hold more than the limit of frames.
    queue.push(entry);
    int dropped = 0;
    while (queue.count() > limit) {
        delete queue.pop();
        m_sync.outputDrops += 1;
        ++dropped;
    }
    if (dropped == 0)
        return;
    m_dropsUnlogged += dropped;
    if (!m_dropLog.isValid() || m_dropLog.elapsed() >= 1000) {
        qWarning() << "LibEncoder: the encoders fell" << limit << "frames behind;" << m_dropsUnlogged
                   << "frame(s) dropped," << m_sync.outputDrops << "in all";
        m_dropsUnlogged = 0;
        m_dropLog.start();
    }
}

void LibEncoder::setBackPressure(Encoder* owner)
{
    if (m_keepTime || !owner || !owner->videoCodec())
        return;
    // An encoder waits when it or an output sharing its codec records (and a recording that
    // shares a codec waits for its own writer); a stream lets frames go.
    auto records = [](Encoder* e) { return e->recordsFile(); };
    bool waits = records(owner);
    if (!owner->sharesVideoCodec())
        for (IEncoder* other : encoders()) {
            auto* o = dynamic_cast<Encoder*>(other);
            if (o && o->videoCodec() == owner->videoCodec())
                waits = waits || records(o);
        }
    if (waits)
        owner->setBackPressure(true, [this] { wakeProducer(); });
}

int LibEncoder::framesHeld(int bus)
{
    int held = 0;
    for (IEncoder* e : encoders()) {
        auto* enc = dynamic_cast<Encoder*>(e);
        if (enc && enc->backPressure() && enc->codecPreset()->videoSource == bus)
            held = std::max(held, enc->heldFrames());
    }
    // Every encoder takes the frames in the order they came: the newest ones are the same.
    return m_videoQueues[bus].count() + m_inHand[bus].load() + held;
}

unsigned long long LibEncoder::outputProgress()
{
    unsigned long long sum = m_handed.load();
    for (IEncoder* e : encoders())
        if (auto* enc = dynamic_cast<Encoder*>(e))
            sum += enc->progress();
    return sum;
}

void LibEncoder::waitForRoom()
{
    // The encoders list and the buses are complete once the flag is up.
    if (m_keepTime || !m_encoding.load())
        return;
    // A frame the producer hands out stays valid for its ring's depth - 1 further frames.
    const int depth = std::max(2, m_project.processing()->outputVideoQueueSize);
    auto full = [&] {
        for (int bus : m_buses)
            if (bus >= 0 && bus <= 2 && framesHeld(bus) > depth - 2)
                return true;
        return false;
    };
    QMutexLocker lock(&m_roomMutex);
    if (!full()) {
        m_stalled = false;
        return;
    }
    if (m_stalled && outputProgress() == m_stallProgress)
        return;
    m_stalled = false;
    unsigned long long seen = outputProgress();
    QElapsedTimer idle;
    idle.start();
    while (full() && m_encoding.load()) {
        const unsigned long long now = outputProgress();
        if (now != seen) {
            seen = now;
            idle.restart();
        } else if (idle.elapsed() >= Encoder::kStallMs) {
            qWarning() << "LibEncoder: the outputs made no progress for" << Encoder::kStallMs
                       << "ms; frames that do not fit the queues are dropped";
            m_stalled = true;
            m_stallProgress = now;
            return;
        }
        m_room.wait(&m_roomMutex, 20);
    }
}

void LibEncoder::wakeProducer()
{
    QMutexLocker lock(&m_roomMutex);
    m_room.wakeAll();
}

HeldFrame* LibEncoder::takeFrame(int bus)
{
    // held before it leaves the queue, so framesHeld() never misses it
    m_inHand[bus].store(1);
    return m_videoQueues[bus].pop();
}

void LibEncoder::handedOn(int bus, HeldFrame* frame)
{
    delete frame;
    m_inHand[bus].store(0);
    m_handed.fetch_add(1);
    wakeProducer();
}

int LibEncoder::clockRepeats(long long elapsedFrames, long long counted)
{
    const long long late = elapsedFrames - counted;
    if (late <= -1)
        return -1;
    // the periods no frame came for show the last picture: this one takes its own period
    if (late >= 1)
        return int(late);
    return 0;
}

std::vector<unsigned char*> LibEncoder::queuedHandles(int bus) const
{
    std::vector<unsigned char*> handles;
    if (bus >= 0 && bus < 3)
        m_hardwareQueues[bus].forEach([&handles](const VideoQueue& frame) { handles.push_back(frame.data()); });
    return handles;
}

void LibEncoder::handTo(IEncoder* encoder, HeldFrame* frame)
{
    if (!frame)
        return;
    if (auto* own = dynamic_cast<Encoder*>(encoder))
        own->enqueueHeldVideo(frame->bytes(), frame->data(), frame->width(), frame->height(), frame->format(),
                              frame->timeStamp());
    else
        encoder->enqueueVideo(frame->data(), frame->width(), frame->height(), frame->format(), frame->timeStamp());
}

bool LibEncoder::hasQueuedWork(bool framesDue) const
{
    // the texture handles are taken only by the hardware encoders' mode; otherwise they stay
    // queued (bounded) and are no work
    const bool hardware = m_project.processing()->encoderUsage == 1;
    for (int bus : m_buses) {
        if (bus < 0 || bus > 2)
            continue;
        if ((framesDue && m_videoQueues[bus].count() > 0) || (hardware && m_hardwareQueues[bus].count() > 0))
            return true;
        if (m_audioQueues[bus].count() == 0)
            continue;
        if (!m_keepTime)
            return true;
        // sound before the first frame stays where it is until that frame comes; after it, a
        // block waits for those that let it be placed, but for the end
        if (m_videoHanded
            && ((m_worker && m_worker->isExitThread()) || m_placement.empty()
                || m_placement[size_t(bus)].canPlace(soundWindow(bus))))
            return true;
    }
    return false;
}

void LibEncoder::wakeWorker()
{
    if (m_worker)
        m_worker->wakeThread();
}

void LibEncoder::sleepWorker(unsigned long ms)
{
    if (m_worker)
        m_worker->waitThread(ms);
}

void LibEncoder::enqueueVideo(unsigned char* (*frames)[3], QSize* sizes, int* formats, TimeStamp* stamp,
                              const FrameBytes* shares)
{
    if (frames && m_skip.load() <= 0)
        waitForRoom();
    // The pictures are copied before the queues' lock is taken: the sound's thread queues its
    // blocks under that lock, and would otherwise wait for a whole frame's copy. Their memory
    // comes from the pictures' pool, which a producer stocks before the first frame
    // (setBeforeTaking), so a first recording's copies find it there as a later one's do.
    FrameBytes copied[3];
    const auto shared = [&](int bus, int width, int height, int format) {
        const FrameBytes* share =
            shares && shares[bus] && frames[0][bus] == shares[bus]->data() ? &shares[bus] : nullptr;
        return share && (*share)->size() >= size_t(std::max(0, HeldFrame::pictureBytes(width, height, format)))
                   ? share
                   : nullptr;
    };
    if (frames && isTaking() && m_skip.load() <= 0) {
        for (int bus = 0; bus < 3; ++bus) {
            const int width = sizes ? sizes[bus].width() : 0;
            const int height = sizes ? sizes[bus].height() : 0;
            const int format = formats ? formats[bus] : 0;
            if (frames[0][bus] && !shared(bus, width, height, format))
                copied[bus] = HeldFrame::copyOf(frames[0][bus], width, height, format);
        }
    }
    QMutexLocker lock(&m_enqueueLock);
    if (!isTaking() || !frames)
        return;
    if (m_skip.load() > 0) {
        m_skip.fetch_sub(1);
        return;
    }
    int copies = 1;
    if (m_keepTime) {
        const double fps = m_project.videoOutput()->frameRate > 0 ? m_project.videoOutput()->frameRate : 25.0;
        // A frame is placed by the moment it was on program (its tick), not by when it comes
        // here: its read-back, a wait for room in the queues or a loaded machine delays it,
        // and the frames after a delay come in a burst, where the moment they come would
        // repeat the late one and drop those of the burst, moving the program's pictures in
        // the file. Both clocks are the system's monotonic one.
        const long long now = stamp && stamp->tickMicros > 0 ? (long long)stamp->tickMicros : av_gettime_relative();
        if (m_runsFromUs.load() < 0)
            m_runsFromUs.store(now);
        // A frame drawn before the recording began (its read-back was on its way as the outputs
        // opened, or was asked for by another output) is not part of it: the file opens with
        // the first frame drawn once it runs, and no earlier picture takes the place of one.
        if (now < m_runsFromUs.load())
            return;
        // nor is one drawn once it ended
        if (m_endUs.load() >= 0 && now >= m_endUs.load())
            return;
        // The file's clock starts with the first frame it keeps, at that frame's tick: the
        // frames skipped at the start, and the time before the first one drawn, are no periods
        // of the file, which opens with that picture once and steps one period a frame from it.
        const qint64 pulse = stamp ? stamp->pulse : 0;
        if (m_clockStartUs.load() < 0) {
            m_slots = PeriodSlots(fps);
            m_slots.start(now, pulse);
            m_clockStartUs.store(now);
        }
        // A frame goes into the period of the pulse it was drawn for: its tick comes some time
        // after that period began (the processing thread's wake, long on a loaded machine, or
        // a stall's end), which says nothing of the period it was on program for.
        const long long elapsed = m_slots.slotOf(now, pulse, m_clockFrames);
        m_timeZeroUs.store(m_slots.zeroMicros());
        const int repeats = clockRepeats(elapsed, m_clockFrames);
        if (repeats < 0) {
            // its period has a frame already: the engine's second frame for one pulse, as it
            // draws one as a stall ends and the next at once for the pulse that came meanwhile
            m_sync.inputDrops += 1;
            return;
        }
        // Made up a few at a time, so every bus's queue takes them (a recording's holds
        // seconds of them); the rest follow with the next frames.
        int limit = INT_MAX;
        for (int bus : m_buses)
            if (bus >= 0 && bus <= 2)
                limit = std::min(limit, videoQueueLimit(bus, sizes ? sizes[bus].width() : 0,
                                                        sizes ? sizes[bus].height() : 0));
        if (limit == INT_MAX)
            limit = std::max(2, m_project.processing()->outputVideoQueueSize);
        copies = 1 + std::min(repeats, limit / 2);
        m_clockFrames += copies;
    }
    for (int bus : m_buses) {
        if (bus < 0 || bus > 2)
            continue;
        int width = sizes ? sizes[bus].width() : 0;
        int height = sizes ? sizes[bus].height() : 0;
        int format = formats ? formats[bus] : 0;
        // one copy of the read-back frame, whatever number of outputs and repeats take it; a
        // shared picture of the whole frame is kept as it is
        const FrameBytes* share = shared(bus, width, height, format);
        FrameBytes bytes = !frames[0][bus] ? nullptr
                           : share         ? *share
                           : copied[bus]   ? copied[bus]
                                           : HeldFrame::copyOf(frames[0][bus], width, height, format);
        // The periods before this frame's tick that no frame came for were the last picture's
        // on program: it fills them, and this frame takes its own place after them.
        const Last previous = m_keepTime ? m_last[bus] : Last();
        const LastHandle previousHandle = m_keepTime ? m_lastHandle[bus] : LastHandle();
        if (frames[1][bus] && m_keepTime)
            m_lastHandle[bus] = {frames[1][bus], stamp ? *stamp : TimeStamp()};
        if (bytes && m_keepTime) {
            m_last[bus] = {bytes, width, height, format, stamp ? *stamp : TimeStamp()};
        } else if (!bytes && m_keepTime && !frames[1][bus] && m_last[bus].bytes) {
            // The clock counts this frame for every bus: one whose picture did not come with it
            // (its read-back was not ready) shows its last picture again, as a missed frame does.
            const Last& last = m_last[bus];
            bytes = last.bytes;
            width = last.width;
            height = last.height;
            format = last.format;
        }
        const int limit = videoQueueLimit(bus, width, height);
        // the texture handles are the producer's own, valid only for its ring's depth
        const int handles = std::max(2, m_project.processing()->outputVideoQueueSize);
        for (int c = 0; c < copies; ++c) {
            const bool filling = c + 1 < copies; // a period before this frame's tick
            if (filling && previous.bytes) {
                const int previousLimit = videoQueueLimit(bus, previous.width, previous.height);
                pushBounded(m_videoQueues[bus],
                            new HeldFrame(previous.bytes, previous.width, previous.height, previous.format,
                                          const_cast<TimeStamp*>(&previous.stamp)),
                            previousLimit);
            } else if (bytes) {
                pushBounded(m_videoQueues[bus], new HeldFrame(bytes, width, height, format, stamp), limit);
            }
            // The hardware pictures fill the periods the same way: the last one's handle, then
            // this frame's once.
            if (frames[1][bus] && filling && previousHandle.handle)
                pushBounded(m_hardwareQueues[bus],
                            new VideoQueue(previousHandle.handle, 0, 0, 27, false,
                                           const_cast<TimeStamp*>(&previousHandle.stamp)),
                            handles);
            else if (frames[1][bus])
                pushBounded(m_hardwareQueues[bus], new VideoQueue(frames[1][bus], 0, 0, 27, false, stamp), handles);
        }
    }
    // counted for the tempo rule, whose silent blocks make the audio whole over a gap
    m_sync.videoFramesIn += uint64_t(copies);
    m_sync.repeatedFrames += uint64_t(copies - 1);
    wakeWorker();
}

void LibEncoder::enqueueAudio(unsigned char** blocks, int size, qint64 micros)
{
    if (micros <= 0)
        micros = av_gettime_relative();
    QMutexLocker lock(&m_enqueueLock);
    if (!isTaking() || !blocks || size <= 0)
        return;
    const int skip = m_skip.load();
    if (skip >= 1) {
        qDebug() << "skip LibEncoder::enqueueAudio" << skip;
        return;
    }
    for (int bus : m_buses)
        if (bus >= 0 && bus <= 2 && blocks[bus])
            m_audioQueues[bus].push(new AudioQueue(blocks[bus], size, micros));
    wakeWorker();
}

void LibEncoder::encodingCallback(IEncodingCallback* callback)
{
    for (IEncoder* e : encoders())
        e->encodingCallback(callback);
}

QVector<IEncoder*> LibEncoder::encoders()
{
    QMutexLocker lock(&m_listLock);
    return QVector<IEncoder*>(m_encoders.begin(), m_encoders.end());
}

CodecPreset* LibEncoder::masterCodecPreset()
{
    if (!m_project.videoOutput()->encoderSync || m_profiles.empty())
        return nullptr;
    CodecPreset* best = nullptr;
    int bestSum = -1;
    for (CodecPreset* p : m_profiles) {
        const int sum = p->videoCodec()->width + p->videoCodec()->height;
        if (sum > bestSum) {
            best = p;
            bestSum = sum;
        }
    }
    return best;
}

QSet<int> LibEncoder::profileSources(const std::vector<CodecPreset*>& profiles, int hw)
{
    QSet<int> buses;
    if (hw == 0)
        for (const CodecPreset* p : profiles)
            buses.insert(p->videoSource);
    return buses;
}

QSize LibEncoder::profileMaxSize(const std::vector<CodecPreset*>& profiles, int bus, const QSize& size, int hw)
{
    if (hw != 0)
        return size;
    QSize largest = size;
    for (const CodecPreset* p : profiles) {
        const QSize own(p->videoCodec()->width, p->videoCodec()->height);
        const long long area = (long long)own.width() * own.height();
        if (p->videoSource == bus && area > (long long)largest.width() * largest.height())
            largest = own;
    }
    return largest;
}

int LibEncoder::profileMaxFormat(int format, int hw) { return hw != 0 ? format : std::max(format, int(EnumType::NV12)); }

QSet<int> LibEncoder::requestSources(int hw)
{
    if (asksByProfiles())
        return profileSources(m_profiles, hw);
    QSet<int> buses;
    if (hw != 0 && hw != 1)
        return buses;
    for (IEncoder* e : encoders())
        if (e->isHWSupport() == (hw == 1))
            buses.insert(e->codecPreset()->videoSource);
    return buses;
}

QSize LibEncoder::requestMaxSize(int bus, const QSize& size, int hw)
{
    if (asksByProfiles())
        return profileMaxSize(m_profiles, bus, size, hw);
    if (hw != 0)
        return size;
    QSize result = size;
    for (IEncoder* e : encoders()) {
        CodecPreset* p = e->codecPreset();
        if (p->videoSource != bus || e->isHWSupport())
            continue;
        const int w = p->videoCodec()->width, h = p->videoCodec()->height;
        if ((long long)w * h > (long long)result.width() * result.height())
            result = QSize(w, h);
    }
    return result;
}

int LibEncoder::requestMaxFormat(int bus, int format, int hw)
{
    if (asksByProfiles())
        return profileMaxFormat(format, hw);
    if (hw != 0)
        return format;
    int result = format;
    for (IEncoder* e : encoders())
        if (e->codecPreset()->videoSource == bus && e->videoCodec() && !e->isHWSupport())
            result = std::max(result, e->videoCodec()->supportFormat());
    return result;
}

QMap<int, QString> LibEncoder::availableContainers() { return CodecTables::containers(); }
QMap<int, QString> LibEncoder::availableVideoCodecs() { return CodecTables::videoCodecs(AppleH264::enableCheck()); }
QMap<int, QString> LibEncoder::availableAudioCodecs() { return CodecTables::audioCodecs(); }
int LibEncoder::codecIdFromName(const QString& name) { return CodecTables::codecIdFromName(name); }
QString LibEncoder::moduleVersion() { return ModuleIdentity::text("libencoder"); }

void LibEncoder::ecodingStatus(IEncoder* encoder, EncoderResult result)
{
    if (result != -1)
        return;
    if (m_lastResult.load() == 0 && encoder) {
        // A running output that fails stops alone: its frames are let go, what it wrote stays.
        // The others run on; only when none is left is the whole told as failed.
        OutputFault fault;
        bool allFailed = false;
        // read in this order: an entry counted as come is listed already
        const bool allCame = m_unsettled.load() == 0;
        const int running = encoders().size();
        {
            QMutexLocker lock(&m_faultLock);
            if (m_failed.contains(encoder))
                return;
            m_failed.insert(encoder);
            auto* own = dynamic_cast<Encoder*>(encoder);
            const OutputFaultKind kind = own ? own->fault() : OutputFaultKind::WriteFailed;
            fault = faultOf(entryOf(encoder), kind == OutputFaultKind::None ? OutputFaultKind::WriteFailed : kind, true);
            // an entry still connecting may run yet
            allFailed = allCame && m_failed.size() >= running;
        }
        if (auto* own = dynamic_cast<Encoder*>(encoder); own && !fault.stream) {
            // the output closed its file before it told: this is what the file holds
            fault.nothingRecorded = !own->recordedPictures();
            if (!fault.nothingRecorded) {
                fault.recordedMs = own->recordedMs();
                fault.file = own->currentFile();
            }
        }
        qWarning().noquote() << "LibEncoder: the output" << fault.entry << "stopped; fault" << int(fault.kind);
        emit outputFailed(fault);
        if (!allFailed)
            return;
    }
    reportEnd();
}

void LibEncoder::reportEnd()
{
    int expected = m_lastResult.load();
    while (expected != -1) {
        if (m_lastResult.compare_exchange_weak(expected, -1)) {
            emit encoderResult(-1);
            return;
        }
    }
}

LibEncoder::TempoDecision LibEncoder::tempoFor(int d)
{
    TempoDecision t;
    if (d >= 3)
        t.videoAdjust = d;
    else if (d == 2)
        t.tempo = 1.01;
    else if (d == -2)
        t.tempo = 0.99;
    else if (d <= -3)
        t.silentFrames = -d;
    return t;
}

double LibEncoder::synchronizeAudio(unsigned long long cameBytes, unsigned long long blockBytes)
{
    const ProjectModel::AudioOutput& ao = *m_project.audioOutput();
    const int channels = std::max(1, ao.channels);
    const double fps = m_project.videoOutput()->frameRate > 0 ? m_project.videoOutput()->frameRate : 25.0;
    const double perFrame = double(ao.channels * ao.sampleRate * ao.bitsPerSample / 8) / fps;
    if (perFrame <= 0)
        return 1.0;
    const int d = int(int64_t(double(cameBytes + blockBytes) / perFrame) - int64_t(m_sync.videoFramesIn));
    const TempoDecision t = tempoFor(d);
    if (t.videoAdjust)
        m_sync.videoFramesIn += uint64_t(t.videoAdjust);
    // The block in hand is the first sound after the gap: it goes with the newest frame, so
    // the silence fills the places of the frames before it.
    const double missing = (double(m_sync.videoFramesIn) - 1.0) * perFrame - double(cameBytes);
    if (t.silentFrames > 0 && missing > 0) {
        const unsigned sampleFrames = unsigned(missing) / unsigned(2 * channels);
        qWarning() << "LibEncoder: the sound is" << t.silentFrames
                   << "frames behind the pictures; the gap is recorded as silence";
        const std::vector<float> silence(size_t(sampleFrames) * unsigned(channels), 0.0f);
        for (int bus : m_buses)
            if (bus >= 0 && bus <= 2 && m_tempo[bus])
                putIntoTempo(bus, silence.data(), sampleFrames, channels, t.tempo);
    }
    return t.tempo;
}

unsigned long long LibEncoder::cameAudioBytes(int bus) const
{
    if (bus < 0 || bus > 2)
        return 0;
    unsigned long long bytes = (unsigned long long)std::llround(m_stageSound[bus]);
    m_audioQueues[bus].forEach([&bytes](const AudioQueue& block) { bytes += unsigned(std::max(0, block.size())); });
    return bytes;
}

void LibEncoder::putIntoTempo(int bus, const float* samples, unsigned frames, int channels, double tempo)
{
    soundtouch::SoundTouch* stage = m_tempo[bus];
    if (!stage || frames == 0)
        return;
    stage->setTempo(float(tempo));
    m_stageTempo[bus] = tempo;
    stage->putSamples(samples, frames);
    m_stageSound[bus] += double(frames) * 2.0 * std::max(1, channels) / double(float(tempo));
}

std::vector<SoundPlacement::Block> LibEncoder::soundWindow(int bus) const
{
    std::vector<SoundPlacement::Block> window;
    const double enough = SoundPlacement::kLookAheadSeconds * m_bytesPerSecond;
    long long after = 0;
    m_audioQueues[bus].forEachWhile([&](const AudioQueue& block) {
        window.push_back({block.micros(), std::max(0, block.size())});
        if (window.size() > 1)
            after += std::max(0, block.size());
        return double(after) < enough;
    });
    return window;
}

void LibEncoder::putSilence(int bus, long long sampleFrames, int channels, double tempo)
{
    if (sampleFrames <= 0 || !m_tempo[bus])
        return;
    // what goes in at the tempo lasts the frames asked for
    const long long in = std::llround(double(sampleFrames) * tempo);
    const std::vector<float> silence(size_t(std::min<long long>(in, 4096)) * unsigned(channels), 0.0f);
    for (long long done = 0; done < in;) {
        const unsigned n = unsigned(std::min<long long>(in - done, 4096));
        putIntoTempo(bus, silence.data(), n, channels, tempo);
        done += n;
    }
}

bool LibEncoder::placeSound(int bus, int bytesPerSecond, int channels, double fps, bool ending)
{
    SoundPlacement& place = m_placement[size_t(bus)];
    if (!place.started())
        place.start(m_timeZeroUs.load());
    const std::vector<SoundPlacement::Block> window = soundWindow(bus);
    if (window.empty() || (!ending && !place.canPlace(window)))
        return false;
    const SoundPlacement::Decision d = place.place(window);
    AudioQueue* block = m_audioQueues[bus].pop();
    if (!block)
        return false;
    const int frameBytes = 2 * channels;
    // sound mixed once the recording ended is not part of it
    const long long end = m_endUs.load();
    int length = block->size();
    if (end >= 0) {
        const long long before = (end - block->micros()) * bytesPerSecond / 1000000;
        length = int(std::clamp<long long>(before - before % frameBytes, d.cutBytes, block->size()));
    }
    if (length <= d.cutBytes) {
        delete block;
        return true;
    }
    if (d.silenceBytes > 0) {
        if (d.silenceBytes >= bytesPerSecond / 20)
            qInfo() << "LibEncoder: no sound for" << double(d.silenceBytes) / bytesPerSecond
                    << "s; the gap is recorded as silence";
        putSilence(bus, d.silenceBytes / frameBytes, channels, d.tempo);
    }
    const int bytes = length - d.cutBytes;
    const unsigned frames = unsigned(std::max(0, bytes) / frameBytes);
    if (frames > 0) {
        // the stage works on float samples
        std::vector<float>& in = m_floatIn[bus];
        in.resize(size_t(frames) * unsigned(channels));
        const int16_t* samples = reinterpret_cast<const int16_t*>(block->data() + d.cutBytes);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = samples[i] / 32768.0f;
        putIntoTempo(bus, in.data(), frames, channels, d.tempo);
        handOnTempo(bus, unsigned(block->size() / frameBytes), channels, bytesPerSecond, fps);
    }
    delete block;
    return true;
}

bool LibEncoder::recordsFile() const
{
    QMutexLocker lock(&m_listLock);
    for (IEncoder* e : m_encoders) {
        auto* enc = dynamic_cast<Encoder*>(e);
        if (enc && enc->recordsFile())
            return true;
    }
    return false;
}

bool LibEncoder::initialize()
{
    m_startFaults.clear();
    // Every entry's codecs are made here, in order (entries with the same video settings share
    // one); then each opens its output on a thread of its own, and the ones that open run.
    std::vector<std::unique_ptr<Entry>> entries;
    QVector<Encoder*> prepared;
    for (CodecPreset* profile : m_profiles) {
        auto entry = std::make_unique<Entry>();
        profile->videoCodec()->encoderSlot = 0;
        entry->network = settingsFromPreset(*profile).stream.enabled;
        entry->encoder = new Encoder;
        if (stopRequested() || !entry->encoder->prepare(this, profile, true, prepared)) {
            const OutputFaultKind kind = entry->encoder->fault();
            entry->fault = kind == OutputFaultKind::None ? OutputFaultKind::EncoderFailed : kind;
            entry->state = EntryState::Failed;
            delete entry->encoder;
            entry->encoder = nullptr;
        } else {
            // which output drives a shared codec is settled as they run
            entry->encoder->setDrivesVideoCodec(false);
            // the clock places the frames; the output does not second-guess their time
            entry->encoder->setClockKept(m_keepTime);
            prepared.append(entry->encoder);
        }
        entries.push_back(std::move(entry));
    }
    m_unsettled.store(int(entries.size()));
    {
        QMutexLocker lock(&m_entryLock);
        m_entries = std::move(entries);
        for (size_t i = 0; i < m_entries.size() && !m_openersEnded; ++i)
            if (m_entries[i]->state == EntryState::Connecting)
                m_entries[i]->opener = std::thread([this, i] { openEntry(int(i)); });
    }
    return startEntries();
}

void LibEncoder::clearQueue()
{
    for (int bus = 0; bus < 3; ++bus) {
        m_audioQueues[bus].clear();
        m_videoQueues[bus].clear();
        m_hardwareQueues[bus].clear();
    }
}

OutputFaultKind LibEncoder::probeStream(const CodecPreset* profile)
{
    if (!profile->streaming()->enabled)
        return OutputFaultKind::None;
    const OutputSettings s = settingsFromPreset(*profile);
    QString host;
    quint16 port = 0;
    const QUrl url(s.stream.url);
    // Only targets reached over TCP at a remote host are probed: SRT and UDP are not TCP,
    // listeners have no remote host, and a probe would use up a one-shot receiver.
    if (!StreamTarget::probeTarget(s.stream, &host, &port))
        return OutputFaultKind::None;
    QTcpSocket socket;
    socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // waited for in short slices, so a stop() meanwhile is not held up
    QElapsedTimer clock;
    clock.start();
    bool connected = false;
    while (!connected && clock.elapsed() < m_probeTimeoutMs && !stopRequested())
        connected = socket.waitForConnected(std::min<int>(50, std::max<int>(1, m_probeTimeoutMs - int(clock.elapsed()))));
    if (!connected) {
        qWarning().noquote() << "LibEncoder" << url.scheme() << host << port << socket.state();
        OutputFaultKind kind = OutputFaultKind::HostTimedOut;
        if (socket.error() == QAbstractSocket::ConnectionRefusedError)
            kind = OutputFaultKind::HostRefused;
        else if (socket.error() == QAbstractSocket::HostNotFoundError)
            kind = OutputFaultKind::HostNotFound;
        socket.abort();
        return kind;
    }
    qDebug().noquote() << url.scheme() << host << port << "Connected...";
    socket.disconnectFromHost();
    socket.close();
    return OutputFaultKind::None;
}

void LibEncoder::takeFromTheStart()
{
    if (!m_keepTime)
        return;
    bool records = false;
    for (const CodecPreset* p : m_profiles) {
        const OutputSettings s = settingsFromPreset(*p);
        records = records || (s.local.enabled && !s.stream.enabled);
    }
    // A stream alone waits for its server: on air its picture stays close behind the program.
    if (!records)
        return;
    m_buses.clear();
    for (const CodecPreset* p : m_profiles) {
        const int bus = p->videoSource;
        const OutputSettings s = settingsFromPreset(*p);
        if (!m_buses.contains(bus))
            m_buses.append(bus);
        if (bus >= 0 && bus <= 2 && s.local.enabled && !s.stream.enabled)
            m_recordsBus[bus] = true;
    }
    std::sort(m_buses.begin(), m_buses.end());
    // The recording holds what was drawn from the click on.
    m_runsFromUs.store(m_startedUs);
    m_taking.store(1);
}

void LibEncoder::threadCallback()
{
    if (!initialize()) {
        reportStartFailure();
        return;
    }
    for (IEncoder* e : m_encoders) {
        if (!e->start()) {
            m_startFaults.push_back(faultOf(entryOf(e), OutputFaultKind::EncoderFailed, false));
            reportStartFailure();
            return;
        }
    }
    if (m_beforeTaking)
        m_beforeTaking([this] { return stopRequested(); });
    // the entries that could not start are told before the start of the others
    for (const OutputFault& fault : m_startFaults)
        emit outputFailed(fault);
    for (IEncoder* e : m_encoders)
        emit outputStarted(entryOf(e));
    m_runningSinceUs.store(av_gettime_relative());
    {
        // a stop() that came while the outputs were opening has lowered the flag for good
        QMutexLocker lock(&m_enqueueLock);
        if (!m_stopRequested) {
            // The recording runs from now, as its running time shows: it holds the frames drawn
            // from here on. Set before the flag is raised, so a frame drawn once the facade is
            // seen encoding is never taken for one before.
            if (m_keepTime && m_runsFromUs.load() < 0)
                m_runsFromUs.store(av_gettime_relative());
            m_encoding.store(1);
            m_taking.store(1);
        }
    }
    // Told once the frames are taken: a producer that hands its frames once it is told (a
    // preview movie, frame after frame as fast as it draws them) would otherwise lose those it
    // handed before this thread raised the flag.
    emit encoderResult(0);
    m_lastResult.store(0);

    const ProjectModel::AudioOutput& ao = *m_project.audioOutput();
    const int channels = std::max(1, ao.channels);
    const int bytesPerSecond = ao.channels * ao.sampleRate * ao.bitsPerSample / 8;
    const double fps = m_project.videoOutput()->frameRate > 0 ? m_project.videoOutput()->frameRate : 25.0;
    const int hwMode = m_project.processing()->encoderUsage;
    CodecPreset* master = masterCodecPreset();
    m_bytesPerSecond = bytesPerSecond;
    m_placement.assign(3, SoundPlacement(bytesPerSecond, 2 * channels));
    // Frames that waited go to the encoders in step, not all at once: a backlog handed on at
    // once (a second of frames taken while a first recording's outputs opened) has every
    // encoder and the x264 helper encode it flat out beside the engine, which on a loaded
    // machine holds the program. Each waits in the queues, bounded as they are, never dropped
    // for it; at the end they go as fast as the encoders take them.
    const long long spacingUs = handSpacingMicros(m_keepTime, fps);
    long long nextHandUs = 0;

    while (true) {
        takeSettledEntries();
        const long long nowUs = av_gettime_relative();
        const bool framesDue = spacingUs <= 0 || m_worker->isExitThread() || nowUs >= nextHandUs;
        bool handed = false;
        for (int bus : m_buses) {
            if (bus < 0 || bus > 2)
                continue;
            if (hwMode == 1) {
                // the texture handles are the producer's own, valid for its ring's depth: never held
                if (m_hardwareQueues[bus].count() > 0) {
                    VideoQueue* f = m_hardwareQueues[bus].pop();
                    for (IEncoder* e : m_encoders)
                        if (e->isHWSupport() && e->codecPreset()->videoSource == bus)
                            e->enqueueVideo(f->data(), f->width(), f->height(), f->format(), f->timeStamp());
                    delete f;
                }
                if (framesDue && m_videoQueues[bus].count() > 0) {
                    HeldFrame* f = takeFrame(bus);
                    for (IEncoder* e : m_encoders)
                        if (!e->isHWSupport() && e->codecPreset()->videoSource == bus)
                            handTo(e, f);
                    handedOn(bus, f);
                    m_videoHanded = true;
                    handed = true;
                }
            } else if (framesDue && m_videoQueues[bus].count() > 0) {
                HeldFrame* f = takeFrame(bus);
                for (IEncoder* e : m_encoders)
                    handTo(e, f);
                handedOn(bus, f);
                m_videoHanded = true;
                handed = true;
            }
        }
        if (handed)
            nextHandUs = nowUs + spacingUs;
        for (int bus : m_buses) {
            if (bus < 0 || bus > 2 || m_audioQueues[bus].count() == 0)
                continue;
            // The sound since the recording began waits for the first frame: the outputs take
            // sound only once they have a picture.
            if (m_keepTime && !m_videoHanded) {
                while (m_audioQueues[bus].count() > kSoundBeforeFrameBlocks)
                    delete m_audioQueues[bus].pop();
                continue;
            }
            if (m_keepTime) {
                // placed by its time once the blocks after it have come (all of them at the end)
                if (m_tempo[bus])
                    placeSound(bus, bytesPerSecond, channels, fps, m_worker->isExitThread());
                else
                    delete m_audioQueues[bus].pop();
                continue;
            }
            AudioQueue* block = m_audioQueues[bus].pop();
            soundtouch::SoundTouch* stage = m_tempo[bus];
            if (stage && block) {
                double tempo = m_stageTempo[bus];
                if (master && !*master->transcoding()) {
                    // the block in hand has come, like those still queued
                    const int reference = m_buses.front();
                    const unsigned long long inHand = bus == reference ? unsigned(std::max(0, block->size())) : 0u;
                    tempo = synchronizeAudio(cameAudioBytes(reference), inHand);
                }
                const int bytes = block->size();
                const unsigned frames = unsigned(bytes / (2 * channels));
                // the stage works on float samples
                std::vector<float>& in = m_floatIn[bus];
                in.resize(size_t(frames) * channels);
                const int16_t* samples = reinterpret_cast<const int16_t*>(block->data());
                for (size_t i = 0; i < in.size(); ++i)
                    in[i] = samples[i] / 32768.0f;
                putIntoTempo(bus, in.data(), frames, channels, tempo);
                handOnTempo(bus, frames, channels, bytesPerSecond, fps);
            }
            delete block;
        }
        if (m_worker->isExitThread()) {
            bool empty = true;
            for (int bus = 0; bus < 3; ++bus)
                empty = empty && m_videoQueues[bus].count() == 0
                        && (m_audioQueues[bus].count() == 0 || (m_keepTime && !m_videoHanded));
            if (empty)
                break;
        }
        // Sleeps until a frame or a block of sound comes (or the end), or until the turn of a
        // frame that waits for it: the queueing calls wake it, and a wake while it was busy is
        // kept.
        if (!hasQueuedWork(framesDue)) {
            bool waiting = false;
            for (int bus : m_buses)
                waiting = waiting || (bus >= 0 && bus <= 2 && m_videoQueues[bus].count() > 0);
            const long long untilUs = nextHandUs - av_gettime_relative();
            m_worker->waitThread(!waiting ? ULONG_MAX : untilUs > 0 ? (unsigned long)(untilUs / 1000 + 1) : 0);
        }
    }
    flushTempo(bytesPerSecond, channels);
    lowerEncodingFlag(false);
}

void LibEncoder::handOnTempo(int bus, unsigned frames, int channels, int bytesPerSecond, double fps)
{
    soundtouch::SoundTouch* stage = m_tempo[bus];
    const int bytes = int(frames) * 2 * channels;
    if (!stage || frames == 0)
        return;
    if (m_receive[bus].size() < size_t(bytes))
        m_receive[bus].resize(size_t(bytes)); // blocks may be larger than the project block
    std::vector<float>& out = m_floatOut[bus];
    out.resize(size_t(frames) * unsigned(channels));
    const bool reference = bus == m_buses.front();
    while (stage->numSamples() >= frames) {
        const unsigned got = stage->receiveSamples(out.data(), frames);
        if (got < frames)
            break;
        int16_t* dst = reinterpret_cast<int16_t*>(m_receive[bus].data());
        for (size_t i = 0; i < size_t(frames) * unsigned(channels); ++i)
            dst[i] = int16_t(std::clamp(out[i] * 32768.0f, -32768.0f, 32767.0f));
        for (IEncoder* e : m_encoders)
            if (e->codecPreset()->videoSource == bus)
                e->enqueueAudio(m_receive[bus].data(), bytes);
        m_clockAudioBytes[bus] += unsigned(bytes);
        if (reference) {
            m_sync.audioBytesIn += uint64_t(bytes);
            const double perFrame = double(bytesPerSecond) / fps;
            m_sync.audioFramesIn = perFrame > 0 ? uint64_t(double(m_sync.audioBytesIn) / perFrame) : 0;
        }
    }
}

void LibEncoder::flushTempo(int bytesPerSecond, int channels)
{
    // The sound the tempo stages still hold ends the recording, every sample that came: with the
    // clock kept, as much as was placed (the stage's flush pads what it gives out).
    const int frameBytes = 2 * std::max(1, channels);
    if (m_keepTime && (bytesPerSecond <= 0 || !m_videoHanded))
        return;
    for (int bus : m_buses) {
        soundtouch::SoundTouch* stage = bus >= 0 && bus <= 2 ? m_tempo[bus] : nullptr;
        unsigned long long due = ULLONG_MAX;
        if (stage && m_keepTime)
            due = (unsigned long long)m_placement[size_t(bus)].placedBytes() / unsigned(frameBytes)
                  * unsigned(frameBytes);
        if (!stage || m_clockAudioBytes[bus] >= due)
            continue;
        stage->flush();
        std::vector<float>& out = m_floatOut[bus];
        const unsigned chunk = 1024;
        out.resize(size_t(chunk) * unsigned(channels));
        m_receive[bus].resize(std::max(m_receive[bus].size(), size_t(chunk) * unsigned(frameBytes)));
        while (m_clockAudioBytes[bus] < due) {
            const unsigned want = unsigned(std::min<unsigned long long>(chunk, (due - m_clockAudioBytes[bus]) / unsigned(frameBytes)));
            const unsigned got = want > 0 ? stage->receiveSamples(out.data(), want) : 0;
            if (got == 0)
                break;
            int16_t* dst = reinterpret_cast<int16_t*>(m_receive[bus].data());
            for (size_t i = 0; i < size_t(got) * unsigned(channels); ++i)
                dst[i] = int16_t(std::clamp(out[i] * 32768.0f, -32768.0f, 32767.0f));
            const int bytes = int(got) * frameBytes;
            for (IEncoder* e : m_encoders)
                if (e->codecPreset()->videoSource == bus)
                    e->enqueueAudio(m_receive[bus].data(), bytes);
            m_clockAudioBytes[bus] += unsigned(bytes);
            if (bus == m_buses.front())
                m_sync.audioBytesIn += uint64_t(bytes);
        }
        stage->clear();
    }
}
