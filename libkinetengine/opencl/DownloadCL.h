#pragma once
// Read-back of the engine's finished RGBA frame as NV12 through OpenCL: the frame is blitted
// into a frame buffer whose texture OpenCL shares, copied into a device buffer and converted on
// a thread of its own; data() hands out the oldest converted frame.
//
// NV12 only: initialize() refuses any other format, so that a caller wanting UYVY, UYVA or BGRA
// uses the OpenGL read-back instead of receiving NV12 bytes under another format's name.
// Frames larger than the size given to initialize() are refused (the buffers keep that size);
// smaller ones are converted at their own size. Width a multiple of 8, height even.

#include "libcommon/media/CircuitQueue.h"
#include "libcommon/threads/IThreadCallback.h"
#include "libkinetengine/gpu/BaseDownloader.h"
#include "libkinetengine/opencl/QCLContextGL.h"

#include <QMutex>
#include <QSize>
#include <QWaitCondition>
#include <atomic>
#include <deque>

class GLFramebufferObject;
class ThreadCallback;

class DownloadCL : public BaseDownloader, public IThreadCallback {
public:
    static constexpr int NV12 = 7;

    DownloadCL();
    ~DownloadCL() override;
    DownloadCL(const DownloadCL&) = delete;
    DownloadCL& operator=(const DownloadCL&) = delete;

    // Needs a current OpenGL context and OpenCL/OpenGL sharing.
    bool initialize(int width, int height, int format) override;
    // Copies `framebuffer` (a GLFramebufferObject*) and wakes the conversion thread.
    bool enqueue(void* framebuffer, const QSize& size, int format) override;
    unsigned char* data() override;
    TimeStamp handedStamp() const override { return handedStampNow; }

    // The same conversion on frames in client memory, without OpenGL: the set-up and the
    // hand-over of one frame of size.width() x size.height() RGBA pixels.
    bool initializeHost(int width, int height, int format);
    bool enqueueHost(const unsigned char* rgba, const QSize& size);

    // How many frames the ring holds: the project's output video queue size, kept within 3..30.
    static int queueFrames();

    void threadCallback() override;

private:
    bool setUp(int width, int height, int format, bool requireSharing);
    // Size check and ring rebuild of a frame of `size`; false when the frame is refused.
    bool acceptSize(const QSize& size);
    void wake();

    int initialWidth = 0;
    int initialHeight = 0;
    GLFramebufferObject* share = nullptr;
    QCLContextGL* context = nullptr;
    QCLBuffer source;
    QCLBuffer output;
    QCLImage2D shared;
    int stride = 0;
    QCLProgram program;
    QCLKernel kernel;
    ThreadCallback* thread = nullptr;
    CircuitQueue<unsigned char>* ring = nullptr;
    QMutex mutex;
    QWaitCondition wakeCondition;
    bool pending = false;
    // The stamp of the frame in the source buffer, and those of the ring's frames, oldest
    // first (under mutex).
    TimeStamp pendingStamp;
    std::deque<TimeStamp> ringStamps;
    TimeStamp handedStampNow; // download thread
    bool stopping = false;
    bool acquired = false;
    std::atomic<bool> failed{false};
};
