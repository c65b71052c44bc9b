#pragma once
// One NDI sender: announces the program, a mix or one input on the network under the output's
// NDI name and sends it the frames and audio blocks it is given, from a sending thread of its
// own. Frames are copied on entry into a queue of at most kQueueFrames (the oldest is dropped
// and counted in sync().outputDrops when the sender falls behind); interlaced projects weave
// pairs of frames (starting on a first field) before they are queued. Audio is converted to
// the output's channels and rate and sent in blocks of samplesPerBlock. Without receivers
// everything is taken and dropped, so nothing piles up while nobody watches. Made over the
// NDI manager's function table and only when it exists.
//
// Threads: enqueueVideo on the engine's download thread (or the per-source output's caller),
// enqueueAudio on the audio mixing thread, the sending loop on its own thread; initialize,
// start, stop and the destructor on the owner's. The frame handed to the runtime stays
// untouched until the next send, as the runtime's asynchronous send requires.

#include "libcommon/interfaces/AVSync.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libcommon/threads/IThreadCallback.h"
#include "libingest/output/IOutputDevice.h"
#include "libingest/output/OutputInfo.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

struct NDIlib_v4;
struct TimeStamp;
class AVResampler;
class Interlace;
class ThreadCallback;
class VideoQueue;

class NdiOutput : public IThreadCallback, public IOutputDevice {
public:
    static constexpr int kQueueFrames = 3;

    // How one frame of a shared pixel format goes out.
    struct WireFormat {
        uint32_t fourcc;
        int bytesPerPixel;
    };
    // The runtime's frame rate and frame format type for a project.
    struct Timing {
        int numerator;
        int denominator;
        int frameFormat;
    };

    explicit NdiOutput(NDIlib_v4* lib);
    ~NdiOutput() override;
    NdiOutput(const NdiOutput&) = delete;
    NdiOutput& operator=(const NdiOutput&) = delete;

    bool initialize(ProjectPreset* preset, const OutputInfo& info) override;
    bool start() override;
    bool stop() override;
    void enqueueVideo(unsigned char* data, int width, int height, int format) override;
    void enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp* stamp) override;
    void enqueueAudio(unsigned char* data, int size) override;
    const AVSync* sync() const override;
    const OutputInfo* outputInfo() const override { return &m_info; }
    int width() const { return m_width.load(); }
    int height() const { return m_height.load(); }
    int format() const { return m_format.load(); }
    int queuedFrames() const;
    static QList<int> supportFormats() { return QList<int>(); }

    void threadCallback() override;

    // The product description every receiver gets on connecting.
    static QByteArray connectionMetadata();
    // previous: the code of the frame before (formats without their own code keep it).
    static WireFormat wireFormat(int format, uint32_t previous);
    static Timing timing(double frameRate, bool interlaced);

private:
    void queueFrame(const unsigned char* data, int width, int height, int format);
    void sendFrame(VideoQueue* frame);

    ProjectPreset m_preset;
    mutable AVSync m_sync;
    mutable QMutex m_syncMutex;
    QMutex m_audioMutex;
    AVResampler* m_resampler = nullptr;
    QMutex m_videoMutex;
    ThreadCallback* m_thread = nullptr;
    mutable QMutex m_queueMutex;
    std::deque<VideoQueue*> m_queue;
    OutputInfo m_info;
    std::atomic<int> m_state{0};
    bool m_queuedOnce = false;
    Interlace* m_interlacer = nullptr;
    NDIlib_v4* m_lib;
    void* m_sender = nullptr;
    VideoQueue* m_sent = nullptr; // the frame the runtime may still read
    std::vector<int16_t> m_audioBuffer;
    uint32_t m_fourcc;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<int> m_format{0};
};
