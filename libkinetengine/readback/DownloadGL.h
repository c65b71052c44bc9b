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
// Every read started is handed out once, in the order started: each frame is read into a pack
// buffer of its own, which waits with the frame's stamp until the download thread takes it, so a
// download thread that comes late finds every frame drawn meanwhile, none read over or handed
// twice. Pack buffers are made as the frames waiting need them, up to kMostWaiting; a read
// asked for past that is refused (and logged). After a refused enqueue() or with nothing read
// data() gives null, never a frame again.
//
// Threads: enqueue(), enqueuePicture() and prepare() on the processing thread with its context
// current, which alone makes and draws the packers' targets and deletes the pack buffers, and
// makes those a frame needs where no spare is left; data() on the download thread, which alone
// maps them. Spare pack buffers for an output about to start are made ahead on another context
// of the share group (the download thread's, makePack()) and handed in by addSpares(), so that
// the processing thread does not make them. The queue of frames waiting and the spare pack
// buffers are passed between the threads under a leaf mutex that no GL call is made under.

#include "libcommon/gl/GLWrappers.h"
#include "libcommon/media/CircuitQueue.h"
#include "libkinetengine/gpu/BaseDownloader.h"
#include "libkinetengine/readback/DownloadBuffer.h"

#include <QList>
#include <QMatrix4x4>
#include <QMutex>
#include <QSize>
#include <deque>
#include <memory>
#include <vector>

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
    // The packed bytes of the oldest frame started and not yet handed out, or null. They stay
    // valid for the ring's queue size - 1 further frames.
    unsigned char* data() override;
    // The packers' targets, the first pack buffers and ring for size and format read from a
    // frame buffer of framebuffer's size; left as they are where they are made for them
    // already. Frames still waiting keep what they were read with.
    bool prepare(const QSize& size, int format, const QSize& framebuffer) override;
    bool prepared(const QSize& size, int format) override;
    // The ring, once after each rebuild (any thread).
    void* takeFreshMemory(size_t* bytes) override;
    // An NV12 picture of size (the direct road), kept as the share it is (never copied), waiting
    // in turn with the frames read. data() hands out its bytes, which stay valid as long as a
    // ring frame's would.
    bool enqueuePicture(const FrameBytes& picture, const QSize& size, int format) override;
    FrameBytes handedShare() const override;
    TimeStamp handedStamp() const override { return handedStampNow; }
    QSize handedSize() const override { return m_handedSize; }
    int handedFormat() const override { return m_handedFormat; }
    bool nextStamp(TimeStamp* stamp) override;
    // Frames started and not yet handed out (any thread).
    int waiting();

    // The most frames that wait for the download thread at once: two seconds at 30 frames a
    // second, which a download thread held up by its receivers does not come near.
    static constexpr int kMostWaiting = 60;
    // Pack buffers made with the others: one, as a download thread that keeps up needs. Each
    // costs the processing thread a few milliseconds, tens on a loaded software rasteriser, and
    // they are made between two frames (by prepare(), before an output's first frame) where no
    // spare of their shape is there already: more made there hold up the program at an output's
    // first start. A download thread behind has more made as its frames wait, and they stay
    // spare for later starts.
    static constexpr int kFirstPacks = 1;
    // Spare pack buffers made ahead, off the processing thread, for an output about to start:
    // its first frames find the download thread a frame or two late, and each frame read
    // meanwhile needs a pack buffer of its own.
    static constexpr int kStockedPacks = 3;
    // The pack buffer a read of size in `requested` reads into now (on the conversion path in
    // use); an empty shape for a read enqueue() refuses.
    static PackShape packShape(const QSize& size, int requested);
    // A pack buffer of shape, made on the current context (any thread with a context of the
    // engine's share group current); null where it cannot be made. Another context's must be
    // finished (glFinish) before it is handed in.
    static std::unique_ptr<DownloadBuffer> makePack(const PackShape& shape);
    // How many pack buffers of shape the spares lack for kStockedPacks, within kMostWaiting
    // (any thread).
    int sparesShort(const PackShape& shape);
    // Takes packs as spares, as many as kMostWaiting leaves room for (any thread, no GL call);
    // those it does not take stay in packs, for the caller to delete outside every lock.
    void addSpares(std::vector<std::unique_ptr<DownloadBuffer>>& packs);

    // Frames the ring holds: the project's output video queue size, kept within 3..30.
    static int queueFrames();
    QSize targetSize() const { return m_targetSize; }
    // The RGB to YCbCr matrix the UYVY and UYVA packers use (NV12 swaps its first two rows).
    static QMatrix4x4 packMatrix();

private:
    using Ring = CircuitQueue<unsigned char>;
    // One frame on its way to the download thread, with everything it is handed out with.
    struct Waiting {
        std::unique_ptr<DownloadBuffer> pack; // null for a picture given whole
        FrameBytes picture;
        TimeStamp stamp;
        std::shared_ptr<Ring> ring; // the ring its bytes are handed out of
        int width = 0;
        int height = 0;
        int format = 0;
        int frameSize = 0;
        bool cpuPacked = false;
    };

    void updateColorMatrix();
    // The format a request of `requested` is read back in, and whether it is packed on the CPU.
    static int deliveredFormat(int requested);
    static bool packsOnCpu(int format);
    // The bytes of a pack buffer of a frame of size in format, packed on the CPU or not.
    static int packBytes(const QSize& size, int format, bool cpu);
    bool madeFor(const QSize& size, int format, bool cpu) const;
    // Takes size, format and path and makes what they are read with from a frame buffer of
    // framebuffer's size (processing thread).
    bool rebuild(const QSize& size, int format, bool cpu, const QSize& framebuffer);
    bool createResource(const QSize& framebuffer);
    // Whether a read from a frame buffer of that size goes through the packing target (every
    // read but the CPU path's at the frame's own size).
    bool readsThroughTarget(const QSize& framebuffer) const;
    bool makeTargets();
    void deleteTargets();
    // A pack buffer of this read's size: a spare one, or a new one while fewer than
    // kMostWaiting frames wait; null past that. Pack buffers of other sizes are deleted.
    std::unique_ptr<DownloadBuffer> takePack();
    // The shape of the pack buffers of the frames read now (processing thread).
    PackShape packShapeNow() const { return {QSize(m_width, m_height), m_format, m_packBytes}; }
    void givePack(std::unique_ptr<DownloadBuffer> pack);
    // Queues the frame read into pack, or the picture given whole, with the request's stamp and
    // the shape it was read in, for the download thread (processing thread).
    void queue(std::unique_ptr<DownloadBuffer> pack, const FrameBytes& picture);
    bool packFrame(GLFramebufferObject* framebuffer, DownloadBuffer* into);
    void drawPass(GLShaderProgram& program, GLFramebufferObject* into, GLuint source, bool exactTexels);
    bool blitFrame(GLFramebufferObject* framebuffer, DownloadBuffer* into);
    // Reads the bound frame-buffer's `size` pixels into the pack buffer from byte `offset` on.
    void readTarget(DownloadBuffer* into, const QSize& size, GLenum pixelFormat, int bytesPerPixel, int offset = 0);
    bool readFrame(GLFramebufferObject* framebuffer, DownloadBuffer* into);
    // Packs a BGRA frame of `frame`'s size into `into` (a frame of its frameSize bytes), or into
    // m_packed when null (download thread).
    bool packOnCpu(const Waiting& frame, const unsigned char* bgra, unsigned char* into);

    // Processing thread: what frames are read with now.
    GLShaderProgram nv12LumaProgram;
    GLShaderProgram nv12ChromaProgram;
    GLShaderProgram uyvyProgram;
    GLShaderProgram uyvaProgram;
    // The packing target; for NV12 the luma target, with the Cb/Cr one beside it.
    GLFramebufferObject* target = nullptr;
    GLFramebufferObject* chromaTarget = nullptr;
    QMatrix4x4 colorMatrix;
    QSize m_targetSize{-1, -1};
    bool initialised = false;
    int m_packBytes = 0; // of each pack buffer of the frames read now
    bool m_made = false; // what the frames of the shape now are read with (the target aside)
    // The CPU path: BGRA read back, packed on the CPU into the ring (through m_packed where a
    // frame would wrap round the ring's end) on the download thread.
    bool m_cpuPacked = false;

    // Under m_queueMutex: the frames waiting, oldest first; the spare pack buffers; how many
    // pack buffers there are (waiting, being handed out and spare); the ring frames are read
    // into now (made once all else is) and whether its memory was handed by takeFreshMemory().
    // The shape (m_width, m_height, m_format, m_cpuPacked) is set under it too, for
    // prepared() on other threads.
    QMutex m_queueMutex;
    std::deque<std::unique_ptr<Waiting>> m_waiting;
    std::vector<std::unique_ptr<DownloadBuffer>> m_spare;
    int m_packs = 0;
    std::shared_ptr<Ring> ring;
    bool ringTaken = false;

    // Download thread.
    struct SwsContext* m_sws = nullptr;
    QSize m_swsSize;
    int m_swsFormat = 0;
    std::vector<unsigned char> m_packed;
    // The pictures handed out last (the newest at the back), kept while their bytes may still
    // be read: as many as the ring's frames.
    std::vector<FrameBytes> handedPictures;
    // The picture the last data() handed out; null when it handed out ring bytes or nothing.
    FrameBytes handedNow;
    // The stamp, size and format of what the last data() handed out.
    TimeStamp handedStampNow;
    QSize m_handedSize;
    int m_handedFormat = 0;
    // The ring of the frame handed out last, kept until the next one is handed out, so that a
    // frame handed out before a size or format change stays readable while its receivers use it.
    std::shared_ptr<Ring> m_handedRing;
};
