#pragma once
// The pixel-unpack buffers of one frame size and pixel format (GL_STREAM_DRAW, alive across
// frames): Rgb for packed RGB, YCbCr for packed 4:2:2 (with its alpha plane for UYVA), CbCr
// for NV12's chroma and Y, Cb, Cr for the planes. Needs a GL context current for its whole
// life.

#include "libcommon/gl/GLWrappers.h"

class UploadBuffer : public GLFunctions {
public:
    UploadBuffer();
    ~UploadBuffer();
    UploadBuffer(const UploadBuffer&) = delete;
    UploadBuffer& operator=(const UploadBuffer&) = delete;

    // Creates the buffers the format uses; false for a format without a layout or a size
    // that is not positive.
    bool initialize(int pitch, int width, int height, int format);

    // One packed plane: Rgb for the RGB formats, YCbCr otherwise.
    void uploadBuffer(unsigned char* data);
    void uploadBuffer(unsigned char* y, unsigned char* cbcr);
    void uploadBuffer(unsigned char* y, unsigned char* cb, unsigned char* cr);

    // The Rgb buffer mapped for writing (null when it cannot be mapped); unmap() afterwards.
    char* map();
    void unmap();

    GLBuffer* bufferRgb() const { return m_rgb; }
    GLBuffer* bufferYCbCr() const { return m_ycbcr; }
    GLBuffer* bufferCbCr() const { return m_cbcr; }
    GLBuffer* bufferY() const { return m_y; }
    GLBuffer* bufferCb() const { return m_cb; }
    GLBuffer* bufferCr() const { return m_cr; }
    int pitch() const { return m_pitch; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int format() const { return m_format; }

    // Bytes of each slot for a format (0 where the format does not use it), in the order
    // Rgb, YCbCr, CbCr, Y, Cb, Cr; false for a format without a layout.
    static bool layout(int format, int width, int height, int sizes[6]);

private:
    GLBuffer* createrGLBuffer(int size);
    void fill(GLBuffer* buffer, const unsigned char* source);
    void release();

    GLBuffer* m_rgb = nullptr;
    GLBuffer* m_ycbcr = nullptr;
    GLBuffer* m_cbcr = nullptr;
    GLBuffer* m_y = nullptr;
    GLBuffer* m_cb = nullptr;
    GLBuffer* m_cr = nullptr;
    int m_pitch = 0;
    int m_width = 0;
    int m_height = 0;
    int m_format = 0;
};
