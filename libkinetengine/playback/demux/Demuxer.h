#pragma once
// Opens one media input with FFmpeg's format library (local files through a FileReader
// behind a custom input, network URLs with FFmpeg's own protocols) and splits it into packets on a thread
// of its own, keeping the audio, video and subtitle lists filled up to a bound. Seeks that the
// player requests are carried out on that thread; IDemuxerCallback hears when a seek was
// performed and when the input ran out. A seek lands on the key frame at or before its
// target: video packets before that key frame are left out, and a seek that a timestamp
// search (TS) put after it is made again further back, down to the start of the input.
//
// With both streams in use the lists are full once both hold the bound; when one stream runs
// out or is sparse, the other is read ahead by time (10 s for files) rather than without end.
// Only the streams the player decodes are queued: a file opened without audio keeps no audio
// packets, and the subtitle list is bounded like the others (oldest packets dropped) and
// locked. Log lines show URLs with their credentials and secret query values masked.
//
// A file may loop (setLoop): at the end of its input, or once every stream in use has passed
// the loop's end, the reading goes on from the loop's start (the key frame at or before it)
// into the same lists, with no seek notice: the player decodes on, and the packets of each new
// pass carry its number and how far its times follow on from the first pass's.

#include "libkinetengine/playback/demux/IDemuxerCallback.h"
#include "libkinetengine/playback/demux/PacketData.h"

#include <QList>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

struct AVFormatContext;
struct AVIOContext;
struct AVStream;
class Reader;

class Demuxer : public QThread {
public:
    static constexpr int kKeySeekAttempts = 6;
    static constexpr int kDefaultNetworkTimeoutMs = 10000;
    // With both streams in use, one list alone may hold this much when the other stays
    // short; a hard count bound covers packets without times.
    static constexpr double kFileReadAheadSeconds = 10.0;
    static constexpr double kNetworkReadAheadSeconds = 30.0;
    static constexpr int kMaxQueuedPackets = 3000;

    Demuxer();
    ~Demuxer() override;

    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;

    // The protocols a network input may use, handed to FFmpeg as its protocol white list.
    static const char* const kNetworkProtocols;
    // A URL that is opened with FFmpeg's network protocols: a scheme containing "mms",
    // "rtmp", "rtsp" or "http", or one of "tcp", "udp", "srt". Everything else is a file.
    static bool isNetworkUrl(const QString& url);

    void initializeDemuxerCallback(IDemuxerCallback* callback)
    {
        QMutexLocker lock(&m_callbackMutex);
        m_callback = callback;
    }
    // How long release() waits for the reading thread.
    static constexpr int kReleaseWaitMs = 500;
    // Ends a demuxer without ever waiting for ever: stops and interrupts its input, waits up
    // to waitMs for its thread and deletes it; a thread still stuck (an input that ignores the
    // interruption) is logged and left to end by itself, its callback cut off, and the object
    // goes once it has ended. Call on the thread that made the demuxer.
    static void release(Demuxer* demuxer, int waitMs = kReleaseWaitMs);
    // A flag of the owner that, once true, interrupts a blocking open or read (FFmpeg's
    // interrupt callback), even before the owner can reach this demuxer. Set before open().
    void setInterruptFlag(const std::atomic<bool>* flag) { m_interrupt = flag; }
    // Network inputs: the longest a read may wait for data (FFmpeg's "rw_timeout"), so an
    // open or a read of a silent sender or a stalled server fails instead of blocking for
    // ever; 0 leaves FFmpeg's default (no limit). Set before open().
    void setNetworkTimeout(int ms) { m_networkTimeoutMs = ms; }

    // Opens the input; the owner starts the thread afterwards. False (with a log line) when
    // the input cannot be opened or its streams cannot be read.
    bool open(const QString& url, bool withVideo, bool withAudio,
              const QString& rtspTransport = QString());

    // Posts a seek request to the thread; a repeated request for the same second is ignored.
    void seek(double seconds);
    // A posted seek the thread has not taken yet.
    bool seekPending() const { return m_seekRequest.load() >= 0.0; }
    // Seeks at once on the caller's thread; the lists are not emptied.
    bool seek(double seconds, bool backward);
    // Whether the last packet read() gave is a key frame.
    bool lastPacketWasKey() const { return m_lastReadKey; }

    void pause();
    void resume();
    void abort();
    void stop();

    PacketData getVideoPacket();
    PacketData getAudioPacket();
    PacketData getSubtitlePacket();     // empty when the list is empty
    PacketData getSubtitlePacketHead(); // without removing it; empty when the list is empty
    int getVideoPacketSize() const;
    int getAudioPacketSize() const;
    // Sound packets queued since the input was opened (a sound-only live input's sign of life).
    qint64 audioPacketsRead() const { return m_audioPacketsRead.load(); }
    int getSubtitlePacketSize() const;
    void clearAudioBuffer();
    void clearVideoBuffer();
    void clearSubtitlesBuffer();

    void wakeAllFullBuffer();
    void wakeAllEmptyBuffer();
    void waitFullBuffer();
    void waitEmptyBuffer();

    // Looping: on, a file's reading goes on from `from` at the end of its input or once every
    // stream in use has passed `to` (seconds; `to` at or beyond the input's duration, or 0,
    // loops at the end of the input). Live inputs, inputs that cannot seek and windows shorter
    // than a millisecond do not loop. Any thread; the reading thread takes a change at its
    // next packet.
    void setLoop(bool on);
    void setLoopWindow(double from, double to);
    // Whether the reading loops now (on, and the input and window allow it).
    bool loops() const;
    // Passes the reading started since the last seek (0 before the first loop).
    int passesRead() const { return m_passesRead.load(); }

    void pauseSeeking(bool on) { m_pauseSeeking = on; }
    bool isPauseSeeking() const { return m_pauseSeeking; }

    void updatePosition(double seconds);
    double getCurrentPosition() const;
    double getDuration() const;
    int bitrate() const;
    QString name() const;
    QString title() const { return QString(); }

    int streamCount() const { return m_streamList.size(); }
    AVStream* getStream(int index) const;
    QList<AVStream*> streams() const { return m_streamList; }
    QList<StreamInfo> getStreamInfoList() const;
    StreamInfo getStreamInfo(AVStream* stream) const;
    QList<ChapterInfo> getChapters() const;

    int audioStream() const { return m_audioStream; }
    int videoStream() const { return m_videoStream; }
    int subtitleStream() const { return m_subtitleStream; }
    int packetLimit() const { return m_packetLimit; }
    double startTime() const { return m_startTime; }
    bool isLiveStream() const { return m_liveStream; }
    double lastVideoPts() const { return m_lastVideoPts; }
    // Every packet of the input has been read (the lists may still hold some); cleared by a
    // seek. The player then takes the codec's last pictures out without waiting for the
    // other list to empty.
    bool inputReadToEnd() const { return m_readToEnd; }
    unsigned timeoutStamp() const { return m_timeoutStamp; }

    void loadStreams();
    // Reads one packet. True with streamIndex left alone when the input had nothing yet.
    bool read(QByteArray& data, int& streamIndex, double& pts, double& duration);
    // The same, with the sound's samples to skip and to discard.
    bool read(PacketData& packet, int& streamIndex);
    void destroy();

protected:
    void run() override;

private:
    static int interruptCallback(void* opaque);
    // Seeks so that the first video packet read is the key frame at or before `seconds`
    // (attempt 0 aims at the target itself; later attempts aim further back, the last at
    // the start of the input). Arms the key-frame check that run() applies.
    bool seekInput(double seconds, int attempt);
    // The key-frame check on a video packet read after a seek: true to queue it, false to
    // leave it out (a packet before the key frame, or a new seek was made further back).
    bool keyCheckPasses(double pts, bool key);
    bool finishOpen(const QString& shownUrl);
    bool listsFull(int videoCount, int audioCount) const;
    // The time between the first and the last packet of a list (0 below two packets).
    static double queuedSeconds(const QList<PacketData>& list);
    // A list that holds more than the read-ahead while the other list is short.
    bool listOverfull(int count, double seconds) const;
    // The pictures read lag the sound read by more than interleaving explains: the video
    // stream ran out or is sparse (cover art).
    bool videoSparse() const;
    // Drops the oldest sound beyond the read-ahead while the pictures still come.
    void trimAudio();
    bool videoInUse() const { return m_videoStream >= 0 && m_withVideo; }
    bool audioInUse() const { return m_audioStream >= 0 && m_withAudio; }
    void emptyLists();
    // The loop's start and end in force (false when the reading does not loop).
    bool loopWindow(double& from, double& to) const;
    // The reading goes on from the loop's start as the next pass; false when it cannot.
    bool startPass();
    // The pass numbers and offsets start again from 0 (a seek).
    void resetPasses();
    // A packet read while looping: false when it is past the loop's end and not queued (a
    // stream passing the end marks it; the pass ends once every stream in use did).
    bool withinLoop(const PacketData& packet, int streamIndex);
    // A key frame looked for again after a seek takes the place of what was queued since: the
    // whole lists on the first pass, the packets of the pass being started on a later one
    // (those of the passes before are still to be played).
    void dropSinceSeek(bool video, bool audio, bool subtitles);

    QList<AVStream*> m_streamList;
    AVFormatContext* m_formatContext = nullptr;
    Reader* m_reader = nullptr;       // owned; the local file behind the custom input
    AVIOContext* m_ioContext = nullptr; // owned; the custom input over m_reader
    bool m_sizeUnknown = false;
    std::atomic<bool> m_stopped{false};
    double m_startTime = 0.0;
    // Taken around every call of the callback, so that release() can cut it off.
    QMutex m_callbackMutex;
    IDemuxerCallback* m_callback = nullptr;
    const std::atomic<bool>* m_interrupt = nullptr;
    int m_networkTimeoutMs = kDefaultNetworkTimeoutMs;

    QWaitCondition m_fullCondition;
    QMutex m_fullMutex;
    QWaitCondition m_packetCondition;
    QMutex m_packetMutex;

    QList<PacketData> m_audioPackets;
    QList<PacketData> m_videoPackets;
    QList<PacketData> m_subtitlePackets;
    mutable QRecursiveMutex m_audioMutex;
    mutable QRecursiveMutex m_videoMutex;
    mutable QMutex m_subtitleMutex;

    std::atomic<bool> m_paused{false};
    std::atomic<double> m_seekRequest{-1.0};
    std::atomic<double> m_lastSeekRequest{-1.0};
    std::atomic<double> m_position{0.0};
    int m_audioStream = -1;
    int m_videoStream = -1;
    int m_subtitleStream = -1;
    int m_packetLimit = 15;
    std::atomic<bool> m_exiting{false};
    std::atomic<bool> m_pauseSeeking{false};
    std::atomic<double> m_lastVideoPts{0.0};
    std::atomic<bool> m_readToEnd{false};
    std::atomic<qint64> m_audioPacketsRead{0};
    bool m_lastReadKey = false;
    // After a seek: video packets up to the key frame at or before the target are left out,
    // and a seek that landed after that key frame is made again further back.
    bool m_keyCheck = false;
    double m_keyTarget = 0.0;
    int m_keyAttempt = 0;
    bool m_keyAtStart = false;
    int m_keyDropped = 0;
    bool m_liveStream = false;
    unsigned m_timeoutStamp = 0;
    bool m_withVideo = false;
    bool m_withAudio = false;
    // Looping: asked for by the player; the window's start and end (end 0: the input's end).
    std::atomic<bool> m_loop{false};
    std::atomic<double> m_loopFrom{0.0};
    std::atomic<double> m_loopTo{0.0};
    // The reading thread's pass (since the last seek), its offset, the streams that passed the
    // loop's end in it, and the decode time of the last packet read.
    int m_pass = 0;
    double m_passOffset = 0.0;
    bool m_videoPassed = false;
    bool m_audioPassed = false;
    double m_lastReadDts = 0.0;
    // Packets queued in the pass: one that queued none (a window past the input's end) ends
    // the looping rather than starting pass after pass.
    int m_queuedInPass = 0;
    std::atomic<int> m_passesRead{0};
};
