#pragma once
// Entry point of the encoding library for everything that records or streams the engine's
// output. A caller adds one codec profile per output (an entry) and starts the facade; a worker
// thread makes one output encoder per entry, and each entry opens its file or connects to its
// server on a thread of its own, so an entry whose server takes its time (up to its time-out)
// holds back no other. The facade runs once every file is open and one entry is: the streams
// still connecting join as they connect. It reports with encoderResult(int): 0 when it runs, -1
// when no entry could start or, later, once no entry is left running or to come. Each entry that
// runs is told with outputStarted(int) (those open at the start before the 0), each that fails
// once with outputFailed(OutputFault) (before the -1 it may lead to): a running output that fails
// stops alone, the others go on. A recording that runs to the stop is told with
// outputClosed(OutputFault) once finish() has closed its file: what the file holds. While it runs, the facade takes read-back frames and mixed
// audio per source bus and feeds the encoders of each bus, keeping audio in step with video
// through a tempo stage.
//
// Every frame is copied once as it comes in (HeldFrame) and shared by the outputs it goes to,
// so the producer may write its read-back ring again however far an output lags.
//
// Faults stay with their output: each bus queue is bounded when a frame is queued (the oldest
// goes, counted in the sync record's outputDrops; a bus a live recording takes holds seconds of
// frames first, so the recording keeps them all), the worker never waits for a network write,
// and stop() aborts whatever makes no progress for a short grace, so it returns promptly
// whatever a peer does, while a healthy output slowed by a loaded machine still finishes; a
// frame the x264 helper holds is waited for within the helper's own bound (a late helper is
// not a hung one), and what a stop cuts off is not told as a failure. With keepTime on (the engine's live recording and streaming) the outputs run on the
// clock from the first frame they keep: one drawn before the start (a recording's; a stream
// alone's, before the moment its outputs run) is left out (as are the frames the start skips),
// the first kept one is the file's time 0 and each frame after
// it goes into the period of the engine's pulse it was drawn for (by its tick with no pulse:
// PeriodSlots), a period the engine rendered no frame
// for is made up by repeating the last picture (its hardware picture too), and the sound is
// placed on the same clock by the moment each block of it stands for (SoundPlacement): a stall
// is held by both alike, a sound card's drift taken up by a gentle tempo, so every file runs at
// its own rate for the time recorded with its sound whole and in step; a stop ends the files at
// its moment. With keepTime off (frame-by-frame drivers and exports) nothing counts the clock
// and a recording must keep every frame: enqueueVideo() waits until the frames the facade and its
// recording outputs still hold leave room, and those outputs wait for their video threads in
// turn (Encoder::setBackPressure); streams still let frames go when they lag.

#include "libencoder/core/Encoder.h"
#include "libencoder/core/HeldFrame.h"
#include "libencoder/core/IEncoder.h"
#include "libencoder/core/LockedFifo.h"
#include "libencoder/core/OutputFault.h"
#include "libencoder/core/PeriodSlots.h"
#include "libencoder/core/SoundPlacement.h"

#include "libcommon/interfaces/AVSync.h"
#include "libcommon/media/AudioQueue.h"
#include "libcommon/media/VideoQueue.h"
#include "libcommon/presets/CodecPreset.h"
#include "libcommon/presets/ProjectPreset.h"

#include <QMap>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThread>
#include <QVector>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace soundtouch {
class SoundTouch;
}
struct TimeStamp;

class LibEncoder : public QObject, public IEncodingStatus, public IEncoderList {
    Q_OBJECT
public:
    LibEncoder();
    ~LibEncoder() override;

    // The facade owns the profile from now on. Profiles are added before start().
    void addCodecProfile(CodecPreset* preset);
    // The profiles added, in order (read before start(), or by its own threads).
    const std::vector<CodecPreset*>& profiles() const { return m_profiles; }

    // Takes the project's settings from the first profile (the frame rate the frames are placed
    // by, the queues' depths, the sound's format), then the frames and sound from fromMicros on
    // (the click that started it, on the clock of the frames' ticks; -1: now), while a worker
    // thread makes and opens the outputs. False with no profile.
    bool start(int skipFrames, long long fromMicros = -1);
    // endTaking() and then finish().
    void stop();
    // The recording ends at this moment (the operator's click): with the clock kept, no frame
    // ticked from now on and no sound after it is part of it, while the frames ticked before it
    // that are still on their way from the read-back are taken as they come, until endTaking().
    // A running output's end is told at this moment. The first call's moment stands. Quick, any
    // thread.
    void markEnd();
    // The recording ends here, or at the moment markEnd() marked: no frame or sound is taken any
    // more (live, the periods the clock still owes up to the end are the last picture again,
    // queued first) and a producer waiting for room is let go; a running output's end is told
    // at that moment, however long finish() takes. Quick: nothing waits for an encoder.
    void endTaking();
    // What is queued is encoded and the outputs are closed, so the files are whole when it
    // returns; an output that makes no progress for the grace time is aborted. Any thread may
    // call it once endTaking() has been called, while nothing else uses the facade.
    void finish();
    void pause();
    bool isEncoding() const { return m_encoding.load() != 0; }
    // Frames and sound are taken. With the clock kept and a file recorded, from the start on
    // (the click): raised by start(), before the outputs open (a helper starting, a muxer
    // made), and the frames drawn meanwhile wait in the queues (bounded as a recording's are)
    // until the outputs run and take them in turn, each at its own time; while a producer
    // holds the start (holdTaking()) only once it lets it go. Otherwise with isEncoding(). A
    // start that fails lets the frames held go.
    bool isTaking() const { return m_taking.load() != 0 && m_takingGate->load(std::memory_order_acquire); }
    // Where frames are taken from the start on: none is taken until the gate returned is set
    // (any thread), as the producer sets it once what it reads back for the profiles is made.
    // Called before start(); the facade keeps its gate for its whole life.
    std::shared_ptr<std::atomic<bool>> holdTaking()
    {
        m_takingGate->store(false);
        return m_takingGate;
    }

    // frames[0][bus]: the read-back frame of bus 0..2 (or null), frames[1][bus]: the frame of
    // the hardware input path (a TEXTURE handle) or null.
    // shares[bus], where given and set, holds the bytes of frames[0][bus], which are then kept as
    // they are instead of copied (nobody writes a shared picture again).
    void enqueueVideo(unsigned char* (*frames)[3], QSize* sizes, int* formats, TimeStamp* stamp,
                      const FrameBytes* shares = nullptr);
    // blocks[bus]: one mixed block of size bytes (16-bit interleaved, project format) or null.
    // micros: the moment the blocks' first sample stands for, on the clock of the frames' ticks
    // (the system's monotonic one); 0 takes the moment they come.
    void enqueueAudio(unsigned char** blocks, int size, qint64 micros = 0);
    void encodingCallback(IEncodingCallback* callback);

    QVector<IEncoder*> encoders() override;
    CodecPreset* masterCodecPreset();
    QSet<int> requestSources(int hw);
    QSize requestMaxSize(int bus, const QSize& size, int hw);
    int requestMaxFormat(int bus, int format, int hw);
    AVSync* syncInfo() { return &m_sync; }
    // With the clock kept: the tick of the frame the files open with (their time 0), on the
    // system's monotonic clock; -1 until the first frame is kept.
    long long firstFrameMicros() const { return m_clockStartUs.load(); }
    // Frames of a bus still waiting in the facade (not yet handed to its encoders).
    int queuedVideoFrames(int bus) const { return bus >= 0 && bus < 3 ? m_videoQueues[bus].count() : 0; }
    // Blocks of sound of a bus still waiting in the facade.
    int queuedAudioBlocks(int bus) const { return bus >= 0 && bus < 3 ? m_audioQueues[bus].count() : 0; }
    // The handles of a bus's hardware pictures still waiting in the facade, oldest first.
    std::vector<unsigned char*> queuedHandles(int bus) const;

    static QMap<int, QString> availableContainers();
    static QMap<int, QString> availableVideoCodecs();
    static QMap<int, QString> availableAudioCodecs();
    static int codecIdFromName(const QString& name);
    static QString moduleVersion();

    void ecodingStatus(IEncoder* encoder, EncoderResult result) override;

    // What the tempo rule decides for a difference d = audio frames in - video frames in.
    struct TempoDecision {
        double tempo = 1.0;
        int videoAdjust = 0;  // added to the video frame count
        int silentFrames = 0; // frames of sound that never came, recorded as silence
    };
    static TempoDecision tempoFor(int d);
    // The tempo rule on the counters. The sound in is the reference bus's sound that came,
    // as the recording will hold it: cameBytes (what its tempo stage gives out or will for all
    // put into it, and the blocks still queued) and blockBytes (its block in hand); sound the
    // worker or the stage has not handed on yet is not missing. Frames whose sound never came
    // get silence in every bus's tempo stage, after the sound it holds and before the block in
    // hand, which goes with the newest frame: the silence stands where the sound was missing,
    // never inside sound that came.
    double synchronizeAudio(unsigned long long cameBytes, unsigned long long blockBytes);

    // Blocks of sound kept while the first frame has not come yet (about 2 s of mixer blocks).
    static constexpr int kSoundBeforeFrameBlocks = 100;
    // With the clock kept, frames that waited in the queues (those taken while the outputs
    // opened, a burst after a late read-back) go to the encoders this many times as fast as the
    // frame rate at most, in step with the frames that come meanwhile: one more a period.
    static constexpr double kCatchUpRate = 2.0;
    // The shortest time between two frames the worker hands on, in microseconds, at fps frames a
    // second with the clock kept (0: as soon as they come).
    static long long handSpacingMicros(bool keepTime, double fps)
    {
        return keepTime && fps > 0 ? (long long)(1e6 / fps / kCatchUpRate) : 0;
    }

    // The stream-host probe's connect time limit (milliseconds); tests shorten it.
    void setProbeTimeout(int ms) { m_probeTimeoutMs = ms; }
    // Live use: frames counted against the clock from the first one on (see above). Off for
    // exports and frame-by-frame drivers. Set before start().
    void setKeepTime(bool on) { m_keepTime = on; }
    bool keepsTime() const { return m_keepTime; }
    // Called on the worker once the outputs that open at the start are open and started, before
    // the first frame or sound is taken: the producer does there what it does only for an output
    // new to it (the first buffers of its read-back, the memory of the pictures it hands), so
    // the first frames of a first recording are handed as those of every later one. stopped()
    // turns true once the start is stopped meanwhile, and the call then returns at once. Set
    // before start().
    using BeforeTaking = std::function<void(const std::function<bool()>& stopped)>;
    void setBeforeTaking(BeforeTaking prepare) { m_beforeTaking = std::move(prepare); }
    // What a facade asks of the read-back before its outputs are made, as its profiles tell:
    // the program of each profile's bus, at the largest of their sizes, in NV12 (what the
    // encoders other than the hardware ones read).
    static QSet<int> profileSources(const std::vector<CodecPreset*>& profiles, int hw);
    static QSize profileMaxSize(const std::vector<CodecPreset*>& profiles, int bus, const QSize& size, int hw);
    static int profileMaxFormat(int format, int hw);
    // Frames that would have to be made up for a frame whose tick lies in period elapsedFrames
    // (from the first one's), when counted frames were handed on so far: -1 leaves it out (its
    // period has a frame), 0 hands it on once, n > 0 repeats the last picture n times before
    // it, so it takes its own period.
    static int clockRepeats(long long elapsedFrames, long long counted);

signals:
    void encoderResult(int code);
    void outputFailed(const OutputFault& fault);
    // A recording entry that ran to the stop has closed its file, at the end of finish() (on
    // its thread): the fault's kind is None, and it tells what the file holds as a fault's does.
    void outputClosed(const OutputFault& closed);
    // The entry (its place among the profiles, from 0) runs.
    void outputStarted(int entry);

private:
    class Worker;
    friend class Worker;
    // One entry on its way to running: prepared on the worker, opened on a thread of its own,
    // then joined to the encoders the worker feeds, or told as not started.
    enum class EntryState {
        Connecting, // its file or server is being opened
        Open,       // opened: it joins the encoders
        Failed,     // could not open: it is told
        Running,    // one of the encoders
        Told,       // told as not started
    };
    struct Entry {
        Encoder* encoder = nullptr; // the entry's own until it runs (null once it is gone)
        bool network = false;       // a stream target, which the start does not wait for
        EntryState state = EntryState::Connecting;
        OutputFaultKind fault = OutputFaultKind::None;
        std::thread opener;
    };
    void threadCallback();
    bool initialize(); // the outputs' encoders, by the project settings start() took
    // The opener's work: the entry's output opened and its host probed.
    void openEntry(int index);
    // Another entry that runs or may yet has the encoder's video codec (under m_entryLock).
    bool codecShared(Encoder* encoder) const;
    // The start: waits until every entry is settled, or one is open and only streams are still
    // connecting; the open ones join. False when none is open (or a stop came).
    bool startEntries();
    // The running worker's side: entries that opened join, those that failed are told.
    void takeSettledEntries();
    // The entry that opened late becomes one of the encoders; false when it does not start.
    bool joinEntry(int index, Encoder* encoder);
    // Stops the openers (the entries still connecting give up at once) and waits for them.
    void endOpeners();
    // The encoders of the entries that never ran.
    void releaseEntries();
    int entryOf(const IEncoder* encoder) const;
    // start(), with the clock kept and a file recorded: the frames drawn from now on are taken
    // while the outputs open (the buses are the profiles' until the outputs settle them).
    void takeFromTheStart();
    // Taking, with the outputs not yet running: the read-back is asked for by the profiles.
    bool asksByProfiles() const { return m_taking.load() != 0 && m_encoding.load() == 0; }
    void clearQueue();
    // Live use, at stop: the frames the clock still owes up to the stop, as the last picture
    // (under m_enqueueLock).
    void makeUpToTheClock();
    // stopping: also keeps the worker from raising the flag once its outputs are open
    void lowerEncodingFlag(bool stopping);
    void lowerEncodingFlagLocked(bool stopping); // under m_enqueueLock
    // The fault of a stream entry whose server does not take a connection; None when it does
    // or when its target is not probed.
    OutputFaultKind probeStream(const CodecPreset* profile);
    void wakeWorker();
    // The worker sleeps for at most ms or until woken.
    void sleepWorker(unsigned long ms);
    // Frames (with framesDue) or due sound in the queues: the worker goes round again before it
    // sleeps.
    bool hasQueuedWork(bool framesDue) const;
    void endWorker();
    bool stopRequested();
    void reportStartFailure();
    // encoderResult(-1) once: the start failed, or no output is left running or to come.
    void reportEnd();
    // The fault of the output of an entry, as the operator is told it.
    OutputFault faultOf(int entry, OutputFaultKind kind, bool running) const;
    // Queues an entry; past limit entries the oldest go (counted in outputDrops and logged).
    template <typename Frame>
    void pushBounded(LockedFifo<Frame>& queue, Frame* entry, int limit);
    // The frames a bus queue holds: the project's output queue size, and as many as a live
    // recording's own queue holds (seconds of frames, Encoder::queueLimitFor) where a file is
    // recorded from the bus with the clock kept, so a worker the machine holds up for a while
    // loses none of them.
    int videoQueueLimit(int bus, int width, int height) const;
    // Some output records a file (its stop lets it write every frame while it moves).
    bool recordsFile() const;
    // Frame-by-frame runs: back-pressure for an encoder that records (or drives the codec of
    // one that does), set before it starts.
    void setBackPressure(Encoder* encoder);
    // Frames of a bus the producer handed in that the facade and its waiting encoders still
    // refer to.
    int framesHeld(int bus);
    unsigned long long outputProgress();
    // Frame-by-frame runs: waits (without m_enqueueLock) until a new frame fits the ring.
    void waitForRoom();
    void wakeProducer();
    // The worker's side: the oldest frame of a bus, and that frame handed to every encoder.
    // At the end: what the tempo stages hold is handed on, all of it (up to what was placed,
    // with the clock kept).
    void flushTempo(int bytesPerSecond, int channels);
    // With the clock kept: the bus's oldest block of sound placed on the file's time line, when
    // the blocks queued after it let it be judged (or the worker ends); false when it waits.
    bool placeSound(int bus, int bytesPerSecond, int channels, double fps, bool ending);
    // The bus's oldest block and those queued after it, up to the look-ahead.
    std::vector<SoundPlacement::Block> soundWindow(int bus) const;
    // The sound of a bus that came, as the recording will hold it: what its tempo stage gives
    // out or will, and its queued blocks, in bytes (worker).
    unsigned long long cameAudioBytes(int bus) const;
    // Puts sample frames into a bus's tempo stage at the tempo, counted (worker).
    void putIntoTempo(int bus, const float* samples, unsigned frames, int channels, double tempo);
    // What a bus's tempo stage gives out, in whole blocks of frames sample frames, to the
    // bus's encoders, counted as handed on (worker).
    void handOnTempo(int bus, unsigned frames, int channels, int bytesPerSecond, double fps);
    // Silence into a bus's tempo stage, after what it holds: sampleFrames as the recording
    // holds them at tempo (worker).
    void putSilence(int bus, long long sampleFrames, int channels, double tempo);
    HeldFrame* takeFrame(int bus);
    // The frame to one output: an output of this library shares the facade's copy.
    void handTo(IEncoder* encoder, HeldFrame* frame);
    void handedOn(int bus, HeldFrame* frame);

    std::unique_ptr<Worker> m_worker;
    // the running outputs; only the worker adds to it (guarded by m_listLock for the readers
    // on other threads), and none leaves it before finish()
    std::vector<IEncoder*> m_encoders;
    mutable QMutex m_listLock;
    std::vector<CodecPreset*> m_profiles;
    std::vector<std::unique_ptr<Entry>> m_entries; // one per profile, in their order
    // the entries' states, their encoders while they are theirs, the openers' start
    mutable QMutex m_entryLock;
    bool m_openersEnded = false; // no opener starts any more
    QSet<IVideoCodec*> m_drivenCodecs; // codecs a running output encodes with (the worker's)
    std::atomic<bool> m_entryNews{false}; // an entry settled since the worker last looked
    std::atomic<int> m_unsettled{0};      // entries neither running nor told
    LockedFifo<AudioQueue> m_audioQueues[3];
    // the read-back frames, copied once as they come in (the read-back ring is written again
    // while outputs lag), shared by every output they are handed to
    LockedFifo<HeldFrame> m_videoQueues[3];
    LockedFifo<VideoQueue> m_hardwareQueues[3];
    soundtouch::SoundTouch* m_tempo[3] = {nullptr, nullptr, nullptr};
    std::vector<float> m_floatIn[3];
    std::vector<float> m_floatOut[3];
    std::vector<unsigned char> m_receive[3];
    AVSync m_sync;
    ProjectPreset m_project;
    std::atomic<int> m_encoding{0};
    std::atomic<int> m_taking{0}; // raised and lowered under m_enqueueLock
    long long m_startedUs = -1;   // the moment the start was asked for (under m_enqueueLock)
    // Held by the enqueue calls while they check the encoding flag, queue and wake the worker,
    // and wherever the flag is raised or lowered: once stop() has lowered it no caller is still
    // queueing a frame or touching the worker.
    QMutex m_enqueueLock;
    bool m_stopRequested = false; // guarded by m_enqueueLock
    std::atomic<int> m_skip{0};
    QVector<int> m_buses; // source buses of all profiles, in the order first seen
    std::atomic<int> m_lastResult{-2};
    std::atomic<bool> m_resultSent{false};
    // the entries that could not start and why (the worker's own, before the result is sent)
    std::vector<OutputFault> m_startFaults;
    // outputs that failed while running, each told once
    QMutex m_faultLock;
    QSet<IEncoder*> m_failed;
    std::atomic<long long> m_runningSinceUs{-1};
    int m_probeTimeoutMs = 1000;
    BeforeTaking m_beforeTaking;
    // open but while a producer holds the start (holdTaking)
    const std::shared_ptr<std::atomic<bool>> m_takingGate = std::make_shared<std::atomic<bool>>(true);
    // clock-kept frames
    bool m_keepTime = false;
    // the run's time 0, a recording's Record click, a stream's outputs running: frames drawn
    // before are left out, and a stop is told on the time from it
    std::atomic<long long> m_runsFromUs{-1};
    std::atomic<long long> m_clockStartUs{-1}; // the tick of the first frame kept: the file's time 0
    PeriodSlots m_slots{25.0}; // the periods of the file's places (under m_enqueueLock)
    // where the ticks of the file's first period come: the sound's time 0
    std::atomic<long long> m_timeZeroUs{-1};
    std::atomic<long long> m_endUs{-1}; // the moment the recording was stopped (markEnd, endTaking)
    long long m_clockFrames = 0; // frames handed on, repeats included
    struct Last {
        FrameBytes bytes;
        int width = 0;
        int height = 0;
        int format = 0;
        TimeStamp stamp;
    };
    Last m_last[3]; // each bus's last frame (under m_enqueueLock)
    struct LastHandle {
        unsigned char* handle = nullptr;
        TimeStamp stamp;
    };
    LastHandle m_lastHandle[3]; // each bus's last hardware picture (under m_enqueueLock)
    // a file is recorded from the bus with the clock kept (set before the flag is raised)
    bool m_recordsBus[3] = {false, false, false};
    // frame-by-frame runs: the producer waiting for room
    QMutex m_roomMutex;
    QWaitCondition m_room;
    std::atomic<int> m_inHand[3] = {{0}, {0}, {0}}; // the worker holds a frame of the bus
    std::atomic<unsigned long long> m_handed{0};   // frames the worker handed to encoders
    bool m_stalled = false; // the last wait ended for want of progress (producer thread)
    unsigned long long m_stallProgress = 0;
    // bytes of each bus's sound handed on to its encoders (worker)
    unsigned long long m_clockAudioBytes[3] = {0, 0, 0};
    // with the clock kept: where each bus's sound goes (worker; made once the project is known)
    std::vector<SoundPlacement> m_placement;
    int m_bytesPerSecond = 0; // of the project's sound (worker)
    // Bytes of sound each bus's tempo stage gives out, or will, for all put into it: each put
    // counts its length over the tempo it went in at, as the stage itself does (worker).
    double m_stageSound[3] = {0.0, 0.0, 0.0};
    double m_stageTempo[3] = {1.0, 1.0, 1.0}; // the tempo each stage works at (worker)
    bool m_videoHanded = false;
    // frames let go for a full bus queue, logged at most once a second
    QElapsedTimer m_dropLog;
    int m_dropsUnlogged = 0;
};
