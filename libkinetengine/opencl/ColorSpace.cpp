/*
 * Builds an OpenCL program, takes six conversion kernels from it and runs them on the caller's
 * buffers. createKernelProgram must succeed first, since a runner refuses while its kernel is
 * null. Each runner then follows one path: check the sizes with fits, bind the arguments by
 * position, and let run enqueue the kernel. A failed check goes through refuse, which leaves an
 * error code on the shared context, so callers can look in one place for refusals and OpenCL
 * errors alike.
 */
#include "libkinetengine/opencl/ColorSpace.h"

#include "libkinetengine/opencl/KernelSources.h"

namespace OpenCL {

// Returns true only when all six kernels exist. The context is kept as a bare pointer, so it must
// outlive the runners' use of it.
bool ColorSpace::createKernelProgram(const char* path, QCLContextGL* context)
{
    if (!context || !context->isCreated()) {
        qWarning("ColorSpace : no OpenCL context");
        return false;
    }
    // Stored before anything can fail, so that refuse can still record an error on the context
    // after an unsuccessful load.
    m_context = context;
    program = path ? context->createProgramFromSourceFile(QString::fromUtf8(path))
                   : context->createProgramFromSourceCode(QByteArray(builtInColorSpaceSource()));
    if (program.isNull()) {
        qWarning("ColorSpace : %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    // The build result is not tested here: a program that did not build yields null kernels, which
    // the check below catches. The option lets the compiler reorder floating-point maths and
    // assume no NaN or infinity, so results may differ slightly between devices.
    program.build(QStringLiteral("-cl-fast-relaxed-math"));
    kernelBgraToYuv = program.createKernel("BGRA_To_YUVPlane");
    kernelBgraFromYuv = program.createKernel("BGRA_From_YUVPlane");
    kernelBgraFromYuva = program.createKernel("BGRA_From_YUVAPlane");
    kernelBgraFromYuvMask = program.createKernel("BGRA_From_YUVPlaneMask");
    kernelBgraFromYuvaMask = program.createKernel("BGRA_From_YUVAPlaneMask");
    kernelRgbaToYuv = program.createKernel("RGBA_To_YUVPlane");
    if (kernelBgraToYuv.isNull() || kernelBgraFromYuv.isNull() || kernelBgraFromYuva.isNull()
        || kernelBgraFromYuvMask.isNull() || kernelBgraFromYuvaMask.isNull() || kernelRgbaToYuv.isNull()) {
        qWarning("ColorSpace : %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    return true;
}

// Both pitches count elements, not bytes: samples for a plane, 4-byte pixels for the packed
// buffer. One plane size serves every entry of planes, whose pointers must not be null.
bool ColorSpace::fits(const char* name, int planePitch, int packedPitch, int width, int height,
                      std::initializer_list<const QCLBuffer*> planes, const QCLBuffer& packed)
{
    if (width <= 0 || height <= 0 || width % 4 != 0 || planePitch < width || packedPitch < width
        || planePitch % 4 != 0 || packedPitch % 4 != 0) {
        qWarning("ColorSpace::%s: refused %dx%d with pitches %d and %d (widths and pitches must be multiples of 4)",
                 name, width, height, planePitch, packedPitch);
        return false;
    }
    // The last row needs only width elements, not a full pitch: 1920x1080 with a plane pitch of
    // 2048 needs 1079 * 2048 + 1920 = 2211712 bytes. The casts come before the multiplication so
    // that large frames do not overflow int.
    const size_t planeBytes = size_t(height - 1) * size_t(planePitch) + size_t(width);
    const size_t packedBytes = (size_t(height - 1) * size_t(packedPitch) + size_t(width)) * 4;
    for (const QCLBuffer* p : planes) {
        if (p->isNull() || p->size() < planeBytes) {
            qWarning("ColorSpace::%s: a plane of %zu bytes is smaller than the %zu the frame needs", name, p->size(),
                     planeBytes);
            return false;
        }
    }
    if (packed.isNull() || packed.size() < packedBytes) {
        qWarning("ColorSpace::%s: the packed buffer of %zu bytes is smaller than the %zu the frame needs", name,
                 packed.size(), packedBytes);
        return false;
    }
    return true;
}

// True means the kernel was enqueued, not that its output is ready.
bool ColorSpace::run(QCLKernel& kernel, const char* name, int width, int height)
{
    kernel.setLocalWorkSize(16, 16);
    // One work item spans four pixels of a row, and the division is exact because fits refused
    // other widths. The global size is rounded up to the local size, which is therefore set first:
    // 1920x1080 gives 480x1080, rounded to 480x1088.
    kernel.setRoundedGlobalWorkSize(width / 4, height);
    const bool ok = !kernel.run().isNull();
    kernel.releaseEvent();
    return ok;
}

// Always returns false, so a runner can record the refusal and return in one statement. The
// context is null until createKernelProgram has been given a usable one.
static bool refuse(QCLContextGL* context)
{
    if (context)
        context->setLastError(CL_INVALID_VALUE);
    return false;
}

bool ColorSpace::BGRA_To_YUVPlane(QCLBuffer& y, QCLBuffer& u, QCLBuffer& v, QCLBuffer& bgra, int dstPitch,
                                  int srcPitch, int width, int height)
{
    if (kernelBgraToYuv.isNull() || !fits("BGRA_To_YUVPlane", dstPitch, srcPitch, width, height, {&y, &u, &v}, bgra))
        return refuse(m_context);
    QCLKernel& k = kernelBgraToYuv;
    // Arguments stay on the kernel object between calls, so two threads must not run the same
    // conversion on one ColorSpace at once.
    k.setArg(0, y), k.setArg(1, u), k.setArg(2, v), k.setArg(3, bgra);
    k.setArg(4, dstPitch), k.setArg(5, srcPitch), k.setArg(6, width), k.setArg(7, height);
    return run(k, "BGRA_To_YUVPlane", width, height);
}

bool ColorSpace::RGBA_To_YUVPlane(QCLBuffer& y, QCLBuffer& cb, QCLBuffer& cr, QCLBuffer& rgba, int dstPitch,
                                  int srcPitch, int width, int height)
{
    if (kernelRgbaToYuv.isNull()
        || !fits("RGBA_To_YUVPlane", dstPitch, srcPitch, width, height, {&y, &cb, &cr}, rgba))
        return refuse(m_context);
    QCLKernel& k = kernelRgbaToYuv;
    k.setArg(0, y), k.setArg(1, cb), k.setArg(2, cr), k.setArg(3, rgba);
    k.setArg(4, dstPitch), k.setArg(5, srcPitch), k.setArg(6, width), k.setArg(7, height);
    return run(k, "RGBA_To_YUVPlane", width, height);
}

bool ColorSpace::BGRA_From_YUVPlane(QCLBuffer& y, QCLBuffer& u, QCLBuffer& v, QCLBuffer& packed, int dstPitch,
                                    int srcPitch, int width, int height)
{
    // Here the planes are the source, so srcPitch is passed as the plane pitch and dstPitch as the
    // packed one, the reverse of the To_YUV runners.
    if (kernelBgraFromYuv.isNull()
        || !fits("BGRA_From_YUVPlane", srcPitch, dstPitch, width, height, {&y, &u, &v}, packed))
        return refuse(m_context);
    QCLKernel& k = kernelBgraFromYuv;
    k.setArg(0, y), k.setArg(1, u), k.setArg(2, v), k.setArg(3, packed);
    k.setArg(4, dstPitch), k.setArg(5, srcPitch), k.setArg(6, width), k.setArg(7, height);
    return run(k, "BGRA_From_YUVPlane", width, height);
}

bool ColorSpace::BGRA_From_YUVAPlane(QCLBuffer& y, QCLBuffer& u, QCLBuffer& v, QCLBuffer& a, QCLBuffer& packed,
                                     int dstPitch, int srcPitch, int width, int height)
{
    // Alpha is checked as a fourth plane, with the same pitch and size as Y, U and V.
    if (kernelBgraFromYuva.isNull()
        || !fits("BGRA_From_YUVAPlane", srcPitch, dstPitch, width, height, {&y, &u, &v, &a}, packed))
        return refuse(m_context);
    QCLKernel& k = kernelBgraFromYuva;
    k.setArg(0, y), k.setArg(1, u), k.setArg(2, v), k.setArg(3, a), k.setArg(4, packed);
    k.setArg(5, dstPitch), k.setArg(6, srcPitch), k.setArg(7, width), k.setArg(8, height);
    return run(k, "BGRA_From_YUVAPlane", width, height);
}

bool ColorSpace::BGRA_From_YUVPlaneMask(QCLBuffer& y, QCLBuffer& u, QCLBuffer& v, QCLImage2D& mask,
                                        QCLBuffer& packed, int maskWidth, int maskHeight, int dstPitch, int srcPitch,
                                        int width, int height)
{
    // The mask is an image, so fits does not cover it. Its dimensions need only be positive and
    // may differ from the frame's, as the kernel receives them separately.
    if (kernelBgraFromYuvMask.isNull() || mask.isNull() || maskWidth <= 0 || maskHeight <= 0
        || !fits("BGRA_From_YUVPlaneMask", srcPitch, dstPitch, width, height, {&y, &u, &v}, packed))
        return refuse(m_context);
    QCLKernel& k = kernelBgraFromYuvMask;
    k.setArg(0, y), k.setArg(1, u), k.setArg(2, v), k.setArg(3, mask), k.setArg(4, packed);
    k.setArg(5, maskWidth), k.setArg(6, maskHeight), k.setArg(7, dstPitch), k.setArg(8, srcPitch);
    k.setArg(9, width), k.setArg(10, height);
    return run(k, "BGRA_From_YUVPlaneMask", width, height);
}

bool ColorSpace::BGRA_From_YUVAPlaneMask(QCLBuffer& y, QCLBuffer& u, QCLBuffer& v, QCLBuffer& a, QCLImage2D& mask,
                                         QCLBuffer& packed, int maskWidth, int maskHeight, int dstPitch,
                                         int srcPitch, int width, int height)
{
    if (kernelBgraFromYuvaMask.isNull() || mask.isNull() || maskWidth <= 0 || maskHeight <= 0
        || !fits("BGRA_From_YUVAPlaneMask", srcPitch, dstPitch, width, height, {&y, &u, &v, &a}, packed))
        return refuse(m_context);
    QCLKernel& k = kernelBgraFromYuvaMask;
    // Alpha takes index 3, which moves the mask and everything after it one place on from the
    // kernel without alpha.
    k.setArg(0, y), k.setArg(1, u), k.setArg(2, v), k.setArg(3, a), k.setArg(4, mask), k.setArg(5, packed);
    k.setArg(6, maskWidth), k.setArg(7, maskHeight), k.setArg(8, dstPitch), k.setArg(9, srcPitch);
    k.setArg(10, width), k.setArg(11, height);
    return run(k, "BGRA_From_YUVAPlaneMask", width, height);
}

} // namespace OpenCL
