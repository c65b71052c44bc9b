#pragma once
// UYVY frames from client memory converted to RGBA by an OpenCL kernel and put into a frame
// buffer through a texture shared between OpenCL and OpenGL. Needs OpenCL/OpenGL sharing.
//
// The two size numbers are the frame's width and height, in this order, everywhere: the
// shared frame buffer, the kernel's rows and columns, and the copy rectangle.

#include "libkinetengine/opencl/QCLContextGL.h"

#include <QRect>

class GLFramebufferObject;

class UploadCL {
public:
    UploadCL(unsigned int width, unsigned int height);
    ~UploadCL();
    UploadCL(const UploadCL&) = delete;
    UploadCL& operator=(const UploadCL&) = delete;

    bool initialize(GLFramebufferObject* unused = nullptr);
    // Converts pitch x height bytes of `data` and blits `rect` of the result into `target`.
    // False (nothing drawn) when not initialised or when the frame does not fit the input buffer.
    bool uyvy_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch, int width,
                      int height, int format, int colorStandard);

    // The kernel's build options: 8-bit data, UYVY groups (U at byte 0, Y at byte 1), RGBA out.
    static QString buildOptions();

private:
    GLFramebufferObject* share = nullptr;
    QCLContextGL* context = nullptr;
    QCLBuffer output;
    QCLBuffer input;
    QCLImage2D shared;
    unsigned int frameWidth;
    unsigned int frameHeight;
    int inputSize;
    QCLProgram program;
    QCLKernel kernel;
    bool acquired = false;
};
