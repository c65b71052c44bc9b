#pragma once
// Holds the program back for a settable time before it reaches the device outputs and the
// encoders, so the operator can cut away before a moment goes out. An engine source of kind
// "output delay" that the engine makes once:
//   - the download thread pushes each program frame (UYVY at the canvas size) with
//     enqueueVideoDelay, the audio thread each program block with enqueueAudioDelay;
//   - the frame loop calls updateVideo once per frame, which shows the delayed picture in
//     this source's texture and copies it into mix frame-buffer 3;
//   - the outputs play audioBuffer() instead of the live mix.
// The duration is the buffer's length (0 switches the delay off), the seek time the point
// within it that is played, i.e. the effective delay. A source chosen as the delay media is
// shown live instead of the delayed program while the buffer keeps filling.
//
// The delay is a time, not a count of frames: every frame is kept with the time it came, and
// the one shown is the newest that is the seek time old (within half a frame), however many
// frames reach the delay (a loaded machine renders fewer than the project's rate). The video
// buffer holds duration x frame rate whole frames and a few spare; a duration whose buffer would
// not fit in the memory this machine has available is refused with a message.

#include "libcommon/gl/GLWrappers.h"
#include "libcommon/media/RingBuffer.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <vector>

class MediaRegistry;
class MonotonicClock;
class UploadTexture;

class OutputDelay : public Media, public MediaPreset {
public:
    explicit OutputDelay(MediaPreset& preset);
    ~OutputDelay() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    void setSeekTime(double seconds) override;
    // Sets the buffer length and the seek time to the same value; refused (logged, the old
    // value kept) when the buffer would not fit in the available memory.
    void setDuration(double seconds) override;
    unsigned char* audioBuffer() override;
    void addPlayStatusCallback(IPlayStatusCallback* callback) override;
    void removePlayStatusCallback(IPlayStatusCallback* callback) override;
    int width() override { return 0; }
    int height() override { return 0; }
    double fps() override { return 0.0; }

    // False, with lastError() telling why, when the duration was refused.
    bool trySetDuration(double seconds);
    QString lastError() const;

    // Engine, canvas change (processing thread, under the canvas-change and download locks):
    // takes the new canvas size and rate. The buffered frames are dropped and the buffer fills
    // again at the new size and with the new number of frames for the delay; a delay whose
    // buffer no longer fits in memory is switched off (logged, lastError() tells why).
    void setCanvas(int width, int height, double frameRate);
    int canvasWidth() const { return m_width; }
    int canvasHeight() const { return m_height; }
    double canvasFrameRate() const { return m_frameRate; }

    // One program frame of frame-size bytes (UYVY, canvas size).
    void enqueueVideoDelay(unsigned char* frame);
    // The same, refusing a frame whose format or byte size is not the canvas's UYVY.
    void enqueueVideoDelay(unsigned char* frame, int size, int format);
    void enqueueAudioDelay(unsigned char* block, int size);
    // Processing thread, engine context current. program is the last mixed program picture
    // (null: mix frame-buffer 0), or the part programRect of a source's frame-buffer standing
    // for it (empty: the whole); with the delay off it is copied into this source's texture
    // only while liveWanted (something shows this source).
    void updateVideo(GLFramebufferObject* program = nullptr, bool liveWanted = true, const QRect& programRect = QRect());

    void getDelayMedia(int& layoutType, int& index);
    void setDelayMedia(int layoutType, int index);
    bool isEnabled() const { return duration() > 0.0; }
    int bufferIndex() const;
    bool isBufferFull() const;
    unsigned char* videoData();
    double seekTime() const { return m_seekTime.load(std::memory_order_relaxed); }
    int frameSize() const { return m_frameSize; }

    // Where the delay media is looked up (the engine's source registry).
    void setRegistry(MediaRegistry* registry) { m_registry = registry; }

    // Frames the delay spans for a duration at a frame rate.
    static int videoSlots(double fps, double seconds);
    // Frames the video buffer holds for it: the frames it spans and a few spare, so a frame
    // that came a little early still leaves the one the seek time asks for.
    static int videoCapacity(double fps, double seconds);
    static constexpr int kSpareFrames = 3;
    // The clock frames are timed by (the system's by default; tests give their own).
    void setClock(const MonotonicClock* clock);
    // Blocks of size bytes the audio delay spans (the ring holds one more).
    static int audioBlocks(int size, double seconds);
    // Ring position, counted from the oldest, played for a seek time within a buffer of
    // slotTotal entries; 0 is the oldest, slotTotal - 1 the newest.
    static int chosenSlot(int slotTotal, double seconds, double seekTime);
    // Bytes of the video buffer for a duration; -1 when it overflows.
    qint64 videoBufferBytes(double seconds) const;

private:
    Media* delayMedia();
    bool fitsInMemory(double seconds, QString* why) const;
    void ensureOutputBlock(int size);

    mutable QMutex m_mutex;
    std::atomic<double> m_seekTime{10.0};
    std::atomic<int> m_delayType{-1};
    std::atomic<int> m_delayIndex{-1};
    std::atomic<bool> m_started{false};
    UploadTexture* m_uploader = nullptr;
    RingBuffer m_videoRing;
    RingBuffer m_audioRing;
    std::vector<qint64> m_stamps; // when each slot's frame came, microseconds
    int m_stored = 0;             // frames in the ring since it was made
    bool m_filled = false;        // the ring holds the whole duration
    const MonotonicClock* m_clock = nullptr;
    std::vector<unsigned char> m_delayed[2]; // the chosen frame, written alternately
    int m_delayedCurrent = -1;
    std::vector<unsigned char> m_outputBlock;
    int m_frameSize = 0;
    int m_width = 0;
    int m_height = 0;
    double m_frameRate = 0.0;
    ListenerList<IPlayStatusCallback> m_playStatus;
    MediaRegistry* m_registry = nullptr;
    QString m_lastError;
};
