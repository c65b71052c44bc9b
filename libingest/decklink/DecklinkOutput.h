#pragma once
// One DeckLink playout: the engine's program, clean program, preview or an input played out
// of one board with scheduled playout, with the sound of the same selection. The board is
// found by the output's device name (and device index unless -1); start() enables the display
// mode named by the output, and the first frame that arrives starts the playout. Frames wait in
// a bounded queue (the oldest is dropped and counted when the board falls behind); an output
// thread converts each to 8-bit 4:2:2 at the mode size and schedules it at count × frame
// duration. The board's scheduled playback starts at 0 once prerollFrames() frames are
// scheduled (or sooner when no more frames come), so every frame reaches the board that long
// before it is due and a late engine or output thread costs no frame. A frame lost on the way
// (dropped by the queue, refused by the board) leaves its frame time to the board (which
// repeats the picture before it) instead of moving every later frame one frame time late; and
// when the board reports a frame late or dropped, the schedule moves on one frame time, so the
// preroll depth comes back after a stall. The late and dropped completions are counted. Audio is resampled to 48 kHz stereo and written in
// blocks of 256 sample frames, one block of sound staying buffered.
//
// Failures of initialize() and start() return false; lastError() gives the text to show the
// operator (empty when there is nothing to show). The device never shows a message itself.
//
// Threads: enqueueVideo on the engine's download thread, enqueueAudio on its audio thread,
// conversion and scheduling on the output thread, ScheduledFrameCompleted on the runtime's
// playback thread. The destructor stops playout and joins the output thread.

#include "libcommon/presets/ProjectPreset.h"
#include "libingest/decklink/DecklinkApi.h"
#include "libingest/output/IOutputDevice.h"
#include "libingest/output/OutputFrameQueue.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

class AVResampler;
class Interlace;

class DecklinkOutput : public decklink::IDeckLinkVideoOutputCallback, public IOutputDevice {
public:
    // As deep as the longest preroll, so that a stall the board rides out loses no frame here.
    static constexpr int kQueueFrames = 5;
    static constexpr int kAudioWriteFrames = 256;
    // The depth kept ahead of the board: at least 80 ms and 3 frames (5 frames at 59.94).
    static constexpr double kPrerollSeconds = 0.08;
    static constexpr int kMinPrerollFrames = 3;

    DecklinkOutput();
    ~DecklinkOutput() override;
    DecklinkOutput(const DecklinkOutput&) = delete;
    DecklinkOutput& operator=(const DecklinkOutput&) = delete;

    decklink::HRESULT QueryInterface(decklink::REFIID, void** out) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    decklink::HRESULT ScheduledFrameCompleted(decklink::IDeckLinkVideoFrame* frame, uint32_t result) override;
    decklink::HRESULT ScheduledPlaybackHasStopped() override { return decklink::S_OK; }

    bool initialize(ProjectPreset* preset, const OutputInfo& info) override;
    bool start() override;
    bool stop() override;
    // Without a time stamp a frame is taken as a whole frame (the per-input outputs).
    void enqueueVideo(unsigned char* data, int width, int height, int format) override;
    void enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp* stamp) override;
    void enqueueAudio(unsigned char* data, int size) override;
    const AVSync* sync() const override;
    const OutputInfo* outputInfo() const override { return &m_info; }

    const QString& lastError() const { return m_lastError; }
    // The playout has taken its first frame (frames of any phase are taken from now on).
    bool isPlaying() const { return m_playing.load(); }
    // The board's scheduled playback runs (after the preroll).
    bool hasPlaybackStarted() const { return m_playbackStarted.load(); }
    // Completions the board reported late (shown after their time) and dropped (never shown).
    int64_t lateFrames() const { return m_late.load(); }
    int64_t droppedFrames() const { return m_dropped.load(); }
    int64_t scheduledCount() const { return m_scheduled.load(); }
    // Frames scheduled before the board's playback starts (set by start()).
    int prerollFrames() const { return m_prerollFrames; }
    int64_t queueDrops() const { return m_queue.drops(); }
    int queuedFrames() const { return m_queue.size(); }
    bool hasOutputEnded() const { return m_outputEnded.load(); }

private:
    void run();
    void queueFrame(const unsigned char* data, int width, int height, int format);
    void startPlayback();
    bool fail(const QString& text);

    ProjectPreset m_preset;
    OutputInfo m_info;
    int m_pixelFormat = 11;
    decklink::IDeckLink* m_board = nullptr;
    decklink::IDeckLinkOutput* m_output = nullptr;
    decklink::IDeckLinkConfiguration* m_configuration = nullptr;
    decklink::IDeckLinkKeyer* m_keyer = nullptr;
    bool m_savedFlicker = false;
    bool m_haveSavedFlicker = false;
    int m_width = 0, m_height = 0;
    int64_t m_frameDuration = 0, m_timeScale = 0;
    double m_frameRate = 0.0;
    int m_fieldDominance = 0;
    OutputFrameQueue m_queue{kQueueFrames};
    std::atomic<int64_t> m_scheduled{0};
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_outputEnded{false};
    QMutex m_playbackMutex; // the board's playback start against stop()
    std::atomic<bool> m_playbackStarted{false};
    bool m_stopped = false;
    std::atomic<int64_t> m_late{0}, m_dropped{0};
    int m_prerollFrames = kMinPrerollFrames;
    // The frame time the next frame is scheduled at (the scheduled count plus the frame times
    // given up to lost and late frames); output thread.
    std::atomic<int64_t> m_slot{0};
    int64_t m_lostSeen = 0;
    // Frame times to give up after late completions, and the first frame time a late
    // completion still asks that of (frames scheduled before a catch-up count once).
    std::atomic<int64_t> m_catchUp{0};
    std::atomic<int64_t> m_catchUpFrom{0};
    QMutex m_slotsMutex;
    std::map<const void*, int64_t> m_slots; // frame time of each frame the board holds
    std::unique_ptr<AVResampler> m_converter; // pictures, on the output thread
    std::unique_ptr<AVResampler> m_audio; // sound, under the audio mutex
    std::unique_ptr<Interlace> m_interlacer;
    QMutex m_videoMutex; // interlacer and the start of playback
    bool m_fieldWaiting = false; // the interlacer holds the first frame of a pair
    QMutex m_audioMutex;
    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    mutable QMutex m_syncMutex;
    mutable AVSync m_sync;
    std::atomic<uint32_t> m_buffered{0};
    QString m_lastError;
};
