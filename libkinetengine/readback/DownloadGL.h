#pragma once
// Read-back through OpenGL: the engine's finished RGBA frame buffer is packed on the GPU into
// NV12, UYVY, UYVA or BGRA (BT.709 video range), read into a pixel-pack buffer on the
// processing thread and handed out of a ring of frames on the download thread. On the CPU
// conversion path (ConversionPath.h) NV12 and UYVY frames are read back as BGRA instead and
// packed with swscale on the download thread, in data().
//
// NV12 is packed in two passes of one texture tap per output sample: luma into an R8 target of
// the frame's size, Cb/Cr into an RG8 target of half its size (one filtered tap at the centre of
// each 2x2 block); the two reads land one after the other in the pack buffer, which then holds
// the NV12 frame as it is laid out. Where the frame is packed at its frame-buffer's own size the
// per-pixel taps read texels exactly (nearest), else they are filtered (the frame is scaled).
// A frame is handed out only after a read of it was started: after a refused enqueue() or from a
// pack buffer that cannot be mapped data() gives null, never the previous frame again.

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

    // Builds the packers on the current context; false when one of them does not link.
    bool initialize(int width, int height, int format) override;
    // Packs `framebuffer` (a GLFramebufferObject*) at `size` in `format` and starts its read
    // into the pack buffer. A format that is not packed becomes UYVY for YUV422P (3), else NV12.
    // False for a null frame buffer, an empty size, a size the format cannot lay out, or before
    // initialize().
    bool enqueue(void* framebuffer, const QSize& size, int format) override;
    // The packed bytes of the frame whose read the last enqueue() started, or null. They stay
    // valid for the ring's queue size - 1 further frames.
    unsigned char* data() override;
    // The packers' targets, pack buffer and ring for size and format; left as they are where
    // they are made for them already, and false (nothing made) while a read or picture of
    // other ones is still to be handed out, whose next enqueue() makes them.
    bool prepare(const QSize& size, int format) override;
    bool prepared(const QSize& size, int format) override;
    // The ring, once after each rebuild (any thread).
    void* takeFreshMemory(size_t* bytes) override;
    // An NV12 picture of size (the direct road), kept as the share it is (never copied); one
    // not yet handed out is replaced by the next. data() hands out its bytes, which stay valid
    // as long as a ring frame's would.
    bool enqueuePicture(const FrameBytes& picture, const QSize& size, int format) override;
    FrameBytes handedShare() const override;
    TimeStamp handedStamp() const override { return handedStampNow; }

    // Frames the ring holds: the project's output video queue size, kept within 3..30.
    static int queueFrames();
    QSize targetSize() const { return m_targetSize; }
    // The RGB to YCbCr matrix the UYVY and UYVA packers use (NV12 swaps its first two rows).
    static QMatrix4x4 packMatrix();

private:
    void updateColorMatrix();
    // The format a request of `requested` is read back in, and whether it is packed on the CPU.
    int deliveredFormat(int requested) const;
    static bool packsOnCpu(int format);
    bool madeFor(const QSize& size, int format, bool cpu) const;
    bool createResource();
    bool packFrame(GLFramebufferObject* framebuffer);
    void drawPass(GLShaderProgram& program, GLFramebufferObject* into, GLuint source, bool exactTexels);
    bool blitFrame(GLFramebufferObject* framebuffer);
    // Reads the bound frame-buffer's `size` pixels into the pack buffer from byte `offset` on.
    void readTarget(const QSize& size, GLenum pixelFormat, int bytesPerPixel, int offset = 0);
    bool readFrame(GLFramebufferObject* framebuffer);
    // Packs into `into` (a frame of m_frameSize bytes), or into m_packed when null.
    bool packOnCpu(const unsigned char* bgra, unsigned char* into);
    void dropDirect();

    CircuitQueue<unsigned char>* ring = nullptr;
    bool ringTaken = false; // its memory was handed by takeFreshMemory()
    GLShaderProgram nv12LumaProgram;
    GLShaderProgram nv12ChromaProgram;
    GLShaderProgram uyvyProgram;
    GLShaderProgram uyvaProgram;
    // The packing target; for NV12 the luma target, with the Cb/Cr one beside it.
    GLFramebufferObject* target = nullptr;
    GLFramebufferObject* chromaTarget = nullptr;
    DownloadBuffer* pack = nullptr;
    QMatrix4x4 colorMatrix;
    QSize m_targetSize{-1, -1};
    QList<int> formats;
    bool initialised = false;
    // The CPU path: BGRA read back, packed on the CPU into the ring (through m_packed where a
    // frame would wrap round the ring's end).
    bool m_cpuPacked = false;
    struct SwsContext* m_sws = nullptr;
    std::vector<unsigned char> m_packed;

    // Guards the target, the pack buffer and the ring between the processing thread (enqueue)
    // and the download thread (data).
    QMutex resourceMutex;
    // A read into the pack buffer was started and not yet handed out.
    bool transferStarted = false;
    // The stamp of the frame whose read was started last (or whose picture was enqueued).
    TimeStamp transferStamp;
    // The frame to hand out is a picture enqueued whole, not a read.
    bool directQueued = false;
    FrameBytes directPicture;
    // The pictures handed out last (the newest at the back), kept while their bytes may still
    // be read: as many as the ring's frames.
    std::vector<FrameBytes> handedPictures;
    // The picture the last data() handed out; null when it handed out ring bytes or nothing.
    FrameBytes handedNow;
    // The stamp of what the last data() handed out (download thread).
    TimeStamp handedStampNow;
    // Rings replaced by a size or format change; kept until the next data() call, so that a
    // frame handed out before the change stays readable while its receivers use it.
    std::vector<std::unique_ptr<CircuitQueue<unsigned char>>> retired;
};
