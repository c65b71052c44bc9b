#pragma once
// The six colour-space kernels between packed 8-bit pixels and full-resolution Y, U, V (and A)
// planes. Each runner checks that its buffers hold the area it is asked to cover (widths and
// pitches multiples of four) and refuses otherwise; it enqueues without waiting, and errors
// show in the context's last error.

#include "libkinetengine/opencl/QCLContextGL.h"

namespace OpenCL {

class ColorSpace {
public:
    // From the file `path` (or Qt resource), or the built-in source when `path` is null.
    bool createKernelProgram(const char* path, QCLContextGL* context);

    bool BGRA_To_YUVPlane(QCLBuffer& y, QCLBuffer& u, QCLBuffer& v, QCLBuffer& bgra, int dstPitch, int srcPitch,
                          int width, int height);
    bool RGBA_To_YUVPlane(QCLBuffer& y, QCLBuffer& cb, QCLBuffer& cr, QCLBuffer& rgba, int dstPitch, int srcPitch,
                          int width, int height);
    bool BGRA_From_YUVPlane(QCLBuffer& y, QCLBuffer& u, QCLBuffer& v, QCLBuffer& packed, int dstPitch, int srcPitch,
                            int width, int height);
    bool BGRA_From_YUVAPlane(QCLBuffer& y, QCLBuffer& u, QCLBuffer& v, QCLBuffer& a, QCLBuffer& packed,
                             int dstPitch, int srcPitch, int width, int height);
    bool BGRA_From_YUVPlaneMask(QCLBuffer& y, QCLBuffer& u, QCLBuffer& v, QCLImage2D& mask, QCLBuffer& packed,
                                int maskWidth, int maskHeight, int dstPitch, int srcPitch, int width, int height);
    bool BGRA_From_YUVAPlaneMask(QCLBuffer& y, QCLBuffer& u, QCLBuffer& v, QCLBuffer& a, QCLImage2D& mask,
                                 QCLBuffer& packed, int maskWidth, int maskHeight, int dstPitch, int srcPitch,
                                 int width, int height);

    // The area check of every runner: planes of planePitch x height samples and packed pixels
    // of packedPitch x height 4-byte pixels must fit their buffers.
    static bool fits(const char* name, int planePitch, int packedPitch, int width, int height,
                     std::initializer_list<const QCLBuffer*> planes, const QCLBuffer& packed);

private:
    bool run(QCLKernel& kernel, const char* name, int width, int height);
    QCLContextGL* m_context = nullptr;
    QCLProgram program;
    QCLKernel kernelBgraToYuv;
    QCLKernel kernelBgraFromYuv;
    QCLKernel kernelBgraFromYuva;
    QCLKernel kernelBgraFromYuvMask;
    QCLKernel kernelBgraFromYuvaMask;
    QCLKernel kernelRgbaToYuv;
};

} // namespace OpenCL
