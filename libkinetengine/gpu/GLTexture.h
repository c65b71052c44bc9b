#pragma once
// The picture of one engine source on the GPU: an RGBA frame-buffer that frames are uploaded
// or rendered into, an optional second frame-buffer holding an interlaced frame before it is
// deinterlaced, the picture's rectangle and a valid flag. It may be deleted on any thread: its
// frame-buffers are freed by the context they were made in (FboRetirement). Views draw it with the painter
// operations below (the painter must paint on an OpenGL device).
//
// Orientation, the one rule for every engine picture. A picture is stored top-down in texture
// rows: row 0 (texture t = 0, GL's lowest row) holds the picture's top line, as a frame's first
// line in memory. This holds for
//  - source textures and the temporary frame-buffers: the uploads (the effect library's
//    conversions, the output delay's re-upload) put a frame's first line in row 0;
//  - the mix frame-buffers: sources are drawn into them with the painter operations below,
//    which keep the rows' order (the target's top edge takes the source's upper edge in rows,
//    as the GL paint engine's own texture call does, and a painter on a frame-buffer has its
//    top edge at the highest row);
//  - read-back: glReadPixels and the packers read row 0 first, so recordings, streams,
//    per-source recordings, device outputs, the output delay and the peer bridge get frames
//    whose first line is the picture's top, without any flip;
//  - snapshots: rows are copied in their order into the image (QGLFramebufferObject::toImage
//    assumes the opposite rule and is not used for engine pictures).
// A view shows a picture upright by drawing it with a negative source height,
// (0, height, width, -height) (drawTexture with flip, drawItemTexture), and whatever paints text
// or shapes into an engine frame-buffer with a QPainter flips the painter vertically first.

#include "libcommon/gl/GLWrappers.h"
#include "libcommon/media/FrameBytes.h"
#include "libkinetengine/gpu/TextureDrawer.h"

#include <QImage>
#include <QRect>

#include <vector>

class QOpenGLContext;
class QPainter;

class GLTexture {
public:
    GLTexture();
    ~GLTexture();
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    // Makes the texture frame-buffer (once per texture) and grows the engine's temporary pair
    // to hold it. A size beyond the GPU's limit is scaled down to fit (logged); the rectangle
    // is the size made. Without data the frame-buffer is cleared with the current clear
    // colour; with data (width x height pixels, only when made at that size) it is loaded and
    // the texture marked valid. False (logged) when the frame-buffer could not be made.
    bool createFbo(int width, int height, void* data, int format, int internalFormat);
    // The interlace frame-buffer at the texture frame-buffer's size, cleared.
    void createInterlaceFbo();
    void deleteInterlaceFbo();

    const QRect& rect() const { return m_rect; }
    int width() const { return m_rect.width(); }
    int height() const { return m_rect.height(); }
    // Offset that centres the picture in its frame-buffer.
    int x() const;
    int y() const;
    GLFramebufferObject* textureFbo() const { return m_fbo; }
    GLFramebufferObject* interlaceFbo() const { return m_interlaceFbo; }
    // The engine texture manager's temporary frame-buffer (null without a manager).
    GLFramebufferObject* tempTextureFbo(int index) const;

    bool enableTexture() const { return m_enabled; }
    void setEnableTexture(bool enabled) { m_enabled = enabled; }
    const QRect& uploadedRect() const { return m_uploadedRect; }
    void setUploadedRect(const QRect& rect) { m_uploadedRect = rect; }
    // Set by the frame loop before a source decodes: the source may upload its picture straight
    // into the texture frame-buffer (no effect runs over it in the temporary frame-buffer). An
    // upload that did so marks it, and the frame loop takes the mark instead of copying the
    // temporary frame-buffer. Processing thread.
    void setStraightUpload(bool allowed) { m_straightUpload = allowed; }
    bool straightUpload() const { return m_straightUpload; }
    void setPictureInTexture(bool inTexture) { m_pictureInTexture = inTexture; }
    bool takePictureInTexture()
    {
        const bool was = m_pictureInTexture;
        m_pictureInTexture = false;
        return was;
    }
    // The direct road of a lone program picture on the software renderer: before a source
    // decodes, the frame loop says whether its decoded picture is wanted as NV12 for the
    // encoders as well (WithTexture) or instead of the texture upload (Only). An uploader that
    // can give it sets directPicture() and marks it current; an upload into the texture
    // without it makes it old. A texture skipped by Only is stale until the next upload. Each
    // picture is a new share, never written again: the read-back side and the encoders hand
    // it on as it is.
    enum class DirectTake { Off, WithTexture, Only };
    void setDirectTake(DirectTake take) { m_directTake = take; }
    DirectTake directTake() const { return m_directTake; }
    const FrameBytes& directPicture() const { return m_directPicture; }
    void setDirectPicture(FrameBytes picture) { m_directPicture = std::move(picture); }
    // The size of the direct picture: the canvas, which the decoded picture fills at its own
    // size or scaled to it.
    void setDirectSize(const QSize& size) { m_directSize = size; }
    QSize directSize() const { return m_directSize; }
    bool directCurrent() const { return m_directCurrent; }
    void setDirectCurrent(bool current) { m_directCurrent = current; }
    bool textureStale() const { return m_textureStale; }
    // Whether the texture's picture is known to be opaque in every pixel (a 4:2:0 picture the
    // CPU path uploaded); false when it may carry alpha.
    bool opaquePicture() const { return m_opaquePicture; }
    void setOpaquePicture(bool opaque) { m_opaquePicture = opaque; }
    void setTextureStale(bool stale) { m_textureStale = stale; }

    // The monitors' picture. While the direct road's source is drawn by nothing but views that
    // each show it well below its size (IVideoRender::sourceDrawSize), the frame loop gives
    // the size they need (setMonitorSize; empty: none) before the source decodes, and an
    // uploader that can takes the picture at that size into a frame-buffer of its own
    // (monitorTarget) in place of the texture's whole upload, the texture left stale
    // (monitorCurrent: the monitor picture is the newer). Views draw with drawViewTexture,
    // which takes it then; every other reader draws the texture, which takes the picture again
    // on the frame the size is taken off. Processing thread, views under the canvas-change
    // mutex.
    void setMonitorSize(const QSize& size) { m_monitorSize = size; }
    QSize monitorSize() const { return m_monitorSize; }
    bool monitorCurrent() const { return m_monitorCurrent && m_monitorFbo; }
    void setMonitorCurrent(bool current) { m_monitorCurrent = current; }
    // The monitor frame-buffer at size, made or made again at another size on the current
    // context; null (logged) when it could not be made.
    GLFramebufferObject* monitorTarget(const QSize& size);
    GLFramebufferObject* monitorFbo() const { return m_monitorFbo; }

    // The program's picture on the CPU for views that take it so (IVideoRender::ProgramBytes):
    // while this texture's source is the lone program, the frame loop gives the size they take
    // it at (setBytesSize; empty: none) before the source decodes, and an uploader that can
    // samples each new picture to that size as RGBA rows, top row first (pictureBytes, a new
    // share each picture, with a stamp of its own). Any new picture taken otherwise lets go of
    // them: bytes held are always of the texture's picture. Processing thread.
    void setBytesSize(const QSize& size) { m_bytesSize = size; }
    QSize bytesSize() const { return m_bytesSize; }
    const FrameBytes& pictureBytes() const { return m_pictureBytes; }
    QSize pictureBytesSize() const { return m_pictureBytes ? m_pictureBytesSize : QSize(); }
    quint64 pictureBytesStamp() const { return m_pictureBytesStamp; }
    void setPictureBytes(FrameBytes bytes, const QSize& size, quint64 stamp)
    {
        m_pictureBytes = std::move(bytes);
        m_pictureBytesSize = size;
        m_pictureBytesStamp = stamp;
    }

    // How many new pictures the frame loop took into this texture (processing thread): a mix
    // that drew it need not draw it again while the count stands, whichever source shows it.
    unsigned pictures() const { return m_pictures; }
    void notePicture() { ++m_pictures; }
    // The source's own time of the picture the texture took last, in microseconds, as its
    // source queued it (-1: none given), set as the frame loop takes it (processing thread): the
    // engine's record of which of the source's pictures each frame showed.
    qint64 pictureTime() const { return m_pictureTime; }
    void setPictureTime(qint64 micros) { m_pictureTime = micros; }

    bool secondFieldPending() const { return m_secondField; }
    void setSecondFieldPending(bool pending) { m_secondField = pending; }

    // Draws with a mirror and quarter turns about the centre of frame; the painter's transform
    // is replaced while drawing.
    void drawTexture(QPainter* painter, const QRect& frame, const QRect& target, const QRect& source, bool mirror,
                     int quarterTurns);
    // Draws into a scene item at the painter's horizontal scale; rows are flipped, since the
    // frame-buffer's rows run bottom-up. An opaque picture may be written without blending.
    void drawItemTexture(QPainter* painter, const QRect& frame, const QRect& target, const QRect& source,
                         bool mirror, int quarterTurns,
                         TextureDrawer::Blend blend = TextureDrawer::Blend::Premultiplied);
    // drawItemTexture for a view: from the monitors' picture while it is the newer, source (in
    // the texture's pixels, as for drawItemTexture) scaled to it.
    void drawViewTexture(QPainter* painter, const QRect& frame, const QRect& target, const QRect& source,
                         bool mirror, int quarterTurns,
                         TextureDrawer::Blend blend = TextureDrawer::Blend::Premultiplied);
    // Draws source into target with the painter's transform, rows in their order; flip draws
    // the whole picture with row 0 at the target's top instead (upright in a view).
    void drawTexture(QPainter* painter, const QRect& target, const QRect& source, bool flip);

    // An engine picture held by fbo as an upright image: rows in their order, row 0 the image's
    // top line. Needs a context of the frame-buffer's share group current.
    static QImage pictureImage(GLFramebufferObject* fbo);

    // The scale drawTexture applies for a turn (1 when quarterTurns is even).
    static double turnScale(const QRect& frame, const QRect& target, int quarterTurns);
    // The scale drawItemTexture applies.
    static double itemScale(const QRect& frame, const QRect& target, int quarterTurns);

private:
    // drawItemTexture's drawing of fbo's picture, source in its pixels.
    static void drawItemPicture(QPainter* painter, GLFramebufferObject* fbo, const QRect& frame, const QRect& target,
                                const QRectF& source, bool mirror, int quarterTurns, TextureDrawer::Blend blend);

    GLFramebufferObject* m_fbo = nullptr;
    GLFramebufferObject* m_interlaceFbo = nullptr;
    GLFramebufferObject* m_monitorFbo = nullptr;
    // The contexts the frame-buffers were made in (frame-buffer objects are not shared).
    QOpenGLContext* m_fboContext = nullptr;
    QOpenGLContext* m_interlaceContext = nullptr;
    QOpenGLContext* m_monitorContext = nullptr;
    QRect m_rect;
    QRect m_uploadedRect;
    bool m_enabled = false;
    bool m_secondField = false;
    bool m_straightUpload = false;
    bool m_pictureInTexture = false;
    DirectTake m_directTake = DirectTake::Off;
    FrameBytes m_directPicture;
    QSize m_directSize;
    bool m_directCurrent = false;
    bool m_textureStale = false;
    bool m_opaquePicture = false;
    QSize m_monitorSize;
    bool m_monitorCurrent = false;
    QSize m_bytesSize;
    FrameBytes m_pictureBytes;
    QSize m_pictureBytesSize;
    quint64 m_pictureBytesStamp = 0;
    unsigned m_pictures = 0;
    qint64 m_pictureTime = -1;
};
