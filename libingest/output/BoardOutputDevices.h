#pragma once
// The output devices of the device-output manager that drive a sender or a board: an NDI
// sender (only while the NDI runtime is loaded) (the DeckLink and AJA playouts are DecklinkOutput and
// AjaOutput themselves). Each
// keeps a copy of its output description and plays its pictures out from a bounded queue on
// its own output thread, so a stalled board drops its oldest frames (counted in the
// statistics' output drops) instead of growing memory or holding up the engine.
//
// Threads: enqueue operations on the engine's download and audio threads, the board calls on
// the device's output thread; the destructor stops and joins that thread.

#include "libcommon/interfaces/AVSync.h"
#include "libingest/output/IOutputDevice.h"
#include "libingest/output/OutputFrameQueue.h"

#include <QMutex>

#include <atomic>
#include <functional>
#include <thread>

class NdiOutput;

// The shared part: output description, statistics, the bounded queue and the output thread.
class QueuedOutputDevice : public IOutputDevice {
public:
    static constexpr int kQueueFrames = 3;

    QueuedOutputDevice();
    ~QueuedOutputDevice() override;

    bool start() override;
    bool stop() override;
    void enqueueVideo(unsigned char* data, int width, int height, int format) override;
    void enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp* stamp) override;
    const AVSync* sync() const override;
    const OutputInfo* outputInfo() const override { return &m_info; }

    const OutputFrameQueue& queue() const { return m_queue; }

protected:
    // One frame for the board, on the output thread.
    virtual void playFrame(const OutputFrameQueue::Frame& frame) = 0;
    // Joins the output thread; derived destructors call it before their board goes.
    void shutdown();

    OutputInfo m_info;

private:
    void run();

    OutputFrameQueue m_queue{kQueueFrames};
    mutable QMutex m_syncMutex;
    mutable AVSync m_sync;
    std::atomic<bool> m_running{false};
    std::atomic<int64_t> m_played{0};
    std::thread m_thread;
};

class NdiOutputDevice : public QueuedOutputDevice {
public:
    // Null when the NDI runtime is not loaded.
    static NdiOutputDevice* create();
    ~NdiOutputDevice() override;
    bool initialize(ProjectPreset* preset, const OutputInfo& info) override;
    void enqueueAudio(unsigned char* data, int size) override;

private:
    explicit NdiOutputDevice(NdiOutput* sender);
    void playFrame(const OutputFrameQueue::Frame& frame) override;
    NdiOutput* m_sender;
};
