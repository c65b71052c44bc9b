/*
 * Turns a program source into kernels kept by slot, then runs one of them to scale an image into a
 * byte plane. createKernelProgram() has to succeed first, since resample() refuses a slot whose
 * kernel is null. Both report failure by a warning and a false result, and leave an error code in
 * the borrowed context, which has to outlive its use here.
 */
#include "libkinetengine/opencl/Resample.h"

#include "libkinetengine/opencl/KernelSources.h"

namespace OpenCL {

bool Resample::createKernelProgram(const char* path, QCLContextGL* context)
{
    if (!context || !context->isCreated()) {
        qWarning("Resample : no OpenCL context");
        return false;
    }
    m_context = context;
    program = path ? context->createProgramFromSourceFile(QString::fromUtf8(path))
                   : context->createProgramFromSourceCode(QByteArray(builtInResampleSource()));
    if (program.isNull()) {
        qWarning("Resample : %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    program.build(QStringLiteral("-cl-fast-relaxed-math"));
    kernels[Bilinear] = program.createKernel("Bilinear");
    if (kernels[Bilinear].isNull()) {
        qWarning("Resample : %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    // This kernel is optional: a source without it leaves the slot null, and the error is cleared
    // so that a successful return doesn't carry a stale code.
    kernels[NearestNeighbor] = program.createKernel("NearestNeighbor");
    context->setLastError(CL_SUCCESS);
    return true;
}

bool Resample::resample(QCLImage2D& source, int sourceWidth, int sourceHeight, QCLBuffer& destination,
                        int destinationPitch, int destinationWidth, int destinationHeight, int slot)
{
    auto refuse = [this](const char* why) {
        qWarning("Resample::resample: %s", why);
        if (m_context)
            m_context->setLastError(CL_INVALID_VALUE);
        return false;
    };
    if (!hasKernel(slot))
        return refuse("no kernel in that slot");
    if (source.isNull() || sourceWidth <= 0 || sourceHeight <= 0)
        return refuse("no source image or an empty source size");
    if (destinationWidth <= 0 || destinationHeight <= 0 || destinationWidth % 4 != 0 || destinationPitch % 4 != 0
        || destinationPitch < destinationWidth)
        return refuse("destination width and pitch must be positive multiples of 4, the pitch at least the width");
    // The last row needs only its width, not the full pitch: pitch 64, width 48 and 10 rows need 9
    // * 64 + 48 = 624 bytes, not 640. The checks above keep the height at 1 or more, so the
    // subtraction can't wrap.
    const size_t needed = size_t(destinationHeight - 1) * size_t(destinationPitch) + size_t(destinationWidth);
    if (destination.isNull() || destination.size() < needed) {
        qWarning("Resample::resample: the destination of %zu bytes is smaller than the %zu the plane needs",
                 destination.size(), needed);
        if (m_context)
            m_context->setLastError(CL_INVALID_VALUE);
        return false;
    }
    QCLKernel& k = kernels[slot];
    k.setArg(0, source), k.setArg(1, sourceWidth), k.setArg(2, sourceHeight), k.setArg(3, destination);
    k.setArg(4, destinationPitch), k.setArg(5, destinationWidth), k.setArg(6, destinationHeight);
    k.setLocalWorkSize(16, 16);
    // The width is counted in groups of four pixels, so 1920 x 1080 asks for 480 x 1080 items
    // before rounding.
    k.setRoundedGlobalWorkSize(destinationWidth / 4, destinationHeight);
    const bool ok = !k.run().isNull();
    k.releaseEvent();
    return ok;
}

} // namespace OpenCL
