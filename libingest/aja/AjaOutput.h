#pragma once
// One AJA playout: an SDI output channel of a board, found by the output's device name
// ("<board> Output <n>"), claimed in the AJA manager's registry, set up in the format named by
// the output, and fed by a playout thread running AutoCirculate with a time code that starts
// at 10:00:00:00 and counts played frames, and the embedded audio of each frame. Engine frames
// of any size and format are converted to 8-bit 4:2:2 at the format's size before they reach
// the board; they wait in a bounded queue (the oldest dropped and counted when the board falls
// behind).
//
// Threads: enqueueVideo on the engine's download thread, enqueueAudio on its audio thread (audio
// mutex), board calls on the playout thread after start(). Deleting the device ends playout.

#include "libcommon/presets/ProjectPreset.h"
#include "libingest/output/IOutputDevice.h"
#include "libingest/output/OutputFrameQueue.h"
#include "runtimes/aja/ntv2.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class AVResampler;
class Interlace;

class AjaOutput : public IOutputDevice {
public:
    static constexpr int kQueueFrames = 3;

    AjaOutput();
    ~AjaOutput() override;

    bool initialize(ProjectPreset* preset, const OutputInfo& info) override;
    bool start() override;
    bool stop() override { return true; }
    void enqueueVideo(unsigned char*, int, int, int) override {}
    void enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp* stamp) override;
    void enqueueAudio(unsigned char* data, int size) override;
    const AVSync* sync() const override;
    const OutputInfo* outputInfo() const override { return &m_info; }

    static NTV2VideoFormat videoFormatFromString(const QString& text);
    static ULWord getRP188RegisterForOutput(int destination);
    int outputChannel() const { return m_channel; }
    int outputDestination() const { return m_destination; }
    NTV2VideoFormat videoFormat() const { return m_format; }
    int interlaceMode() const { return m_interlaceMode; }
    int queuedFrames() const { return m_queue.size(); }
    int64_t queueDrops() const { return m_queue.drops(); }
    uint32_t frameCounter() const { return m_frameCounter.load(); }
    int frameStores() const { return m_frameStores; }
    bool interleaved() const { return m_interleaved; }

private:
    int init();
    bool claimQuad();
    int setUpVideo();
    void setUpAudio();
    void routeOutputSignal();
    void playFrames();
    void queueFrame(const unsigned char* data, int width, int height, int format);

    std::thread m_thread;
    std::atomic<uint32_t> m_frameCounter{0};
    CNTV2Card m_card;
    NTV2DeviceID m_deviceId = DEVICE_ID_NOTFOUND;
    int m_channel = 1;
    int m_destination = 1;
    NTV2VideoFormat m_format = 2;
    NTV2FrameBufferFormat m_fbf = NTV2_FBF_8BIT_YCBCR;
    NTV2AudioSystem m_audioSystem = 0;
    ULWord m_audioChannels = 16;
    std::atomic<bool> m_quit{false};
    std::vector<NTV2TCIndex> m_tcIndexes;
    ULWord m_width = 0, m_height = 0;
    QMutex m_audioMutex;
    ProjectPreset m_preset;
    int m_interlaceMode = 0;
    mutable QMutex m_syncMutex;
    mutable AVSync m_sync;
    OutputInfo m_info;
    std::atomic<bool> m_running{false};
    OutputFrameQueue m_queue{kQueueFrames};
    std::unique_ptr<Interlace> m_interlacer;
    bool m_fieldWaiting = false; // download thread only
    std::vector<unsigned char> m_audioBuffer;
    std::unique_ptr<AVResampler> m_audioConverter;
    std::unique_ptr<AVResampler> m_converter; // to 4:2:2 at the format size, on the playout thread
    std::vector<unsigned char> m_boardFrame;
    bool m_registered = false;
    bool m_interleaved = false; // a 4K frame in two frame stores of two data streams each
    int m_frameStores = 1;
    std::vector<int> m_extraClaims; // the further frame stores of a 4K playout
    int m_boardIndex = 0;
    std::atomic<int64_t> m_played{0};
};
