/*
 * Gives a source one handle on its frame queue: the enqueue calls put pictures in, updateTexture
 * takes the oldest out and draws it. The wrapper's only state is the uploader pointer, so locking
 * and frame times live behind it.
 */
#pragma once
// What a source owns to get its CPU frames onto the GPU: an OpenGL uploader made for the
// source's pixel format and colour standard (1 is BT.709). Every operation forwards to it.

#include "libkinetengine/gpu/BaseUploader.h"

class UploadTexture {
public:
    UploadTexture(int format, int colorStandard);
    ~UploadTexture();
    // A copy would delete the same uploader twice.
    UploadTexture(const UploadTexture&) = delete;
    UploadTexture& operator=(const UploadTexture&) = delete;

    void setDirectSetting(int width, int height) { m_uploader->setDirectSetting(width, height); }
    UploadBuffer* uploadBuffer() { return m_uploader->uploadBuffer(); }
    bool updateTexture(GLTexture* texture, BaseUploader::TextureUsagesFlag usage, bool repeatLastFrame,
                       bool sourcePremultiplied, bool premultiplyOutput, bool flipVertical, bool redrawOnly)
    {
        return m_uploader->updateTexture(texture, usage, repeatLastFrame, sourcePremultiplied, premultiplyOutput,
                                         flipVertical, redrawOnly);
    }
    void setDisplaySize(const QSize& size) { m_uploader->setDisplaySize(size); }
    bool enqueue(unsigned char* data, int size, int format, const QList<int>& pitches, int sourceWidth,
                 int sourceHeight, int width, int height)
    {
        return m_uploader->enqueue(data, size, format, pitches, sourceWidth, sourceHeight, width, height);
    }
    // NeedsWhole asks for enqueue() instead, which builds the ring for a new size or format.
    BaseUploader::PlanesQueued enqueuePlanes(const BaseUploader::PlaneRows planes[], int count, int format, int width,
                                             int height)
    {
        return m_uploader->enqueuePlanes(planes, count, format, width, height);
    }
    // The picture is moved from only on Queued, so after NeedsWhole the caller still has it.
    BaseUploader::PlanesQueued enqueueKept(FrameHandover::KeptPicture& picture)
    {
        return m_uploader->enqueueKept(picture);
    }
    // Stamps one picture only: queueing it resets the time to -1.
    void setNextPictureTime(qint64 micros) { m_uploader->setNextPictureTime(micros); }
    void clear() { m_uploader->clear(); }
    // Queued times 0, 40000 and 80000 with micros 80000 drop two; a negative time at the front
    // stops the dropping.
    int dropEarlierThan(qint64 micros) { return m_uploader->dropEarlierThan(micros); }
    int videoQueueSize() { return m_uploader->videoQueueSize(); }
    bool isAlpha() { return m_uploader->isAlpha(); }
    QPixmap snapshot(const QSize& size) const { return m_uploader->snapshot(size); }

    BaseUploader* uploader() const { return m_uploader; }

private:
    BaseUploader* m_uploader;
};
