#pragma once
// Plays one media file or network stream: owns a demuxer and up to three decoders (video,
// audio, subtitles), keeps the play state, the marks and the play speed, paces video against
// the engine's output frame rate and keeps its sound in step with it. Video comes out
// as VideoQueues pointing into the decoded picture (valid until the next decode), audio as
// signed 16-bit interleaved stereo.
//
// The player never decodes on its own: its users call the decode operations once per engine
// frame (video) and from the audio mixing callback (audio). Clocks and flags written on the
// demuxer's thread and read by the decoding threads are atomics. The frame-accurate decode
// hands out only the picture of the frame asked for; it waits for the demuxer in pauses of at
// most 10 ms, which the demuxer's performed seek and cancel() end early (tests may replace the
// pause with a sleeper of their own).
//
// A paced file keeps the time of the engine's frames: they alone move its clock on, its pictures
// wait for the sound the mix has taken, and its sound keeps up with the frames. When the mix has
// taken less sound than the frames' time asks for (an audio device that lost time on a busy
// machine, sound that was not decoded in time and went out as silence), the sound that was due
// meanwhile is left out, never played late; a picture that waited for the sound past its frame
// is passed over by the next one. A live input plays at its sender's pace.
//
// A file on repeat loops by itself: its demuxer reads on from the mark-in at the mark-out (or
// the end) and the codecs decode on, so the pictures and the sound run on without a gap. The
// times of each pass follow on from the pass before (the clocks, the sync and the pacing go on
// as in one long clip) while the position stays within the file; the pictures and the sound
// of a pass are those from the mark-in to the mark-out alone. A repeat turned off ends the
// play at the end of the pass under way.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/threads/ListenerList.h"
#include "libkinetengine/playback/decode/AudioConverter.h"
#include "libkinetengine/playback/decode/ConvertedPicture.h"
#include "libkinetengine/playback/decode/FrameHandover.h"
#include "libkinetengine/playback/decode/SubtitleRecord.h"
#include "libkinetengine/playback/demux/IDemuxerCallback.h"
#include "libkinetengine/playback/demux/PacketData.h"
#include "libkinetengine/playback/player/MediaState.h"
#include "libkinetengine/playback/player/SoundLead.h"
#include "libkinetengine/playback/subtitles/ISubtitlePlayer.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSize>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <vector>

class Decoder;
class Demuxer;
class IPlayStatusCallback;
class Media;
class VideoQueue;

struct SyncInfo {
    int repeats = 0;     // engine frames without a new video frame due
    int drops = 0;       // frames decoded but not shown because the video was late
    double maxDiff = 0.0;
    double minDiff = 0.0;
    double avgDiff = 0.0;
    double sumDiff = 0.0;
    double curDiff = 0.0; // audio clock minus video clock, seconds
    double frames = 0.0;  // video decode calls
    int decodeMs = 0;
};

struct AudioData {
    static constexpr int kBufferSize = 288000;
    std::vector<unsigned char> audioBuffer = std::vector<unsigned char>(kBufferSize);
    int audioBufferSize = 0;
    int audioBufferIndex = 0;
    int packetConsumed = 0;
    std::atomic<double> audioClock{0.0};
    // The time (as audioClock) of the sound the mix has taken up to; whether it was set since
    // the last seek; the time of the first byte in audioBuffer (the audio call's).
    std::atomic<double> soundTime{0.0};
    bool soundTimed = false;
    double bufferTime = 0.0;
    double audioChunkDuration = 0.0;
    int channels = 0;
    int sampleRate = 0;
    int sampleFormat = -1;
    std::atomic<bool> muted{false};
    std::atomic<int> volume{128};
    std::atomic<double> audioDelay{0.0};
    int resampleEffect = 0;
    std::atomic<bool> flushAudio{true};
    bool resamplerReady = false;
};

struct VideoData {
    ConvertedPicture picture;
    int width = 0;
    int height = 0;
    int pixelFormat = -1;
    int displayWidth = -1;
    int displayHeight = -1;
    std::atomic<double> framesShown{0.0};
    std::atomic<double> videoTimer{0.0};
    std::atomic<double> videoClock{0.0};
    std::atomic<bool> flushVideo{true};
    bool interlaced = false;
};

struct SubtitleData {
    // Written by the subtitle lookups and reset by a performed seek on the demuxer's thread.
    std::atomic<double> subtitleTime{0.0}; // ms
    std::atomic<double> subtitleDelay{0.0}; // s
};

class MpegDecoder : public IDemuxerCallback, public ISubtitlePlayer {
public:
    using Sleeper = std::function<void(int ms)>;

    explicit MpegDecoder(Media* owner = nullptr);
    virtual ~MpegDecoder();
    MpegDecoder(const MpegDecoder&) = delete;
    MpegDecoder& operator=(const MpegDecoder&) = delete;

    // A flag of the owner that interrupts a blocking open or read once true (the owner's
    // stop reaches the input before open() has returned). Set before open().
    void setInterruptFlag(const std::atomic<bool>* flag) { m_interrupt = flag; }
    // Network inputs: the longest wait for data in an open or read (0: no limit).
    void setNetworkTimeout(int ms) { m_networkTimeoutMs = ms; }
    // Whether the pictures handed over may keep the decoder's row padding (the receiver lays the
    // rows tight as it copies them); removed unless told. Set before the first decode.
    void setRowPadding(FrameHandover::RowPadding padding) { m_rowPadding = padding; }

    // Opens the input and its decoders. Only the first call on a player can succeed.
    bool open(const QString& path, EnumType::DecoderUsage usage, bool withVideo, bool withAudio,
              const QString& rtspTransport = QString(), bool sliceThreads = false,
              bool subtitles = false);

    void play();
    void pause();
    void resume();
    void stop();

    void seek(double seconds);
    void navigate(double delta);
    void rewind(double seconds) { navigate(-seconds); }
    void forward(double seconds) { navigate(seconds); }

    // Paced playback: the frame due after frames more output frames of the engine (more than
    // one when the engine skipped some: the clip keeps real time). True when a frame was put
    // into queue. frameMicros: the moment of the engine frame this step follows on the engine's
    // own time (by its pulse on the system's monotonic clock, or by the periods of frames given
    // by hand; 0: not known); with it and the blocks' moments on the same time the sound measures
    // exactly how far it fell behind the frames in a stall.
    bool decodeVideo(double outputFps, VideoQueue* queue, int& ms, int frames = 1, qint64 frameMicros = 0);
    // Frame-accurate access (locked); consecutive frame numbers decode on without seeking.
    bool decodeVideo(int frame, double fps, VideoQueue* queue, int& ms, bool keepAudio);
    bool decodeVideo(int frame, double fps, VideoQueue* queue, bool keepAudio);
    // The next video frame; none while the one shown is ahead of the sound the mix has taken.
    bool decodeVideo(VideoQueue* queue, double unused = 0.0, bool unusedFlag = false);
    // Whether the last decode of a picture stopped short of it for the sound (the picture it
    // stood on was ahead of the sound the mix had taken then), and the sound taken since has
    // reached that picture: the next one may come now. Any thread. A step raises the hold before
    // it compares the times, so an audio call that moves the sound on meanwhile finds it raised.
    bool heldPictureDue() const;
    // Paced playback: the picture a step held back for the sound, into queue; false while it
    // is still held, or when none was. A frame that comes first asks for it and the one after
    // it, and shows the later. The pictures the step was to catch up with and did not come with
    // it as far as the sound has gone (passed over, the last one handed out): once the sound has
    // left a stall out, the pictures leave it out in the same wake.
    bool decodeHeldPicture(VideoQueue* queue);
    // The next video frame, however far the sound has been decoded: for a user that shows the
    // pictures by a clock of its own (a clip on a take's time), whose reading ahead bounds how
    // far they go beyond the sound.
    bool decodeNextPicture(VideoQueue* queue);
    // length bytes of signed 16-bit interleaved stereo at sampleRate into out. blockMicros: the
    // moment the block stands for, on the time of the frames' moments given to decodeVideo (0:
    // not known; the sound then keeps to the frames' time by whole blocks).
    void decodeAudio(unsigned char* out, int length, int channels, int sampleRate, int unused = 16,
                     qint64 blockMicros = 0);

    void synchronizeVideo();
    int synchronizeAudio(short* samples, int bytes, double time);

    void markIn(double seconds);
    void markOut(double seconds);
    // Loops between the marks (files only); off, play ends at the mark-out or the end. Any
    // thread.
    void setRepeat(bool on);
    bool repeats() const { return m_repeat.load(); }
    QPair<double, double> getMark() const { return {m_markIn.load(), m_markOut.load()}; }
    void playSpeed(double speed);
    double getPlaySpeed() const { return m_playSpeed; }
    void volume(int value) { m_audio.volume = value; }
    int getVolume() const { return m_audio.volume; }
    void mute(bool on) { m_audio.muted = on; }
    void delayAudio(double seconds) { m_audio.audioDelay = seconds; }
    double getDelayAudio() const { return m_audio.audioDelay; }
    void audioResampleEffect(int value) { m_audio.resampleEffect = value; }

    double getDuration() const;
    double getCurrentPosition() const;
    int getWidth() const { return m_video.width; }
    int getHeight() const { return m_video.height; }
    int getFormat() const { return m_video.pixelFormat; }
    double getFps() const;
    QSize getDisplaySize() const { return QSize(m_video.displayWidth, m_video.displayHeight); }
    EnumType::MediaState getStatus() const { return m_state; }
    void setStatus(EnumType::MediaState state) { m_state = state; }
    bool isEnableVideo() const { return m_videoDecoder != nullptr; }
    bool isEnableAudio() const { return m_audioDecoder != nullptr; }
    bool isEnableSubtitle() const { return m_subtitleDecoder != nullptr; }
    bool isLive() const;
    VideoData* getVideoData() { return &m_video; }
    AudioData* getAudioData() { return &m_audio; }
    SubtitleData* getSubtitleData() { return &m_subtitle; }
    void releasePictures() { m_video.picture.release(); }
    bool decodeSubtitle(SubtitleRecord&, bool&) { return false; }
    // The external subtitle lines shown at the video clock plus the subtitle delay, in whole
    // milliseconds; false without a subtitle decoder or when nothing is shown then.
    bool decodeSubtitleExternal(SubtitleRecord& out) override;
    bool isExternalSubtitle() override;
    int width() override { return m_video.width; }
    int height() override { return m_video.height; }
    QSize computeFrameSize(int maxWidth, int maxHeight) const;
    // Gives up the frame-accurate request in progress: it returns at once without a picture.
    // The pictures it decoded on the way from the key frame to its target are of other times
    // and never handed out; a request for the same frame afterwards goes on from where it
    // stopped, one for another frame seeks.
    void cancel();
    bool isDecoding() const { return m_decoding; }
    // The frame the frame-accurate request in progress decodes toward; -1 while none runs.
    int decodingFrame() const { return m_decodingFrame; }

    // The end-of-play listeners (a ListenerList: removal returns once no thread calls it).
    void addPlayStatusCallback(IPlayStatusCallback* callback);
    void removePlayStatusCallback(IPlayStatusCallback* callback);
    QList<IPlayStatusCallback*> playStatusCallbacks() const;
    const SyncInfo* syncInfo() const { return &m_syncInfo; }

    Demuxer* demuxer() const { return m_demuxer; }
    Decoder* videoDecoder() const { return m_videoDecoder; }
    Decoder* audioDecoder() const { return m_audioDecoder; }
    Decoder* subtitleDecoder() const { return m_subtitleDecoder; }

    // Seeks the demuxer has performed for this player since it was made.
    int performedSeeks() const { return m_performedSeeks; }
    // The demuxer has reported the end of its input since the last seek.
    bool inputEnded() const { return m_inputEnded; }
    // How often the play's end was found since the player was made, told to the listeners or
    // not (the demuxer finds it again until it seeks).
    int endsFound() const { return m_endsFound.load(); }
    // The play is at its last pictures: it has ended, or its input can give no more pictures
    // than those the video codec still holds, so a picture handed out now may have no next.
    bool atLastPictures() const;
    // Start-up of a source that shows no picture: true once a player without video holds its
    // first sound or its input can give nothing more, or once a player with video has read its
    // input to the end and taken the codec's last pictures out without delivering one.
    bool startsWithoutPicture() const;
    // Sound packets the input gave since it was opened; 0 without an input.
    qint64 soundPacketsRead() const;

    // Replaces the pauses of the frame-accurate decode (tests).
    void setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }
    // Tests: runs on the decoding thread each time a paced step holds its picture back for the
    // sound, right after it compared the times (set before the play starts).
    void setOnHeldForSound(std::function<void()> hook) { m_onHeldForSound = std::move(hook); }
    // Paced playback: the clip's time (as the picture times) of the engine frame that will show
    // the picture handed out last, once the frames pace the pictures; false before (after a
    // seek, before the first paced step, for a live input).
    bool framesTime(double& seconds) const;
    // The seconds of the clip's sound its audio calls left out to keep up with its frames.
    double soundLeftOut() const { return m_soundLeftOut.load(); }

    void seekingCallback() override;
    void endOfFileCallback() override;

private:
    // The input can give no more packets until a seek: its end was reported or read. Read it
    // before a packet list, never after: the demuxer queues its last packets before it marks
    // the end, so a list found empty once the end was seen holds nothing more, while one found
    // empty just before may be filled up to the end in between (a short file read whole at once).
    bool inputAtEnd() const;
    // byTheSound: a picture ahead of the sound the mix has taken waits for it (the paced play's
    // next frame).
    bool decodeNext(VideoQueue* queue, bool accurate, bool& reached, bool byTheSound);
    // Whether the paced step's next picture waits for the sound: the picture shown is ahead of
    // the sound the mix has taken while more sound is queued. Raises the hold first.
    bool waitsForSound(bool byTheSound, bool accurate);
    bool drainVideo(VideoQueue* queue, bool accurate, bool& reached);
    void finishPlay();
    bool deliver(VideoQueue* queue);
    bool decodeAccurate(int frame, double fps, VideoQueue* queue, bool keepAudio);
    void startDemuxer();
    void seekToMarkIn();
    void pauseSeekCleanUp();
    void sleepMs(int ms);
    // One pause of the frame-accurate decode while it waits for the demuxer (forSeek: for the
    // seek it asked for, which ends the pause once performed); false when the request was
    // cancelled (the flag is taken).
    bool pauseForDemuxer(bool forSeek);
    int decodeAudioChunk(int wantedRate);
    // The audio call's side (under the audio lock): up to length bytes of the decoded sound at
    // wantedRate into out, or left out when out is null, decoding on as needed; returns the bytes
    // taken. A chunk that ends the call (-1 no packet, -2 the decoder given up, -3 the pass
    // ended) stops it with its code in stop, else stop is 0.
    int takeSound(unsigned char* out, int length, int wantedRate, int& stop);
    // The seconds of sound the frames' time has moved past the sound taken, which this call
    // leaves out; 0 while the sound keeps up. blockSeconds: the length of this call's block,
    // blockAt its moment (s, on the frames' moments' time; NaN: not known).
    double soundBehind(double blockSeconds, double blockAt);
    // The frames' time less the sound's at the moment at (s, on the frames' moments' time):
    // steady while the two keep time, more by exactly what the sound stood behind the frames
    // since (a stall the sound output took as time passed unmixed); NaN while either is unknown.
    double framesAheadAt(double at) const;
    // The frames' time of a play set back to its sound's as the picture of the step of the
    // moment frameMicros (on the frames' moments' time) goes on program, a period of the
    // engine's frames later, at the first step after the play's first sound came, when the
    // sound began behind it; otherwise left as it is.
    void startWithTheSound(qint64 frameMicros, double period);
    // The demuxer loops between the marks as they are now.
    void loopWindowChanged();
    // The decoding thread's side of the passes: the state of an earlier seek goes; a packet of
    // a new pass handed to the video codec; where a picture the codec gave belongs.
    void videoPassesAfterSeek();
    void videoPassFed(const PacketData& packet);
    enum class PictureUse {
        Shown,   // within the play (the seek target decides the rest)
        Skipped, // a looping clip's picture from its mark-out on
        PassEnd, // the first of a pass after the repeat was turned off: play ends before it
    };
    // endsAtPass: a new pass ends what is decoded (a frame-accurate request).
    PictureUse placePicture(double pts, bool endsAtPass);
    // Play (or the frame-accurate request) ends before the first picture of a pass; false.
    bool passEnded(bool accurate);
    // The audio call's side: a packet of a new pass (true to decode it), and the part of the
    // decoded sound within the marks of a looping clip (bytes at wantedRate, stereo 16 bit).
    bool audioPassTaken(const PacketData& packet);
    int trimToLoop(double pts, double from, int bytes, int wantedRate);
    // The sound of a play's or a pass's first chunk (bytes in the buffer, from pts on) put after
    // the silence from its start from up to pts, where the file's sound begins after that: the
    // bytes now held.
    int silenceBefore(double pts, double from, int bytes, int wantedRate);
    // Where a play from the mark-in point and each pass of a loop begin: the mark-in point, not
    // before the file's first picture (a file's sound may begin before its pictures).
    double playFrom() const { return std::max(m_markIn.load(), m_videoStart); }

    Demuxer* m_demuxer = nullptr;
    Decoder* m_audioDecoder = nullptr;
    Decoder* m_videoDecoder = nullptr;
    Decoder* m_subtitleDecoder = nullptr;
    AudioConverter m_converter;
    PacketData m_audioPacket;
    PacketData m_videoPacket;
    AudioData m_audio;
    VideoData m_video;
    SubtitleData m_subtitle;
    std::atomic<double> m_markIn{0.0};
    // The file's first picture on the demuxer's times (s), set at the open.
    double m_videoStart = 0.0;
    std::atomic<double> m_markOut{0.0};
    SyncInfo m_syncInfo;
    std::atomic<EnumType::MediaState> m_state{EnumType::Finished};
    std::atomic<double> m_playSpeed{1.0};
    std::atomic<bool> m_stopping{false};
    QElapsedTimer m_decodeTimer;
    std::atomic<bool> m_afterSeek{false};
    std::atomic<double> m_videoSeekTarget{-1.0};
    std::atomic<double> m_audioSeekTarget{-1.0};
    int m_pendingFrame = -1;
    int m_lastFrame = -1;
    std::atomic<bool> m_videoExhausted{false};
    std::atomic<bool> m_seekWait{false};
    std::atomic<bool> m_heldBySound{false};
    // How far (s) the picture shown may stand ahead of the sound the mix has taken (set at open).
    std::atomic<double> m_soundLead{0.0};
    // A picture was handed out since the last seek (its time is in videoClock).
    std::atomic<bool> m_pictureSinceSeek{false};
    // The frames' time: the clip's time (as videoClock) the engine's frames have played it on
    // to, set from the picture shown at the first paced step after a seek or after pictures
    // decoded otherwise (by frame, or by a clock of the user's), and moved on by each step.
    std::atomic<double> m_framesTime{0.0};
    std::atomic<bool> m_framesTimeSet{false};
    // The pictures the last paced step was to catch up with and did not take, its picture held
    // back for the sound (the decoding thread's).
    int m_catchUpOwed = 0;
    std::atomic<int> m_cancelFlag{0};
    // Wakes the frame-accurate decode's pauses (a performed seek, a cancel).
    QMutex m_wakeMutex;
    QWaitCondition m_wake;
    std::atomic<bool> m_decoding{false};
    std::atomic<int> m_decodingFrame{-1};
    QMutex m_decoderMutex;
    QMutex m_audioMutex;
    ListenerList<IPlayStatusCallback> m_playStatus;
    Media* m_owner = nullptr;
    const std::atomic<bool>* m_interrupt = nullptr;
    int m_networkTimeoutMs = 10000;
    FrameHandover::RowPadding m_rowPadding = FrameHandover::RowPadding::Removed;
    bool m_opened = false;
    QString m_path;
    Sleeper m_sleeper;
    std::atomic<int> m_performedSeeks{0};
    // The demuxer has read its whole input; the pictures the codec still holds are drained
    // before play ends.
    std::atomic<bool> m_inputEnded{false};
    std::atomic<bool> m_videoDrained{false};
    // The audio call found no packet queued and gave out all the sound it had decoded: its
    // last block was silent.
    std::atomic<bool> m_audioDrained{false};
    // The audio codec was asked for the sound it still held at the end of the input.
    std::atomic<bool> m_audioFlushed{false};
    // A play from the end waits for its seek to the mark-in: an end reported before the seek is
    // performed belongs to the play that ended, not to this one.
    std::atomic<bool> m_playAfterSeek{false};
    // This play's end has been told to the listeners: the threads that find it again (the
    // demuxer goes on finding it until it seeks) tell it no more. A performed seek and the
    // start of a pass of a loop begin a play whose end is told anew.
    std::atomic<bool> m_endTold{false};
    std::atomic<int> m_endsFound{0};
    std::atomic<bool> m_repeat{false};
    // Video passes (the decoding thread): those handed to the codec whose pictures have not all
    // come out yet, oldest first, each with its offset; the time of the codec's last picture
    // within its file, the offset of the picture being handed out, and the seeks seen.
    struct Pass {
        int number = 0;
        double offset = 0.0;
    };
    std::deque<Pass> m_videoPasses{Pass()};
    double m_lastPictureTime = -1e300;
    std::atomic<double> m_pictureOffset{0.0};
    int m_videoSeeksSeen = 0;
    // A frame-accurate request read into the next pass: the frame it asked for is not there.
    bool m_accuratePastPass = false;
    // Audio passes (the audio call, under the audio lock).
    Pass m_audioPass;
    int m_audioSeeksSeen = 0;
    // The sound ended with its pass after the repeat was turned off: silence until play ends.
    bool m_audioPassEnded = false;
    // The sound against the frames' time (the audio call, under the audio lock): whether it has
    // stood behind by more than a block, since which frames' time, and by how much at least.
    bool m_lagging = false;
    double m_behindSince = 0.0;
    double m_leastBehind = 0.0;
    // The frames' time less the moment (s) of the frame that stands for it, set with the frames'
    // time by each step that knew its frame's moment (NaN otherwise): steady while the frames
    // keep their pulse, so the frames' time at any moment is this plus the moment.
    std::atomic<double> m_framesOrigin{std::nan("")};
    // The play's first sound since a seek came (the audio call raises it, the decoding's next
    // step that moves the frames' time takes it): its time less the moment of its block, so
    // the sound's time at any moment is this plus the moment.
    std::atomic<bool> m_soundStarted{false};
    std::atomic<double> m_soundStartOrigin{0.0};
    // The start was taken from this play's sound (the audio call's, under the audio lock).
    bool m_soundStartTaken = false;
    // The engine's period (s) by the decoding's last step: the lead of a play's sound that
    // keeps time.
    std::atomic<double> m_enginePeriod{0.0};
    // What the audio calls leave out by the lead at their blocks' moments (the audio call's,
    // under the audio lock).
    SoundLead m_lead;
    std::atomic<double> m_soundLeftOut{0.0};
    std::function<void()> m_onHeldForSound;
};
