#pragma once
// The uploader interface: frames are queued on the producing thread and drawn, oldest first,
// into one frame-buffer of a source's texture on the processing thread.

#include <QList>
#include <QPixmap>
#include <QSize>
#include <QtGlobal>

class GLTexture;
class UploadBuffer;
namespace FrameHandover {
class KeptPicture;
}

class BaseUploader {
public:
    // Where an upload lands; any other value is taken as TextureFbo.
    enum TextureUsagesFlag { TextureFbo = 1, TempTextureFbo = 2, InterlaceFbo = 3 };

    virtual ~BaseUploader() = default;
    virtual void setDirectSetting(int width, int height) = 0;
    virtual UploadBuffer* uploadBuffer() = 0;
    virtual bool updateTexture(GLTexture* texture, TextureUsagesFlag usage, bool repeatLastFrame,
                               bool sourcePremultiplied, bool premultiplyOutput, bool flipVertical,
                               bool redrawOnly) = 0;
    virtual void setDisplaySize(const QSize& size) = 0;
    // False where the picture was not queued: a full queue refuses it whole, as it does one it
    // cannot hold.
    virtual bool enqueue(unsigned char* data, int size, int format, const QList<int>& pitches, int sourceWidth,
                         int sourceHeight, int width, int height) = 0;
    // What became of a picture offered from its planes.
    enum class PlanesQueued {
        Queued,   // it is in the queue
        Refused,  // the queue, full of earlier pictures, refused it whole, as enqueue() does
        NeedsWhole // the queue cannot take it so (another size or format than it holds, or the
                   // first of a size): the producer queues the picture whole
    };
    // One plane of a picture as it lies in its producer's memory: rows of rowBytes bytes, each
    // pitch bytes after the last (pitch above rowBytes where the producer pads its rows).
    struct PlaneRows {
        const unsigned char* data = nullptr;
        int rowBytes = 0;
        int rows = 0;
        int pitch = 0;
    };
    // A planar picture queued from its planes as they lie (count planes in the format's order,
    // their rows copied tight), so that its producer need not lay them back to back first.
    // Nothing is queued unless it says Queued.
    virtual PlanesQueued enqueuePlanes(const PlaneRows planes[], int count, int format, int width, int height) = 0;
    // A 4:2:0 picture kept by reference to its decoder's buffers, queued as it is (no copy; the
    // queue lets the reference go once the picture is drawn and no repeat can draw it again).
    // Taken (moved from) only where it says Queued; a queue that converts its pictures on the
    // GPU, or holds another size or format, says NeedsWhole, and the producer offers the planes.
    virtual PlanesQueued enqueueKept(FrameHandover::KeptPicture& picture) = 0;
    // The source's own time of the picture queued next, in microseconds (the producer says it
    // just before it queues the picture, on the same thread): the texture notes it when it takes
    // that picture (GLTexture::pictureTime). A picture queued without it has none (-1).
    virtual void setNextPictureTime(qint64 micros) = 0;
    virtual void clear() = 0;
    // Drops the pictures waiting, oldest first, as long as the oldest has a time and it is
    // earlier than micros (a picture queued without a time stays, and so does every one after
    // it); returns how many went.
    virtual int dropEarlierThan(qint64 micros) = 0;
    virtual int videoQueueSize() = 0;
    virtual bool isAlpha() = 0;
    virtual QPixmap snapshot(const QSize& size) const = 0;
};
