#pragma once
// One output: raw frames and audio blocks in, one recording file (split by time when asked) or
// one network stream out. A video and an audio thread do the work; callers only queue.
//
// No caller waits for a network write: the queueing calls and the drop counters take no lock a
// blocking write holds, and outputs that share one video codec each get the packets through a
// bounded queue and a writer thread of their own, so one stalled stream never holds back the
// recording beside it. stop() aborts the muxer and codec of an output that makes no progress for
// a short grace (the destructor: still busy finishing after it), so a stalled server or a hung
// helper cannot hold them.
//
// Every queued frame is the output's own (HeldFrame): a producer may write its buffer again
// as soon as the queueing call returns.
//
// A full video queue lets its oldest frame go (counted in outputDrops and logged): on air the
// picture must go on; a live recording's queue first holds seconds of frames (within a memory
// bound, see queueLimitFor), so a recording keeps every frame of an encoder slow for a while. With
// back-pressure on (frame-by-frame runs and exports, where no clock waits) the queueing call
// waits for the video thread instead, so a recording keeps every frame; it stops waiting only
// when the output stops, fails or makes no progress at all for kStallMs, and only then drops.

#include "libencoder/core/EncoderThreads.h"
#include "libencoder/core/HeldFrame.h"
#include "libencoder/core/IEncoder.h"
#include "libencoder/core/LockedFifo.h"
#include "libencoder/core/OutputFault.h"
#include "libencoder/core/OutputSettings.h"

#include "libcommon/media/AudioQueue.h"
#include "libcommon/media/VideoQueue.h"
#include "libcommon/presets/CodecPreset.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QVector>
#include <QWaitCondition>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AVResampler;
class IMuxer;
class Interlace;

struct VideoPacketState {
    unsigned long long written = 0;
    unsigned size = 0;
    unsigned key = 0;
    long long pts = -1;
    long long dts = -1;
    std::vector<unsigned char> buffer;
    unsigned long long delayFrames = 0;
};

struct AudioPacketState {
    unsigned size = 0;
    std::vector<unsigned char> buffer;
    int leadBlocks = 0;
};

// Implemented by the encoding facade: the encoders made so far, for codec sharing.
class IEncoderList {
public:
    virtual ~IEncoderList() = default;
    virtual QVector<IEncoder*> encoders() = 0;
};

class Encoder : public IEncoder, public IVideoThread, public IAudioThread {
public:
    Encoder();
    ~Encoder() override;

    bool isHWSupport() override;
    // prepare() and openOutput(); with share, the video codec of one of the status's encoders
    // with the same video settings is shared.
    bool initialize(IEncodingStatus* status, CodecPreset* preset, bool share) override;
    // The output's codecs, without its file or stream: quick, nothing waits on a disk or a
    // server. With share, the video codec of one of others with the same video settings and
    // source bus is taken instead of a new one (this encoder then does not drive it).
    bool prepare(IEncodingStatus* status, CodecPreset* preset, bool share, const QVector<Encoder*>& others);
    // Opens the file or connects to the server (a stream may wait up to its time-out; stop()'s
    // abort ends the wait). Once, after prepare() and before start(); false with fault() set.
    bool openOutput();
    // Whether this encoder's video thread encodes for every output of its codec (false: it
    // takes the packets of another that does). Before start().
    void setDrivesVideoCodec(bool drives);
    // Outputs still connecting may take this output's codec once it runs: its packets go
    // through queues from the start, as with siblings. Before start().
    void setSiblingsMayJoin(bool may);
    // This output takes the packets of a codec that runs already: it writes from the next key
    // frame on (the caller asks the codec for one once the output is listed), its pictures
    // timed from the first packet it is given. Before start().
    void startAtKeyFrame();
    bool checkTimeSplit() override;
    bool start() override;
    bool stop() override;
    // After stop(): the file is finished (its trailer, its single index) or the stream's end
    // sent, within a grace for a peer that takes nothing; the muxer stays to tell what its file
    // holds (currentFile(), recordedMs()). Once; the destructor does it where nobody did.
    void closeOutput();
    bool pause() override { return true; }
    void abortMuxer() override;
    // Aborts the muxer (one being opened too) and the own codec; muxers made later start aborted.
    // For a stop only: what fails from it on is not told as a failure.
    void abortForStop();
    // Aborts the muxer only (an open that waits on its server ends at once), not the codec,
    // which a running output may use.
    void abortOpening();
    void enqueueVideo(unsigned char* data, int width, int height, int format) override;
    void enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp* stamp) override;
    // The time-stamped enqueue of a frame the caller already holds a copy of (shared, not
    // copied again); data is the picture itself where bytes is null (a TEXTURE handle).
    void enqueueHeldVideo(const FrameBytes& bytes, unsigned char* data, int width, int height, int format,
                          TimeStamp* stamp);
    void enqueueAudio(unsigned char* data, int size) override;
    void encodingCallback(IEncodingCallback* callback) override { m_callback.store(callback); }
    CodecPreset* codecPreset() override { return &m_profile; }
    AVSync* getSyncInfo() override { return &m_sync; }
    IVideoCodec* videoCodec() override { return m_videoCodec; }
    IAudioCodec* audioCodec() override { return m_audioCodec.get(); }
    VideoPacketState* videoPacketState() override { return &m_videoPacket; }
    AudioPacketState* audioPacketState() override { return &m_audioPacket; }

    virtual bool writeVideoMuxer(unsigned char* data, unsigned size, unsigned key, long long pts, long long dts,
                                 unsigned index);
    virtual void writeVideoInputDrop();
    virtual void writeVideoOutputDrop();

    void videoThread() override;
    void audioThread() override;

    // Copies of one time-stamped frame for a profile frame rate: inputTime already advanced by
    // this frame, framesIn the frames queued so far.
    static int pacedCopies(double inputTime, unsigned long long framesIn, double profileRate);
    // A time split is due at a key frame once the file's frames, in seconds rounded to the
    // nearest second, reach splitTime.
    static bool splitDue(long long frames, double fps, int splitTime);
    // Steps of the time-stamped enqueue without queueing (diagnostics).
    int synchronizeVideo(int* drop, int* repeat);

    // Frame-by-frame use: a full video queue holds the queueing call until the video thread has
    // taken a frame (see above). `released` runs on the video thread each time it has let go
    // of a queued frame. Set before start().
    void setBackPressure(bool on, std::function<void()> released = {});
    bool backPressure() const { return m_backPressure; }
    // The caller places every frame on the clock (repeating where the engine missed one) and
    // holds the sound to the same clock: the sync sample only measures, it never lets a frame
    // go from the timeline. Set before start().
    void setClockKept(bool on) { m_clockKept = on; }
    // Frames of the caller this output still refers to: queued ones and the one being encoded.
    int heldFrames() const { return m_videoQueue.count() + m_taking.load(); }
    // How long a waiting queueing call gives an output that makes no progress at all.
    static constexpr int kStallMs = 5000;
    // The longest the audio thread sleeps without a wake.
    static constexpr unsigned long kAudioWaitBoundMs = 100;
    // Frames a queue holds before its oldest goes: the project's output queue size, and for a
    // live recording (clock kept) kRecordingQueueSeconds of frames within kRecordingQueueBytes,
    // since its frames are its own copies and every one of them goes into the file.
    static int queueLimitFor(bool recording, int projectQueue, double fps, int width, int height);
    static constexpr double kRecordingQueueSeconds = 10.0;
    static constexpr long long kRecordingQueueBytes = 1024LL * 1024 * 1024;
    int queueLimit() const;

    bool sharesVideoCodec() const { return m_sharedVideoCodec; }
    int videoQueueCount() const { return m_videoQueue.count(); }
    int audioQueueCount() const { return m_audioQueue.count(); }
    const OutputSettings& settings() const { return m_settings; }
    // The output is a file (not a stream): it keeps every frame it is given.
    bool recordsFile() const { return m_settings.local.enabled && !m_settings.stream.enabled; }
    // Why this output could not start or stopped; None while it runs. Readable from any thread.
    OutputFaultKind fault() const { return OutputFaultKind(m_fault.load()); }
    // Grows with every frame encoded or let go, every packet written and every sound block
    // taken: a stop that sees it move is still finishing, not stuck.
    unsigned long long progress() const { return m_progress.load(); }
    // What a stop watches: progress(), and it also moves while a frame is inside the codec: an
    // in-process codec only ever computes (a loaded machine slows it), and the helper's codec
    // waits for its answer only for its bound (HelperAnswers) and then fails by itself; only a
    // network peer stalls without a bound of its own.
    std::function<unsigned long long()> stopProgress();
    // The file of the current muxer (empty for streams).
    QString currentFile() const;
    // Some picture of this output is in a file that plays (or was sent): false when a recording
    // wrote nothing that is kept.
    bool recordedPictures() const;
    // The length of the pictures in the recording file a failure or closeOutput() closed, in
    // milliseconds; -1 while it is open, and where it was cut back (a full disk) or is a stream.
    long long recordedMs() const;

private:
    struct QueuedPacket {
        std::vector<unsigned char> data; // empty: a frame the codec dropped
        unsigned key = 0;
        long long pts = -1;
        long long dts = -1;
    };
    // A packet of the shared codec for this output's writer thread. Bounded: when the writer
    // falls behind (a stalled stream) the queue is let go and writing resumes at a key frame;
    // a recording with back-pressure waits for its writer first.
    void queuePacket(const unsigned char* data, unsigned size, unsigned key, long long pts, long long dts);
    void writerLoop();
    void stopWriter();
    void applyPendingNulls();
    // A frame the codec's rate control dropped: no packet, but its time passes in the file.
    void writeVideoCodecDrop();
    // Tells the failure once it is noted: a recording's file is closed first (so it plays as it
    // is and the operator is told what it holds), and from then on the output takes nothing.
    // waitForWriter: called on a thread that holds no lock of this output's after its codec
    // broke; the writer first writes the packets encoded before.
    void reportFailure(bool waitForWriter = false);
    // The codec this output takes the packets of (a sibling drives it) broke: no more pictures.
    void sharedCodecFailed();
    // drain: the writer first writes what it was given (under no lock of this output's).
    void closeFailedFile(bool drain);
    bool initMuxer();
    bool encodeVideo(unsigned char* data, unsigned size, int format);
    // The packet in m_videoPacket to the callback and every output of the codec.
    bool deliverVideoPacket();
    // At the end of the stream: the packets of the frames the codec still holds.
    void drainVideoCodec();
    bool encodeAudio(unsigned char* data, unsigned size);
    void checkQueue();
    void trimVideoQueue();
    // Under m_enqueueLock, which it releases while it waits: true once the queue has room for
    // a frame, false when the frame is to be queued anyway and the queue trimmed (back-pressure
    // off, or the output stopped, failed or stalled).
    bool waitForRoom();
    bool abortRequested();
    // The output failed: frames queued now would never be encoded (for it or a sibling).
    bool takesNoPictures() const;
    // The oldest queued frame for the video thread, or null.
    HeldFrame* takeFrame();
    void frameReleased();
    // Counts and logs frames let go for a full queue, at most one log line a second.
    void logOutputDrops(int dropped);
    QVector<Encoder*> siblings();
    unsigned bytesPerVideoFrame(bool profileAudio) const;

    std::unique_ptr<VideoThread> m_videoThread;
    std::unique_ptr<AudioThread> m_audioThread;
    IVideoCodec* m_videoCodec = nullptr;
    std::unique_ptr<IAudioCodec> m_audioCodec;
    std::unique_ptr<IMuxer> m_muxer;
    std::atomic<int> m_fault{int(OutputFaultKind::None)};
    // Keeps the first fault: the cause, not what followed from it.
    void noteFault(OutputFaultKind kind);
    // The fault of the muxer as it failed (under m_abortLock).
    OutputFaultKind muxerFault(const IMuxer* muxer) const;
    AVSync m_sync;
    VideoPacketState m_videoPacket;
    AudioPacketState m_audioPacket;
    LockedFifo<AudioQueue> m_audioQueue;
    LockedFifo<HeldFrame> m_videoQueue;
    std::unique_ptr<AVResampler> m_audioResampler;
    std::unique_ptr<AVResampler> m_videoConverter;
    std::unique_ptr<Interlace> m_interlacer;
    CodecPreset m_profile;
    OutputSettings m_settings;
    mutable QMutex m_muxerLock{QMutex::Recursive};
    // Held by the enqueue calls while they check m_stopped and queue, and by stop() while it
    // raises it: once stop() has raised it, no caller can still be queueing a frame.
    QMutex m_enqueueLock;
    bool m_stopped = false;
    std::atomic<IEncodingCallback*> m_callback{nullptr};
    std::atomic<IEncodingStatus*> m_status{nullptr};
    bool m_sharedVideoCodec = false;
    std::atomic<int> m_videoStarted{0};
    bool m_shareCodecs = false;
    int m_lastInputFormat = -1;
    bool m_hasOutput = true;
    bool m_muxerMade = false;
    bool m_outputClosed = false; // closeOutput() ran (under m_muxerLock)
    std::atomic<int> m_audioFailures{0};
    // Counters the drop calls change, guarded apart from the muxer lock, which a blocking
    // network write holds; the muxer gets the null time stamps of drops at its next write.
    QMutex m_statsLock{QMutex::Recursive};
    std::atomic<int> m_pendingNulls{0};
    // Guards the muxer pointers for abortMuxer(), which never waits for a write.
    QMutex m_abortLock;
    IMuxer* m_opening = nullptr; // a muxer being opened or closed, outside m_muxer
    bool m_abortRequested = false;
    unsigned long long m_muxedPackets = 0; // video packets the current and earlier muxers took
    std::atomic<bool> m_codecFailed{false};
    std::atomic<unsigned long long> m_progress{0};
    std::atomic<bool> m_inCodec{false}; // the video thread is inside the codec's encode
    std::atomic<bool> m_failureReported{false};
    std::atomic<bool> m_abortedByStop{false};
    std::atomic<bool> m_ended{false}; // the failure was told: nothing more is taken
    // the writer of outputs that share a video codec
    bool m_packetQueued = false;
    std::mutex m_packetMutex;
    std::condition_variable m_packetCondition;
    std::condition_variable m_packetRoom; // the writer took a packet (back-pressure)
    std::deque<QueuedPacket> m_packets;
    bool m_skipToKey = false;
    bool m_siblingsMayJoin = false;
    bool m_joinsRunningCodec = false;          // under m_packetMutex
    std::atomic<long long> m_firstPts{-1};     // the codec time of the first packet of a late output
    bool m_writerExit = false;
    bool m_writing = false; // the writer holds a packet it took (under m_packetMutex)
    std::atomic<bool> m_writeFailed{false};
    std::thread m_writer;
    // back-pressure
    bool m_backPressure = false;
    bool m_clockKept = false;
    std::function<void()> m_released;
    QWaitCondition m_room; // with m_enqueueLock: the video thread took a frame, or a stop
    std::atomic<int> m_taking{0}; // the video thread holds a frame it took from the queue
    bool m_stalled = false; // the last wait ended for want of progress (under m_enqueueLock)
    unsigned long long m_stallProgress = 0;
    // the log of frames dropped for a full queue (under m_statsLock)
    QElapsedTimer m_dropLog;
    int m_dropsUnlogged = 0;
    long long m_dropsTotal = 0;
    // the log of packets a stalled writer let go (under m_statsLock)
    QElapsedTimer m_packetDropLog;
    int m_packetDropsUnlogged = 0;
};
