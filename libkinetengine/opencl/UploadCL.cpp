/*
 * Moves a UYVY frame through four stages: client memory to the input buffer, the kernel to the
 * output buffer, a copy into the shared texture, and a blit to the caller's target. The
 * constructor only records sizes; initialize() builds the OpenCL and OpenGL objects and sets the
 * flag that uyvy_to_rgba() requires. The frame size is fixed for the object's life.
 */
#include "libkinetengine/opencl/UploadCL.h"

#include "libcommon/gl/GLWrappers.h"

// UYVY takes two bytes per pixel, so a 1920 x 1080 frame gives an input size of 4147200 bytes.
UploadCL::UploadCL(unsigned int width, unsigned int height)
    : frameWidth(width), frameHeight(height), inputSize(int(2 * width * height))
{
}

// The order matters: the shared texture is handed back first, then the OpenCL handles go while
// their context still exists. Left to the member destructors, they would be released after the
// context was deleted. The frame buffer goes last because the shared image was made from its
// texture.
UploadCL::~UploadCL()
{
    if (context && acquired)
        context->release(shared);
    kernel.release();
    program.release();
    shared.release();
    output.release();
    input.release();
    delete context;
    delete share;
}

// The values become macros when the program is compiled, so changing one needs a new build. The
// pieces are joined as plain text, and the spaces at their edges keep the options apart.
QString UploadCL::buildOptions()
{
    return QStringLiteral("-D depth=%1 -D scn=%2 -D PIX_PER_WI_Y=%3 ").arg(0).arg(2).arg(1)
        + QStringLiteral("-D dcn=%1 -D bidx=%2 -D uidx=%3 -D yidx=%4%5")
              .arg(4)
              .arg(2)
              .arg(0)
              .arg(1)
              .arg(QStringLiteral(" -D USE_OPTIMIZED_LOAD"))
        + QStringLiteral(" -cl-fast-relaxed-math");
}

// Each early return leaves the objects made so far to the destructor, with the acquired flag still
// false. The width must be even because one four-byte UYVY group carries two pixels.
bool UploadCL::initialize(GLFramebufferObject*)
{
    if (context) {
        qWarning("UploadCL::initialize: already initialised");
        return false;
    }
    if (frameWidth == 0 || frameHeight == 0 || frameWidth % 2 != 0) {
        qWarning("UploadCL::initialize: refused size %ux%u (even width needed)", frameWidth, frameHeight);
        return false;
    }
    context = new QCLContextGL();
    if (!context->create(QCLPlatform())) {
        qWarning("OpenCL::create : %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    if (!context->supportsObjectSharing()) {
        qWarning("OpenCL::supportsObjectSharing : false");
        return false;
    }
    program = context->createProgramFromSourceFile(QStringLiteral(":/resources/cvtcolor.cl"));
    if (program.isNull()) {
        qWarning("colorspace : %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    if (!program.build(buildOptions()))
        return false;
    kernel = program.createKernel("YUV2RGB_422");
    if (kernel.isNull()) {
        qWarning("Resample : %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    const size_t n = size_t(frameWidth) * size_t(frameHeight);
    // RGBA needs four bytes per pixel and UYVY two: 1920 x 1080 takes 8294400 and 4147200 bytes.
    output = context->createBufferDevice(4 * n, QCLMemoryObject::ReadWrite);
    input = context->createBufferHost(nullptr, 2 * n, QCLMemoryObject::ReadWrite);
    GLFramebufferObjectFormat format;
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA8);
    format.setAttachment(QGLFramebufferObject::NoAttachment);
    share = new GLFramebufferObject(int(frameWidth), int(frameHeight), format);
    shared = context->createTexture2D(share->texture(), QCLMemoryObject::ReadOnly);
    if (output.isNull() || input.isNull() || !share->isValid() || shared.isNull()) {
        qWarning("UploadCL::initialize: %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    acquired = !context->acquire(shared).isNull();
    return acquired;
}

bool UploadCL::uyvy_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch, int,
                            int height, int, int)
{
    if (!acquired || !target || !data) {
        qWarning("UploadCL::uyvy_to_rgba: not initialised, or no target or data");
        return false;
    }
    // The product is formed in 64 bits so that a large pitch and height can't overflow before the
    // comparison. For a 1920 x 1080 frame, pitch 3840 fits exactly, while 3904 gives 4216320 bytes
    // and is refused.
    const long long bytes = static_cast<long long>(pitch) * height;
    if (pitch <= 0 || height <= 0 || bytes > inputSize) {
        qWarning("UploadCL::uyvy_to_rgba: %lld bytes (pitch %d x %d rows) do not fit the %d-byte frame", bytes, pitch,
                 height, inputSize);
        return false;
    }
    if (!input.write(0, data, size_t(bytes)))
        return false;
    const int cols = int(frameWidth);
    const int rows = int(frameHeight);
    kernel.setLocalWorkSize(16, 16);
    kernel.setRoundedGlobalWorkSize(cols, rows);
    kernel.setArg(0, input), kernel.setArg(1, 2 * cols), kernel.setArg(2, 0);
    kernel.setArg(3, output), kernel.setArg(4, 4 * cols), kernel.setArg(5, 0);
    kernel.setArg(6, rows), kernel.setArg(7, cols);
    QCLEvent done = kernel.run();
    if (!done.isNull())
        done.waitForFinished();
    bool ok = !done.isNull();
    if (ok) {
        // The buffer's tightly packed rows fill the whole texture, and the wait makes sure the
        // pixels have arrived before OpenGL reads them.
        QCLEvent copy = output.copyTo(0, shared, QRect(0, 0, cols, rows));
        ok = !copy.isNull() && copy.waitForFinished() == CL_SUCCESS;
    }
    // The same rectangle serves as source and target, so the pixels keep their position and size.
    if (ok)
        QGLFramebufferObject::blitFramebuffer(target, rect, share, rect, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (context->lastError() != CL_SUCCESS)
        qWarning("OpenCL::kernel : %s", qPrintable(QCLContext::errorName(context->lastError())));
    kernel.releaseEvent();
    return ok;
}
