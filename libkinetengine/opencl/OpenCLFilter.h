#pragma once
// Whole-frame conversions with the OpenCL kernels: an RGBA frame buffer or pixel buffer to
// YUV 4:2:0 in host memory (Y, then U, then V), and YUV 4:2:0 planes to an RGBA frame buffer.
// The GL paths need an OpenCL context that shares objects with OpenGL; the host paths run the
// same kernel chain on frames in client memory and need no sharing.
//
// Frame sizes: width a multiple of 8, height even (the half-size chroma planes are written four
// samples at a time).

#include "libkinetengine/opencl/ColorSpace.h"
#include "libkinetengine/opencl/QCLContextGL.h"
#include "libkinetengine/opencl/Resample.h"

class GLFramebufferObject;
class GLBuffer;

namespace OpenCL {

class OpenCLFilter {
public:
    OpenCLFilter();
    ~OpenCLFilter();
    OpenCLFilter(const OpenCLFilter&) = delete;
    OpenCLFilter& operator=(const OpenCLFilter&) = delete;

    // Needs a current OpenGL context and OpenCL/OpenGL sharing; false (with a warning) otherwise.
    bool initialize(int width, int height);
    // The same set-up without the sharing requirement: only the host conversions work.
    bool initializeHost(int width, int height);

    const char* rgbaToYuv420(GLFramebufferObject* source);
    const char* rgbaToYuv420(GLBuffer* source);
    void yuv420pToRgba(GLFramebufferObject* target, unsigned char* y, unsigned char* u, unsigned char* v, int pitch,
                       int width, int height);

    // Host conversions: `rgba` holds width x height 4-byte pixels (R first). Null or false when
    // refused (not initialised, or planes that do not fit the frame buffers).
    const char* hostRgbaToYuv420(const unsigned char* rgba);
    bool hostYuv420pToRgba(unsigned char* rgba, const unsigned char* y, const unsigned char* u,
                           const unsigned char* v, int pitch, int width, int height);

    QCLContextGL* clContext() const { return context; }

private:
    bool setUp(int width, int height, bool requireSharing);
    // RGBA in `packed` (W x H) -> full-size planes -> chroma halved -> `frame`.
    bool packedToFrame(QCLBuffer& packed, QCLBuffer& y, QCLBuffer& u, QCLBuffer& v, int w, int h);
    // Planes in Y, U, V (pitch, chroma pitch / 2 at half size) -> RGBA buffer (width x height).
    bool planesToRgbaBuffer(int pitch, int width, int height);
    bool writePlanes(const unsigned char* y, const unsigned char* u, const unsigned char* v, int pitch, int width,
                     int height);
    void reportKernelError();

    QCLContextGL* context;
    unsigned char* frame;
    QCLBuffer bufferY, bufferU, bufferV, bufferY2, bufferU2, bufferV2, bufferRgba;
    QCLImage2D imageU, imageV, sourceImage;
    ColorSpace* colorSpace;
    Resample* resample;
    int width;
    int height;
};

} // namespace OpenCL
