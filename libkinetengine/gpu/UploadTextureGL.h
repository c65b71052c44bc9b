#pragma once
// The OpenGL uploader. Frames are queued whole in a byte ring (scaled by point sampling when
// queued at another size) holding the project's input queue depth of frames; a frame that
// does not fit is dropped, the ring never grows. Drawing converts the oldest frame to RGBA
// with the effect library's conversion passes, from pixel-unpack buffers or, when the project
// asks for direct uploads, from memory. Packed RGB and UYVA frames always go through the
// pixel-unpack buffers: the memory passes cannot draw them as the buffer passes do.
//
// On the CPU conversion path (a software renderer, ConversionPath.h) 4:2:0 frames (planar,
// YV12, NV12) of even sizes are queued as they are and converted to RGBA on the CPU when drawn,
// then drawn by a plain texture upload instead of a conversion pass; the texture's direct take
// (GLTexture::DirectTake) hands the picture on as NV12 beside or instead of that upload, and
// where only views show it, well below its size, the upload is of the monitors' picture at the
// size they need (GLTexture::monitorSize, MonitorScale) instead.
//
// A decoder's 4:2:0 picture kept by reference (FrameHandover::KeptPicture) takes a frame's place
// in the ring without its bytes being written there: the CPU path converts it from the decoder's
// buffers, and a road that reads the ring's bytes instead has them copied into its place first.
//
// Frames are taken as tightly packed. Once the ring is built for a size and format, frames of
// that size and format must keep the ring's frame size: others are refused (logged once), so
// the ring never loses frame alignment. A frame shorter than its pixels need is refused.

#include "libkinetengine/gpu/BaseUploader.h"
#include "libkinetengine/gpu/CpuConvert.h"
#include "libkinetengine/gpu/DirectScale.h"
#include "libkinetengine/gpu/MonitorScale.h"
#include "libkinetengine/playback/decode/KeptPicture.h"

#include <QMutex>
#include <QSize>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

class AVResampler;
class GLFramebufferObject;
template <typename T>
class CircuitQueue;

class UploadTextureGL : public BaseUploader {
public:
    UploadTextureGL(int format, int colorStandard);
    ~UploadTextureGL() override;
    UploadTextureGL(const UploadTextureGL&) = delete;
    UploadTextureGL& operator=(const UploadTextureGL&) = delete;

    void setDirectSetting(int width, int height) override;
    UploadBuffer* uploadBuffer() override { return m_buffers; }
    bool updateTexture(GLTexture* texture, TextureUsagesFlag usage, bool repeatLastFrame, bool sourcePremultiplied,
                       bool premultiplyOutput, bool flipVertical, bool redrawOnly) override;
    void setDisplaySize(const QSize& size) override { m_displaySize = size; }
    bool enqueue(unsigned char* data, int size, int format, const QList<int>& pitches, int sourceWidth,
                 int sourceHeight, int width, int height) override;
    PlanesQueued enqueuePlanes(const PlaneRows planes[], int count, int format, int width, int height) override;
    PlanesQueued enqueueKept(FrameHandover::KeptPicture& picture) override;
    void setNextPictureTime(qint64 micros) override;
    void clear() override;
    int dropEarlierThan(qint64 micros) override;
    int videoQueueSize() override;
    bool isAlpha() override { return m_alpha; }
    QPixmap snapshot(const QSize& size) const override;

    // Halves the frame by an even factor (at least 1) towards targetWidth; odd results are
    // raised to the next even number.
    static QSize bestInterlacedResize(int width, int height, int targetWidth, int targetHeight);
    // Bytes of one tightly packed frame; 0 for a format the uploader does not queue.
    static int frameBytes(int format, int width, int height);

    int frameSize() const { return m_frameSize; }
    int ringCapacity() const;
    QSize displaySize() const { return m_displaySize; }
    // Forgets which rectangle size was drawn last into a temporary frame-buffer.
    static void resetLastUploaded();

private:
    bool directPath(int format) const;
    void dropFrame();
    void drawDirect(GLFramebufferObject* target, const QRect& rect, unsigned char* y);
    void drawBuffers(GLFramebufferObject* target, const QRect& rect, bool sourcePremultiplied, bool premultiplyOutput,
                     bool flipVertical);
    void copyToBuffers(unsigned char* y);
    // The CPU path: whether a frame of this format and size becomes RGB before the upload, and
    // the conversion of a tight frame into width x height x 4 bytes (R, G, B, A) at rgba.
    bool convertsOnCpu(int format, int width, int height) const;
    void convertOnCpu(const CpuConvert::Yuv420& from, int format, int width, int height, unsigned char* rgba);
    // Whether the upload converts this picture with the BT.709 matrix.
    bool hdMatrix(int format, int width, int height) const;
    static CpuConvert::Yuv420 planes(const unsigned char* data, int format, int width, int height);
    static CpuConvert::Yuv420 planes(const FrameHandover::KeptPicture& kept);
    // The kept picture standing for the frame at the ring's head (or for the frame drawn last),
    // null where its bytes lie in the ring; and its bytes copied into its place in the ring, for
    // a road that reads them there.
    const FrameHandover::KeptPicture* keptPicture(bool head) const;
    void layKept(bool head, unsigned char* at);
    // The direct road: the decoded picture from as the texture's direct picture of size (NV12),
    // in a new share; false when it could not be scaled.
    bool takeDirect(const CpuConvert::Yuv420& from, const QSize& size, GLTexture* texture);
    // Tight RGBA of rect's size into rect of target's texture.
    void uploadConverted(GLFramebufferObject* target, const QRect& rect, const unsigned char* rgba);
    // The monitors' picture of the decoded picture from, at size, into the texture's monitor
    // frame-buffer (a repeat of a picture they hold is left as it is); false when that
    // frame-buffer could not be made.
    bool uploadMonitor(const CpuConvert::Yuv420& from, const QSize& size, GLTexture* texture, bool fullFrame);
    // The decoded picture from sampled to the texture's bytes size (smaller or larger) as its
    // picture bytes, where that size is set; else nothing.
    void takeBytes(const CpuConvert::Yuv420& from, GLTexture* texture);

    CircuitQueue<unsigned char>* m_ring = nullptr;
    UploadBuffer* m_buffers = nullptr;
    int m_frameSize = 0;
    int m_width = 0;
    int m_height = 0;
    int m_format = 0;
    int m_colorStandard = 1;
    QSize m_displaySize{-1, -1};
    mutable QMutex m_mutex;
    bool m_alpha = false;
    bool m_hasFrame = false;
    bool m_buffersFilled = false; // the pixel-unpack buffers hold a frame
    int m_lastFrame = -1; // ring position of the frame drawn last, -1 when none
    // The sources' times of the frames in the ring, oldest first (-1 for one queued without),
    // and the time given for the frame queued next.
    std::deque<qint64> m_times;
    // In step with m_times: the pictures kept by reference (empty for a frame whose bytes lie in
    // the ring), and the one of the frame drawn last, which a repeat draws again.
    std::deque<FrameHandover::KeptPicture> m_kept;
    FrameHandover::KeptPicture m_lastKept;
    qint64 m_nextTime = -1;
    bool m_sizeWarned = false;
    std::unique_ptr<AVResampler> m_scaler;
    std::vector<unsigned char> m_packed; // a padded packed-RGB frame with its rows made tight
    // The CPU path: the ring holds 4:2:0 frames, converted to RGBA into m_converted when drawn;
    // m_convertedCurrent while m_converted holds the frame drawn last.
    bool m_cpuConverted = false;
    bool m_convertedCurrent = false;
    std::vector<unsigned char> m_converted;
    DirectScale m_directScale;
    MonitorScale m_monitorScale;
    std::vector<unsigned char> m_monitorPicture; // its RGBA, uploaded
    // The pictures made for the texture's picture bytes, written again once nobody else holds
    // them (the program's picture on the CPU: the texture's, the engine's and the studio's copies).
    std::array<std::shared_ptr<PictureBytes>, 6> m_bytesKept;
};
