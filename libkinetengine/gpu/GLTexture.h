#pragma once
// The picture of one engine source on the GPU: an RGBA frame-buffer that frames are uploaded
// or rendered into, an optional second frame-buffer holding an interlaced frame before it is
// deinterlaced, the picture's rectangle and a valid flag. Views draw it with the painter
// operations below (the painter must paint on an OpenGL device).

#include "libcommon/gl/GLWrappers.h"

#include <QRect>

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
    bool secondFieldPending() const { return m_secondField; }
    void setSecondFieldPending(bool pending) { m_secondField = pending; }

    // Draws with a mirror and quarter turns about the centre of frame; the painter's transform
    // is replaced while drawing.
    void drawTexture(QPainter* painter, const QRect& frame, const QRect& target, const QRect& source, bool mirror,
                     int quarterTurns);
    // Draws into a scene item at the painter's horizontal scale; rows are flipped, since the
    // frame-buffer's rows run bottom-up.
    void drawItemTexture(QPainter* painter, const QRect& frame, const QRect& target, const QRect& source,
                         bool mirror, int quarterTurns);
    // Draws source into target with the painter's transform; flip draws the whole picture
    // upside down instead of source.
    void drawTexture(QPainter* painter, const QRect& target, const QRect& source, bool flip);

    // The scale drawTexture applies for a turn (1 when quarterTurns is even).
    static double turnScale(const QRect& frame, const QRect& target, int quarterTurns);
    // The scale drawItemTexture applies.
    static double itemScale(const QRect& frame, const QRect& target, int quarterTurns);

private:
    GLFramebufferObject* m_fbo = nullptr;
    GLFramebufferObject* m_interlaceFbo = nullptr;
    QRect m_rect;
    QRect m_uploadedRect;
    bool m_enabled = false;
    bool m_secondField = false;
};
