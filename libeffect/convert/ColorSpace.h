#pragma once
// Turns raw frames of every supported pixel format into RGBA in a frame-buffer: one fragment
// program per source layout, a BT.601 or BT.709 limited-range colour matrix, and a cache of
// upload textures per layout and size. Frames come from pixel-unpack buffers or from memory.
//
// Common arguments: target is drawn into, rect (in target pixels) is the viewport; pitch is
// the row length in bytes of the first plane (rows may be longer than the picture); width and
// height are the picture size; code is the EnumType::ColorSpace value; matrixSelector 1 picks
// the HD matrix, anything else the SD one, where the conversion uses it. The first row of the
// frame lands at the bottom edge of the viewport (row 0): engine pictures are stored top-down
// (the orientation note in libkinetengine's gpu/GLTexture.h).

#include "libcommon/gl/GLWrappers.h"

#include <QMatrix4x4>
#include <QRect>

class YuvTextureManager;

class ColorSpace : public GLFunctions {
public:
    enum Program {
        PlanarYuv = 0,
        Nv12,
        Uyvy,
        Uyva,
        Yuyv,
        Nv12Rectangle,
        Rgba,
        RgbOpaque,
        BgraSwizzle,
        BgrOpaque,
        ArgbSwizzle,
        ProgramCount
    };

    ColorSpace();
    ~ColorSpace();
    ColorSpace(const ColorSpace&) = delete;
    ColorSpace& operator=(const ColorSpace&) = delete;

    // Builds the eleven programs; false at the first that does not link.
    bool initialize();

    void yuvPlanar_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* y, GLBuffer* u, GLBuffer* v,
                           int pitch, int width, int height, int code, int matrixSelector);
    void yuvPlanar_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* y, unsigned char* u,
                           unsigned char* v, int pitch, int width, int height, int code, int matrixSelector);
    void nv12_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* y, GLBuffer* uv, int pitch,
                      int width, int height, int code, int matrixSelector);
    void nv12_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* y, unsigned char* uv,
                      int pitch, int width, int height, int code, int matrixSelector);
    void nv12_to_rgba(GLFramebufferObject* target, const QRect& rect, const QRect& sourceRect, GLuint lumaTexture,
                      GLuint chromaTexture, int matrixSelector);
    void uyvy_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch, int width,
                      int height, int code, int matrixSelector);
    void uyvy_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch, int width,
                      int height, int code, int matrixSelector);
    void yuyv_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch, int width,
                      int height, int code, int matrixSelector);
    void yuyv_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch, int width,
                      int height, int code, int matrixSelector);
    // The buffer holds the UYVY picture followed by an alpha plane of width x height bytes.
    void uyva_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch, int width,
                      int height, int code, int matrixSelector);
    // Packed RGB formats 17 to 23. keepAlpha false draws the formats with alpha as opaque;
    // premultiplied tells whether their colour is already multiplied by alpha; flip puts the
    // first row at the top edge.
    void bgra_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch, int width,
                      int height, int code, int matrixSelector, bool premultiplied, bool keepAlpha, bool flip);
    // Memory form: every code is read as BGRA.
    void bgra_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch, int width,
                      int height, int code, int matrixSelector);

    // The colour matrices, applied to (Y, U, V, 1) with 8-bit samples scaled to 0..1.
    static QMatrix4x4 hdMatrix();
    static QMatrix4x4 sdMatrix();
    // The planar conversion's rule: HD when width > 1279 or height > 576.
    static bool planarUsesHd(int width, int height) { return width > 1279 || height > 576; }
    // The program the packed-RGB buffer form draws code with.
    static Program packedProgram(int code, bool keepAlpha);
    static const char* fragmentSource(Program program);

    YuvTextureManager* textureManager() const { return m_textures; }

private:
    struct Plane {
        GLBuffer* buffer = nullptr;
        const unsigned char* data = nullptr;
        bool valid() const { return buffer || data; }
    };

    void planar(GLFramebufferObject* target, const QRect& rect, Plane y, Plane u, Plane v, int pitch, int width,
                int height, int code);
    void nv12(GLFramebufferObject* target, const QRect& rect, Plane y, Plane uv, int pitch, int width, int height,
              int code, int matrixSelector);
    void packed422(GLFramebufferObject* target, const QRect& rect, Plane data, int pitch, int width, int height,
                   int code, int matrixSelector, bool yuyv);
    void packedRgb(GLFramebufferObject* target, const QRect& rect, Plane data, int pitch, int width, int height,
                   int code, Program program, bool setPremultiplied, bool premultiplied, bool flip);
    void upload(GLuint texture, int width, int height, int rowLength, int bytesPerPixel, GLenum format,
                GLenum type, const Plane& plane);
    bool checkFrame(const char* what, GLFramebufferObject* target, int width, int height, int pitch);

    GLShaderProgram m_programs[ProgramCount];
    YuvTextureManager* m_textures = nullptr;
};

// Draws the conversion quad over the viewport with identity matrices (texture t from 0 at the
// bottom, or from the top when flip is set; texture coordinates scaled by sMax, tMax).
void drawConversionQuad(bool flip, float sMax = 1.0f, float tMax = 1.0f);
