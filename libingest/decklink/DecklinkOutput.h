#pragma once
// One DeckLink playout: the engine's program, clean program, preview or an input played out
// of one board with scheduled playout, with the sound of the same selection. The board is
// found by the output's device name (and device index unless -1); start() enables the display
// mode named by the output, and the first frame that arrives starts scheduled playback at 0.
// Frames wait in a bounded queue (the oldest is dropped and counted when the board falls
// behind); an output thread converts each to 8-bit 4:2:2 at the mode size and schedules it at
// count × frame duration. Audio is resampled to 48 kHz stereo and written in blocks of 256
// sample frames, one block of sound staying buffered.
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
#include <memory>
#include <thread>

class AVResampler;
class Interlace;

class DecklinkOutput : public decklink::IDeckLinkVideoOutputCallback, public IOutputDevice {
public:
    static constexpr int kQueueFrames = 3;
    static constexpr int kAudioWriteFrames = 256;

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
    bool isPlaying() const { return m_playing.load(); }
    int64_t scheduledCount() const { return m_scheduled.load(); }
    int64_t queueDrops() const { return m_queue.drops(); }
    int queuedFrames() const { return m_queue.size(); }
    bool hasOutputEnded() const { return m_outputEnded.load(); }

private:
    void run();
    void queueFrame(const unsigned char* data, int width, int height, int format);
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
