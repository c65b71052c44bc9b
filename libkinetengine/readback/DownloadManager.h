#pragma once
// Turns requests to read back a mix frame buffer into a slot (processing thread, end of frame)
// and the later collection of that slot's frame (download thread) into calls on one read-back
// object per slot. OpenCL or OpenGL is chosen once, at initialize().
//
// OpenCL reads back NV12 only: a manager of another pixel format uses the OpenGL read-back
// whatever the usage asks, so it never hands out NV12 under another format's name. A manager of
// NV12 whose OpenCL read-back cannot be set up (no OpenCL, or no OpenCL/OpenGL sharing) logs
// "Not Support OpenCL", uses OpenGL and writes that usage back into the engine's project
// settings, so later rebuilds go straight to OpenGL.

#include "libcommon/gl/GLWrappers.h"
#include "libcommon/media/FrameBytes.h"
#include "libcommon/media/TimeStamp.h"

#include <QList>
#include <QOpenGLExtraFunctions>
#include <QSize>
#include <atomic>
#include <memory>
#include <vector>

class AVResampler;
class BaseDownloader;
class DownloadBuffer;
struct PackShape;

class DownloadManager : protected QOpenGLExtraFunctions {
public:
    DownloadManager();
    virtual ~DownloadManager();
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    // usage: EnumType::DownloadUsage (0 OpenCL, 1 OpenGL; any other value makes no read-back
    // objects). Needs the processing context current. Always true.
    bool initialize(int usage, int slotCount, int width, int height, int format);
    // Starts a read-back of `framebuffer` into `slot` (processing thread): each request is a
    // frame of its own, handed out by download() in turn. Requests with an empty size, format 0
    // or a slot out of range are dropped. A size larger than the manager's
    // in both directions is fitted into the frame buffer with its aspect ratio kept. stamp is
    // the frame's whose picture it is: download() hands it out with that picture.
    void enqueue(GLFramebufferObject* framebuffer, int slot, const QSize& size, int format,
                 const TimeStamp& stamp = TimeStamp());
    // The direct road: a picture already in `format` at `size` stands for the read-back of
    // `slot` (processing thread). False (nothing requested) where the slot's read-back cannot
    // take it.
    bool enqueuePicture(const FrameBytes& picture, int slot, const QSize& size, int format,
                        const TimeStamp& stamp = TimeStamp());
    // Makes what a later enqueue() of size and format, from a frame buffer of framebuffer's
    // size, reads back with, so that the frame asking for it only reads (processing thread,
    // outside a frame). False for a request enqueue() drops or a read-back that cannot make it.
    bool prepare(int slot, const QSize& framebuffer, const QSize& size, int format);
    // Whether prepare() of the same would find everything made (any thread, under the engine's
    // download mutex): a request it drops needs nothing.
    bool prepared(int slot, const QSize& framebuffer, const QSize& size, int format);
    // How many spare pack buffers the slot's read-back lacks for a later enqueue() of size and
    // format from a frame buffer of framebuffer's size, with the shape to make them in (on
    // another context, DownloadGL::makePack): none for a request enqueue() drops or a
    // read-back that reads into no pack buffers (any thread, under the engine's download mutex).
    int sparesShort(int slot, const QSize& framebuffer, const QSize& size, int format, PackShape* shape);
    // Pack buffers made for the slot's read-back handed to it as spares; those it does not take
    // stay in packs (any thread, under the engine's download mutex; no GL call).
    void addSpares(int slot, std::vector<std::unique_ptr<DownloadBuffer>>& packs);
    // The memory the slot's read-back writes its frames into, once (BaseDownloader::takeFreshMemory).
    void* takeFreshMemory(int slot, size_t* bytes);
    // The oldest requested frame of `slot` not yet handed out (download thread), or null when
    // none was requested or it is not ready; size and format are set from the read-back object
    // when the slot was requested.
    // share, when given, is set to the frame's share where it is one (a picture given whole);
    // stamp, when given, to the stamp of the frame the picture is of (a default one without a
    // picture).
    unsigned char* download(int slot, QSize& size, int& format, FrameBytes* share = nullptr,
                            TimeStamp* stamp = nullptr);

    // The read-back kind in use after initialize().
    int downloadUsage() const { return usage; }
    int slotCount() const { return m_slotCount; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The read-back object of a slot (null when none).
    BaseDownloader* downloader(int slot) const;
    int downloaderCount() const { return downloaders.size(); }
    bool isPending(int slot) const;
    // The frame number of the oldest frame of `slot` waiting to be handed out (download thread),
    // or -1 where none waits or the read-back does not tell.
    qint64 nextFrame(int slot);

    // The size a request of `requested` is read back at from a frame buffer of `framebuffer`
    // in a manager of managerSize.
    static QSize targetSize(const QSize& managerSize, const QSize& framebuffer, const QSize& requested);

protected:
    // The OpenCL read-back of one slot, not yet initialised (tests substitute their own).
    virtual BaseDownloader* createOpenCLDownloader();
    virtual BaseDownloader* createOpenGLDownloader();

private:
    void clear();
    bool makeOpenCL(int format);

    QList<BaseDownloader*> downloaders;
    QList<AVResampler*> resamplers;
    int m_width = 0;
    int m_height = 0;
    int m_slotCount = 0;
    int usage = 1;
    // The frames requested and not yet collected, one count per slot, made before any thread
    // uses the manager: counted up by enqueue, down by download.
    std::unique_ptr<std::atomic<int>[]> pending;
    int pendingCount = 0;
};
