#pragma once
// Read-back through OpenGL: the engine's finished RGBA frame buffer is packed on the GPU into
// NV12, UYVY, UYVA or BGRA (BT.709 video range), read into a pixel-pack buffer on the
// processing thread and handed out of a ring of frames on the download thread. On the CPU
// conversion path (ConversionPath.h) NV12 and UYVY frames are read back as BGRA instead and
// packed with swscale on the download thread, in data().
//
// The pack buffer holds the whole packing target, so frames whose packing target is larger
// than one frame (NV12 at heights that are no multiple of 8) read back like any other; only
// frameSize() bytes of it are handed out. A frame is handed out only after a read of it was
// started: after a refused enqueue() or from a pack buffer that cannot be mapped data() gives
// null, never the previous frame again.

#include "libcommon/gl/GLWrappers.h"
#include "libcommon/media/CircuitQueue.h"
#include "libkinetengine/gpu/BaseDownloader.h"

#include <QList>
#include <QMatrix4x4>
#include <QMutex>
#include <QSize>
#include <memory>
#include <vector>

class DownloadBuffer;

class DownloadGL : public BaseDownloader, protected GLFunctions {
public:
    DownloadGL();
    ~DownloadGL() override;
    DownloadGL(const DownloadGL&) = delete;
    DownloadGL& operator=(const DownloadGL&) = delete;

    // Builds the three packers on the current context; false when one of them does not link.
    bool initialize(int width, int height, int format) override;
    // Packs `framebuffer` (a GLFramebufferObject*) at `size` in `format` and starts its read
    // into the pack buffer. A format that is not packed becomes UYVY for YUV422P (3), else NV12.
    // False for a null frame buffer, an empty size, a size the format cannot lay out, or before
    // initialize().
    bool enqueue(void* framebuffer, const QSize& size, int format) override;
    // The packed bytes of the frame whose read the last enqueue() started, or null. They stay
    // valid for the ring's queue size - 1 further frames.
    unsigned char* data() override;

    // Frames the ring holds: the project's output video queue size, kept within 3..30.
    static int queueFrames();
    QSize targetSize() const { return m_targetSize; }
    // The RGB to YCbCr matrix the UYVY and UYVA packers use (NV12 swaps its first two rows).
    static QMatrix4x4 packMatrix();

private:
    void updateColorMatrix();
    bool createResource();
    bool packFrame(GLFramebufferObject* framebuffer);
    bool blitFrame(GLFramebufferObject* framebuffer);
    void readTarget(GLenum pixelFormat);
    bool readFrame(GLFramebufferObject* framebuffer);
    bool packOnCpu(const unsigned char* bgra);

    CircuitQueue<unsigned char>* ring = nullptr;
    GLShaderProgram nv12Program;
    GLShaderProgram uyvyProgram;
    GLShaderProgram uyvaProgram;
    GLFramebufferObject* target = nullptr;
    DownloadBuffer* pack = nullptr;
    QMatrix4x4 colorMatrix;
    float planeOffset = 0, widthF = 0, heightF = 0, widthI = 0, heightI = 0, heightHalfI = 0;
    int inputHeight = 0;
    QSize m_targetSize{-1, -1};
    QList<int> formats;
    bool initialised = false;
    // The CPU path: BGRA read back, packed by swscale into m_packed.
    bool m_cpuPacked = false;
    struct SwsContext* m_sws = nullptr;
    std::vector<unsigned char> m_packed;

    // Guards the target, the pack buffer and the ring between the processing thread (enqueue)
    // and the download thread (data).
    QMutex resourceMutex;
    // A read into the pack buffer was started and not yet handed out.
    bool transferStarted = false;
    // Rings replaced by a size or format change; kept until the next data() call, so that a
    // frame handed out before the change stays readable while its receivers use it.
    std::vector<std::unique_ptr<CircuitQueue<unsigned char>>> retired;
};
