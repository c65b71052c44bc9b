#pragma once
// The uploader of a live source, shared between the capture thread that queues pictures and
// the processing thread that uploads them. Replacing it (a new picture size or format) never
// frees the uploader a running upload uses: the old one is retired and deleted on the
// processing thread at its next upload, or by the destructor. Frames are repacked tightly when
// the capture hands them over with padded rows or planes apart.
//
// Threads: replace, enqueue, retire from any thread; upload on the processing thread with the
// engine's GL context current; the destructor where the source is deleted (GL context current).

#include "libkinetengine/gpu/UploadTexture.h"

#include <QList>
#include <QMutex>
#include <QPixmap>

#include <functional>
#include <vector>

class GLTexture;
struct TimeStamp;

class LiveUploader {
public:
    LiveUploader() = default;
    ~LiveUploader();
    LiveUploader(const LiveUploader&) = delete;
    LiveUploader& operator=(const LiveUploader&) = delete;

    // A new uploader for format; the current one is retired.
    void replace(int format, int colorStandard);
    // Retires the current uploader; enqueue does nothing until the next replace.
    void retire();
    bool exists() const;
    // Queues one tightly packed frame (null data is ignored).
    void enqueue(unsigned char* data, int size, int format, const QList<int>& pitches, int width, int height);
    // Frees retired uploaders, then runs upload with the current one under the lock; false
    // without one.
    bool upload(const std::function<bool(UploadTexture*)>& upload);
    // Draws the newest queued picture into texture through the deinterlacer (deinterlace and
    // fieldOrder as the source's settings hold them); false when nothing was drawn.
    bool draw(const TimeStamp* stamp, GLTexture* texture, int deinterlace, int fieldOrder);
    // Clears the texture's picture to transparent black (a source whose input was lost).
    static void clear(GLTexture* texture);
    QPixmap snapshot(const QSize& size) const;
    // Uploaders waiting to be freed (tests).
    int retiredCount() const;

    // Copies planes given with their own pointers and line sizes into one tight buffer for
    // format (shared pixel-format code); false for a format it does not know.
    static bool pack(std::vector<unsigned char>& out, int format, int width, int height,
                     const QList<const unsigned char*>& planes, const QList<int>& lineSizes);

private:
    mutable QMutex m_mutex;
    UploadTexture* m_current = nullptr;
    QList<UploadTexture*> m_retired;
};
