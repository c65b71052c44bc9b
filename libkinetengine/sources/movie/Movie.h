#pragma once
// The engine source of media files, audio files and network inputs (media kinds 64 and 256).
// It plays its input through an MpegDecoder: video is decoded on a thread of its own, one
// paced step per engine frame, and queued into the source's uploader (through the video
// delay line when the media info sets a delay); a paced step passes over the pictures still
// waiting there whose frame has passed (a decoding held up on a busy machine handed them out
// late), so the clip stays on its clock and with its sound; the frame loop draws the queued frame into
// the source's texture through the deinterlacing upload, with the media info's deinterlace
// setting and the field order the decoder reported; the audio mixing callback pulls the sound,
// which goes through the audio delay line when the media info sets an audio delay.
//
// Start-up never blocks its caller: createThread starts the decoding thread and returns; the
// decoding runs the player to its first picture and holds it there, unless play was asked
// meanwhile (a clip dropped into a scene that plays): then it plays on from it. The owners hear
// initializeCallback (on the decoding thread) once the first picture is there,
// once a file without pictures holds its first sound (or has ended), once a live input without
// pictures gives its first sound, or once 30 s have passed without either. A live input that cannot be opened, or that stops
// delivering frames for longer than its stream time-out, is opened again on that schedule
// for as long as the source lives. URLs reach the log with their credentials masked.
//
// Threads: the owner's thread (load, createThread, transport, stop), the decoding thread
// (threadCallback, decoding), the rendering thread (decodeVideo(stamp)) and the audio thread
// (decodeAudio). Flags read across them are atomics; a reconnect swaps the player under the
// state mutex, which the frame upload and the audio hand-over also take. The play-status
// listeners are the movie's own (a ListenerList, kept across reconnects): each player it opens
// tells the movie its end of play, which the movie passes on to them.

#include "libcommon/presets/MediaPreset.h"
#include "libcommon/threads/IThreadCallback.h"
#include "libkinetengine/gpu/WaitingPicture.h"
#include "libkinetengine/playback/decode/KeptPicture.h"
#include "libkinetengine/sources/Media.h"

#include <QList>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class MpegDecoder;
class ThreadCallback;
class UploadTexture;
class VideoQueue;

class Movie : public Media, public MediaPreset, public IThreadCallback {
public:
    // Milliseconds of a steady clock; tests drive the time-outs with their own.
    using Clock = std::function<qint64()>;

    static constexpr int kAudioBytes = 6400;
    static constexpr int kFirstFrameWaitMs = 30000;
    // How long a stop waits for the decoding thread before it says so.
    static constexpr int kStopWaitMs = 2000;
    // The longest wait between attempts to open an input that keeps failing.
    static constexpr int kMaxRetryMs = 60000;

    explicit Movie(MediaPreset& preset);
    ~Movie() override;

    bool loadMedia(bool rebuildTexture) override;
    MediaPreset* mediaPreset() override { return this; }
    bool decodeVideo(const TimeStamp* stamp) override;
    bool decodeVideo(int frame, double fps, VideoQueue* queue, int& ms, bool audioFollows) override;
    void decodeAudio(int length) override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    void setSeekTime(double seconds) override;
    void setSeekFrame(int frame, bool cancel, bool clear) override;
    void setMarkIn(double seconds) override;
    void setMarkOut(double seconds) override;
    // A file on repeat loops between its marks seamlessly (its player reads and decodes on);
    // live inputs do not loop. Any thread.
    void setRepeat(bool on) override;
    bool repeats() const { return m_repeat.load(); }
    int volume() const override;
    void setVolume(int volume) override;
    bool enableVideoDelay() override { return true; }
    bool enableAudioDelay() override { return true; }
    double duration() const override;
    int playState() const override;
    bool enableVideo() const override;
    bool enableAudio() const override;
    unsigned char* audioBuffer() override;
    void addPlayStatusCallback(IPlayStatusCallback* callback) override;
    void removePlayStatusCallback(IPlayStatusCallback* callback) override;
    QPixmap snapshot(const QSize& size) const override;
    void createThread() override;
    void setHlsChange(int entry, int variant) override;
    int width() override { return mediaInfo()->width; }
    int height() override { return mediaInfo()->height; }
    double fps() override;
    void threadCallback() override;
    bool interlaced() const;
    MpegDecoder* movieDecoder() const { return player().get(); }

    // One decoding step (frame -1: paced playback, else a frame-accurate request); true when
    // a frame came. Tests call it directly, tick by tick: a paced step without an engine frame
    // due plays the clip on by one frame.
    bool decoding(int frame) { return decodingStep(frame, true); }
    // Opens a live input (the decoding thread's first step); false when it cannot be opened
    // now (it is tried again after the stream time-out).
    bool openLive();
    // Live inputs: reopens when no frame came for longer than the time-out or the operator
    // picked another entry or variant.
    void reconnectCheck();
    // Frame numbers waiting for the decoding thread; only the last one is decoded.
    int pendingSeekFrames() const;
    // The decoding thread's seek step: decodes the last requested frame; false without one. A
    // decoding that gave up on the way (a demuxer slow to answer or to refill on a busy machine)
    // keeps the request for the next step, unless a later one or a seek by time came or the
    // frame lies past the clip's end, up to kSeekAttempts in all: a rewound clip gets its
    // picture however slow its reading is.
    bool runSeekStep();
    static constexpr int kSeekAttempts = 5;

    bool isReady() const { return ready.load() != 0; }
    // Whether no engine frame counted while the clip played waits for a decoding step, no step
    // is under way, and no picture a step held back for the sound may come now (the sound
    // decoded since caught up with it). Frames driven by hand wait for it, as real time gives
    // the decoding a frame's period.
    bool caughtUp() const;
    // On: each engine frame that finds the clip playing shows its picture of that frame's own
    // time, the clip's clock moved on by the frame's periods (from the picture it was last
    // sought to). The decoding reads ahead, as many pictures as it holds and at least to the
    // time the next frame will have if it stands as long as this one, and holds the pictures
    // it decoded with their times; the frame takes the latest one of its time, never a later
    // one, waiting for the decoding to reach it as long as the frame stood (its periods, at
    // least one and at most kCatchUpPeriods): a decoding starved beside a busy engine has the
    // time the engine lost to catch up in, and the frame shows the picture of its time, not
    // one it passed. The frame holds the frame lock while it waits, and the views drawing a
    // source wait as long, so the wait stays within a few periods. A decoding that falls behind
    // skips the pictures whose time has passed (they are decoded, not kept): the clip keeps the
    // frames' pace, showing fewer of its pictures, never playing them late. A decoding that read
    // to the clip's end (which ends its play) leaves the pictures it holds to the frames after
    // it, each shown at its time. Off (the default), a frame takes the picture decoded after the
    // frame before, and the decoding runs beside the frame. Any thread.
    void setPicturesOnTime(bool on) { m_picturesOnTime = on; }
    static constexpr int kCatchUpPeriods = 3;
    bool isLive() const { return live.load(); }
    // Attempts to open a live input, the first one included.
    int openAttempts() const { return m_openAttempts.load(); }
    // The stream time-out in force for this input (ms).
    int reconnectTimeoutMs() const;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Tests: runs on the decoding thread once the first picture is there, before the decoding
    // holds it (set before the decoding starts).
    void setBeforeFirstHold(std::function<void()> hook) { m_beforeFirstHold = std::move(hook); }

private:
    qint64 now() const;
    // A decoding step; playOnUnasked: a paced step without an engine frame due plays the clip
    // on by one frame (off: it only takes the picture a step held back for the sound).
    bool decodingStep(int frame, bool playOnUnasked);
    MpegDecoder* openPlayer(const QString& url, int usage);
    // Live inputs: reads an M3U/HLS path into the entries and variants and returns the URL
    // of the chosen one (the path itself for any other input).
    QString liveUrl();
    void loadEntryVariants(int entry);
    QString variantUrl(const QString& fallback, int variant);
    bool openUrl(const QString& url);
    // The URL to open for a variant picked from the list: empty when it loops.
    QString checkedVariant(const QString& list, const QString& url);
    void firstFrame(VideoQueue& queue);
    // A file whose player shows no picture (sound only, or its pictures ran out before one
    // came) is ready with what it holds: paused on its first sound, or on its end.
    bool startWithoutPicture();
    // A live input without pictures (a radio stream) is ready at its first sound.
    bool startLiveSound();
    // A sound-only live input's packets keep its reconnect time-out from running out.
    void noteLiveSound(const MpegDecoder& player);
    void setDelays();
    void sizeChanged(VideoQueue& queue);
    // A seek's picture (sought), or one of the last pictures of a play, that the uploader's
    // queue, still full of earlier ones, refuses is kept until there is room: a paused clip
    // shows the picture the last seek gave, and a played-out one its last picture.
    void handOver(VideoQueue& queue, bool sought);
    void reportPosition(double position);
    // The periods of the engine frame added to the frames due of a playing file, the decoding
    // woken; false when none were added.
    bool countFrame(const TimeStamp* stamp);
    // The moment of the engine frame counted (for m_frameMicros), and the pulses since the one
    // before (m_pulsesPassed).
    qint64 frameMoment(const TimeStamp& stamp);
    // The moment on the frames' time that the block of length bytes now mixed stands for: the
    // device's stamp while the frames keep the engine's pulse (both on the system's monotonic
    // clock); for a block mixed by hand after frames given by hand, the last frame's moment and
    // the sound taken since it (the audio call's); 0 otherwise (no moment known).
    qint64 blockMoment(int length);
    // Waits up to ms for the decoding to catch up with the frames due.
    void waitCaughtUp(int ms);
    // A clip shown on time: the decoding pass that reads ahead of the frames' clock (true when
    // a picture came), the wait of a frame for the decoding to reach its time, and the frame's
    // picture (the latest held one of its time) handed to the uploader.
    bool readAhead(MpegDecoder& player, double rate, unsigned clearingSeeks);
    void waitForClock(int ms);
    void takeHeldPicture();
    // The clip's clock set to seconds with no picture held (a seek).
    void resetClock(double seconds);
    // The clip's own frame rate, in which its frame requests are counted.
    double ownRate();
    void becomeReady();
    void notifyOwners();

    // Hears the end of play of each player the movie opens, for the movie's listeners.
    class EndRelay : public IPlayStatusCallback {
    public:
        explicit EndRelay(Movie* movie) : movie(movie) {}
        void positionCallback(double, bool) override {}
        void endPlayCallback() override;

    private:
        Movie* movie;
    };
    ListenerList<IPlayStatusCallback> m_playStatus;
    EndRelay m_endRelay{this};

    // The player, shared by every thread that uses it: a reconnect swaps it, and the old one
    // goes only when the last call still using it has returned.
    std::shared_ptr<MpegDecoder> decoder;
    std::shared_ptr<MpegDecoder> player() const { return std::atomic_load(&decoder); }
    void setPlayer(MpegDecoder* player);
    std::shared_ptr<MpegDecoder> takePlayer() { return std::atomic_exchange(&decoder, std::shared_ptr<MpegDecoder>()); }
    UploadTexture* uploader = nullptr;
    // A seek's picture, or a play's last one, the uploader's full queue refused, queued on the
    // processing thread once there is room while the clip does not play (its own lock; under
    // handOverMutex where a hand-over or a clearing seek changes it).
    WaitingPicture waiting;
    unsigned char* frameBuffer = nullptr;
    int frameBufferSize = 0;
    ThreadCallback* thread = nullptr;
    mutable QMutex stateMutex{QMutex::Recursive};
    // The owner's last play or pause, and the decoding's hold at the first picture, one at a
    // time (a leaf: the player's transport takes no lock of the movie's).
    QMutex transportMutex;
    bool m_playAsked = false; // under transportMutex
    // The decoding's hold at its first picture: the player pauses unless play was asked.
    void holdFirstPicture(MpegDecoder& player);
    QMutex decodeMutex;
    mutable QMutex seekMutex;
    QList<int> seekQueue;
    // Under seekMutex: how many seeks asked for the queued pictures to go, and how many of
    // those the decoding thread has taken. A picture is handed over only when its decoding
    // pass began after the last of them was taken: one decoded before a rewind that cleared
    // the queue never comes after it.
    unsigned m_clearingSeeks = 0;
    unsigned m_clearingSeeksTaken = 0;
    // Under seekMutex: the steps that gave up on the request kept in the queue (which holds it
    // alone while this is above 0), and the seeks by time, which drop such a request.
    int m_seekAttempts = 0;
    unsigned m_timeSeeks = 0;
    // Held by a hand-over from the check above to its picture's queueing, and by a clearing
    // seek from the queue's clearing to its count.
    QMutex handOverMutex;
    std::atomic<int> ready{0};
    // Engine frames that passed while the clip played and its decoding has not caught up with.
    std::atomic<int> m_framesDue{0};
    // Set from before a decoding pass takes the frames due until its picture is handed over.
    std::atomic<bool> m_decodingPass{false};
    // Told the end of every decoding pass, and each picture a read-ahead is through with (held
    // or passed over), under passMutex.
    QMutex passMutex;
    QWaitCondition passEnded;
    QWaitCondition pictureHeld;
    std::atomic<bool> m_picturesOnTime{false};
    // A clip shown on time: the pictures decoded ahead of the frames with their times, oldest
    // first, at most heldLimit(); the clip's time at the last frame counted and the seconds
    // that frame stood for (how far the decoding reads ahead). Under aheadMutex.
    struct HeldPicture {
        double pts = 0.0;
        int format = 0;
        int width = 0;
        int height = 0;
        QList<int> pitches;
        std::vector<unsigned char> bytes; // a packed picture's, or the planes' laid tight
        FrameHandover::KeptPicture planes; // a planar picture's, as the decoder gave them
    };
    // The held pictures kept by reference to the decoder's buffers, at most: half a second's at
    // 60 fps, as many as can be held; a picture beyond them is copied.
    static constexpr int kKeptReferences = 32;
    std::shared_ptr<FrameHandover::KeptPicture::Budget> m_keptBudget =
        std::make_shared<FrameHandover::KeptPicture::Budget>(kKeptReferences);
    // Held: half a second of pictures, as many of them as fit in kHeldBytes (8 until the first
    // picture's size is known). A busy machine's frames may stand for that long.
    static constexpr double kHeldSeconds = 0.5;
    static constexpr qint64 kHeldBytes = 96ll * 1024 * 1024;
    std::atomic<int> m_heldLimit{8};
    int heldLimit() const { return m_heldLimit.load(); }
    // The held pictures rise in time. m_clockSets counts the times the clock was set anew (a
    // seek), m_decodedUpTo is the time of the last picture the read-ahead was through with since.
    mutable QMutex aheadMutex;
    std::deque<HeldPicture> m_held;
    double m_clipClock = 0.0;
    double m_clipLead = 0.0;
    unsigned m_clockSets = 0;
    double m_decodedUpTo = -std::numeric_limits<double>::infinity();
    // The rate of the engine frames that wake the decoding, from their time stamps; 0 before.
    std::atomic<double> m_engineRate{0.0};
    // The moment (µs) of the last engine frame counted, on the engine's own time: by its pulse
    // (the least late tick's moment against its pulse, m_pulseOrigin, the processing thread's,
    // for the rate in m_pulseRate) on the system's monotonic clock; for frames given by hand,
    // without a pulse, by the periods they counted since the first (m_countMicros); 0 when not
    // known, and for the first frame on the other time than the frame before it. m_framesByPulse:
    // the last frame was by its pulse.
    std::atomic<qint64> m_frameMicros{0};
    std::atomic<bool> m_framesByPulse{false};
    double m_pulseOrigin = 0.0;
    double m_pulseRate = 0.0;
    double m_countMicros = 0.0;
    // The pulse and the tick of the last engine frame counted, and the pulses since the frame
    // before when that was the engine's tick before (the processing thread's; -1 when not known).
    qint64 m_lastPulse = 0;
    qint64 m_lastTick = -1;
    int m_pulsesPassed = -1;
    // The frame moment the audio calls' blocks are placed after and the sample frames taken
    // since it (blockMoment, under stateMutex).
    qint64 m_blockFrame = 0;
    qint64 m_soundSinceFrame = 0;
    // Wakes the decoding thread: an engine frame counted, a sound the held picture may wait
    // for, a stop. m_wakeAsked (under frameMutex) keeps a wake that came while the thread
    // decoded for its next wait.
    QMutex frameMutex;
    QWaitCondition frameCondition;
    bool m_wakeAsked = false;
    void wakeDecoding();
    std::atomic<bool> rebuildTexture{false};
    std::atomic<bool> clearAfterReopen{false};
    std::atomic<bool> live{false};
    std::atomic<double> lastPosition{0.0};
    unsigned char* audioScratch = nullptr;
    std::atomic<qint64> lastFrameTime{0};
    std::atomic<int> reconnecting{0};
    std::atomic<bool> entryChanged{false};
    std::atomic<bool> variantChanged{false};
    std::atomic<int> m_openAttempts{0};
    std::atomic<int> m_failedOpens{0};
    // Whether the input gave a picture since it was last opened.
    std::atomic<bool> m_pictureSinceOpen{false};
    // Sound packets of the open player last seen by the decoding thread.
    qint64 m_soundPacketsSeen = 0;
    // Set by stop(): interrupts the input's open and reads and the play-list downloads.
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_repeat{false};
    qint64 m_threadStart = 0;
    Clock m_clock;
    std::function<void()> m_beforeFirstHold;
};
