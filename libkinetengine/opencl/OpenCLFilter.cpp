/*
 * Converts whole frames between RGBA and planar YUV 4:2:0 by chaining colour and resample kernels.
 * Towards YUV, the public methods bring the pixels into an OpenCL buffer and packedToFrame()
 * splits them into planes, halves the chroma and reads the result into the host block `frame`.
 * Towards RGBA, writePlanes() uploads the planes and planesToRgbaBuffer() enlarges the chroma and
 * merges them. The paths share the same plane buffers and images, so one object handles one
 * conversion at a time. A non-null `frame` marks a finished set-up, and the conversions test it
 * first.
 */
#include "libkinetengine/opencl/OpenCLFilter.h"

#include "libcommon/gl/GLWrappers.h"

#include <cstdlib>

namespace OpenCL {

namespace {
// The chroma steps scale with the bilinear kernel, the one the program always holds.
constexpr int kChromaSlot = Resample::Bilinear;

// Both formats hold one 8-bit channel, so a pixel is one byte and plane buffers can be copied to
// and from such images directly. The fallback is not tested here; if the device lacks it, the null
// check in setUp() catches the failed image.
cl_image_format planeFormat(const QCLContext& context)
{
    cl_image_format luminance{CL_LUMINANCE, CL_UNORM_INT8};
    if (context.supportsImageFormat(luminance, QCLMemoryObject::ReadWrite))
        return luminance;
    return cl_image_format{CL_R, CL_UNORM_INT8};
}
} // namespace

OpenCLFilter::OpenCLFilter()
    : context(nullptr), frame(nullptr), colorSpace(nullptr), resample(nullptr), width(0), height(0)
{
}

OpenCLFilter::~OpenCLFilter()
{
    // The block comes from malloc, hence free. Pointers and objects that a failed set-up never
    // reached are still null here, and the context goes last because the others were created from
    // it.
    std::free(frame);
    delete colorSpace;
    delete resample;
    sourceImage.release();
    imageU.release();
    imageV.release();
    for (QCLBuffer* b : {&bufferY, &bufferU, &bufferV, &bufferY2, &bufferU2, &bufferV2, &bufferRgba})
        b->release();
    delete context;
}

bool OpenCLFilter::initialize(int w, int h)
{
    return setUp(w, h, true);
}

bool OpenCLFilter::initializeHost(int w, int h)
{
    return setUp(w, h, false);
}

bool OpenCLFilter::setUp(int w, int h, bool requireSharing)
{
    // The context pointer is set before the steps that can fail, so after such a failure a retry
    // needs a new object.
    if (context) {
        qWarning("OpenCLFilter::initialize: already initialised");
        return false;
    }
    if (w <= 0 || h <= 0 || w % 8 != 0 || h % 2 != 0) {
        qWarning("OpenCLFilter::initialize: refused size %dx%d (width a multiple of 8, height even)", w, h);
        return false;
    }
    width = w;
    height = h;
    context = new QCLContextGL();
    const bool created = requireSharing ? context->create(QCLPlatform())
                                        : context->createOn(QCLDevice::devices(CL_DEVICE_TYPE_DEFAULT), QString());
    if (!created) {
        qWarning("OpenCL::create : %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    if (requireSharing && !context->supportsObjectSharing()) {
        qWarning("OpenCL::supportsObjectSharing : false");
        return false;
    }
    resample = new Resample();
    if (!resample->createKernelProgram(":/resources/resample.cl", context))
        return false;
    colorSpace = new ColorSpace();
    if (!colorSpace->createKernelProgram(":/resources/colorspace.cl", context))
        return false;

    const size_t plane = size_t(w) * size_t(h);
    // The chroma buffers are full size too, because the colour kernel writes U and V at full
    // resolution before they are halved, and the way back enlarges them to full size again.
    for (QCLBuffer* b : {&bufferY, &bufferU, &bufferV, &bufferY2, &bufferU2, &bufferV2})
        *b = context->createBufferDevice(plane, QCLMemoryObject::ReadWrite);
    bufferRgba = context->createBufferDevice(plane * 4, QCLMemoryObject::ReadWrite);
    const cl_image_format format = planeFormat(*context);
    imageU = context->createImage2DDevice(format, QSize(w, h), QCLMemoryObject::ReadWrite);
    imageV = context->createImage2DDevice(format, QSize(w, h), QCLMemoryObject::ReadWrite);
    for (const QCLMemoryObject* m : std::initializer_list<const QCLMemoryObject*>{
             &bufferY, &bufferU, &bufferV, &bufferY2, &bufferU2, &bufferV2, &bufferRgba, &imageU, &imageV}) {
        if (m->isNull()) {
            qWarning("OpenCLFilter::initialize: %s", qPrintable(QCLContext::errorName(context->lastError())));
            return false;
        }
    }
    // Allocated last, so it stays null if an earlier step failed. At 1920x1080 it holds 2073600
    // luma bytes and two chroma planes of 518400, 3110400 in all.
    frame = static_cast<unsigned char*>(std::malloc(plane * 3 / 2));
    return frame != nullptr;
}

void OpenCLFilter::reportKernelError()
{
    if (context && context->lastError() != CL_SUCCESS)
        qWarning("OpenCL::kernel : %s", qPrintable(QCLContext::errorName(context->lastError())));
}

bool OpenCLFilter::packedToFrame(QCLBuffer& packed, QCLBuffer& y, QCLBuffer& u, QCLBuffer& v, int w, int h)
{
    if (w <= 0 || h <= 0 || w > width || h > height || w % 8 != 0 || h % 2 != 0) {
        qWarning("OpenCLFilter: refused a %dx%d frame for %dx%d buffers", w, h, width, height);
        // Recorded as the last error so that reportKernelError() in the caller also logs the
        // refusal.
        context->setLastError(CL_INVALID_VALUE);
        return false;
    }
    const size_t plane = size_t(w) * size_t(h);
    bool ok = colorSpace->RGBA_To_YUVPlane(y, u, v, packed, w, w, w, h);
    // The luma read below takes bufferY, so luma written to another buffer is moved there first.
    // The pixel buffer path passes bufferY2 and needs this copy.
    if (y.memoryId() != bufferY.memoryId())
        ok = ok && !y.copyTo(0, plane, bufferY, 0).isNull();
    // The resampler reads from images, so each chroma plane is copied into one first. That also
    // lets the halved plane overwrite bufferU or bufferV, even when the full-size plane came from
    // there.
    ok = ok && !u.copyTo(0, imageU, QRect(0, 0, w, h)).isNull();
    ok = ok && !v.copyTo(0, imageV, QRect(0, 0, w, h)).isNull();
    ok = ok && resample->resample(imageU, w, h, bufferU, w / 2, w / 2, h / 2, kChromaSlot);
    ok = ok && resample->resample(imageV, w, h, bufferV, w / 2, w / 2, h / 2, kChromaSlot);
    ok = ok && bufferY.read(0, frame, plane);
    // At 1920x1080, U starts at byte 2073600 and V at byte 2592000, each 960 x 540 samples without
    // row padding.
    ok = ok && bufferU.read(0, frame + plane, plane / 4);
    ok = ok && bufferV.read(0, frame + plane + plane / 4, plane / 4);
    return ok;
}

const char* OpenCLFilter::hostRgbaToYuv420(const unsigned char* rgba)
{
    if (!frame || !rgba) {
        qWarning("OpenCLFilter::hostRgbaToYuv420: not initialised or no pixels");
        return nullptr;
    }
    bool ok = bufferRgba.write(0, rgba, size_t(width) * size_t(height) * 4);
    ok = ok && packedToFrame(bufferRgba, bufferY, bufferU, bufferV, width, height);
    context->finish();
    reportKernelError();
    // The result is the filter's own block: the next conversion to YUV overwrites it and the
    // destructor frees it, so a caller that keeps a frame must copy it.
    return ok ? reinterpret_cast<const char*>(frame) : nullptr;
}

const char* OpenCLFilter::rgbaToYuv420(GLFramebufferObject* source)
{
    // Unlike the host version, this one returns the block even when no conversion took place, with
    // its earlier content; null means that set-up did not finish.
    if (!frame || !context->supportsObjectSharing() || !source)
        return reinterpret_cast<const char*>(frame);
    if (sourceImage.isNull())
        sourceImage = context->createTexture2D(source->texture(), QCLMemoryObject::ReadOnly);
    if (sourceImage.isNull())
        return reinterpret_cast<const char*>(frame);
    context->acquire(sourceImage);
    const int w = sourceImage.width();
    const int h = sourceImage.height();
    if (!sourceImage.copyTo(QRect(0, 0, w, h), bufferRgba, 0).isNull())
        packedToFrame(bufferRgba, bufferY, bufferU, bufferV, w, h);
    context->release(sourceImage);
    context->finish();
    reportKernelError();
    return reinterpret_cast<const char*>(frame);
}

const char* OpenCLFilter::rgbaToYuv420(GLBuffer* source)
{
    if (!frame || !context->supportsObjectSharing() || !source)
        return reinterpret_cast<const char*>(frame);
    // OpenGL must have finished writing the pixel buffer before OpenCL acquires it.
    glFinish();
    QCLBuffer shared = context->createGLBuffer(source, QCLMemoryObject::ReadOnly);
    if (shared.isNull())
        return reinterpret_cast<const char*>(frame);
    context->acquire(shared);
    // The pixel buffer carries no size of its own here, so it must hold a full frame of the set-up
    // width and height.
    packedToFrame(shared, bufferY2, bufferU2, bufferV2, width, height);
    context->release(shared);
    context->finish();
    reportKernelError();
    return reinterpret_cast<const char*>(frame);
}

bool OpenCLFilter::writePlanes(const unsigned char* y, const unsigned char* u, const unsigned char* v, int pitch,
                               int w, int h)
{
    // The pitch may exceed the picture width but not the set-up width, since pitch * h bytes must
    // fit a plane buffer. For 1280x720 planes with a pitch of 1344, luma takes 967680 bytes and
    // each chroma plane, at half pitch and half height, 241920.
    if (!y || !u || !v || w <= 0 || h <= 0 || w > width || h > height || pitch < w || pitch > width || w % 8 != 0
        || pitch % 4 != 0 || h % 2 != 0) {
        qWarning("OpenCLFilter: refused %dx%d planes with pitch %d for %dx%d buffers", w, h, pitch, width, height);
        context->setLastError(CL_INVALID_VALUE);
        return false;
    }
    const size_t luma = size_t(pitch) * size_t(h);
    return bufferY.write(0, y, luma) && bufferU.write(0, u, luma / 4) && bufferV.write(0, v, luma / 4);
}

bool OpenCLFilter::planesToRgbaBuffer(int pitch, int w, int h)
{
    // The copy takes rows of pitch / 2 samples, padding included, because it reads the buffer as
    // tightly packed rows. The resampler then uses just the first w / 2 of them.
    const QRect half(0, 0, pitch / 2, h / 2);
    bool ok = !bufferU.copyTo(0, imageU, half).isNull();
    ok = ok && !bufferV.copyTo(0, imageV, half).isNull();
    // The enlarged chroma is written with the luma pitch, so the colour kernel can address all
    // three planes with one source pitch.
    ok = ok && resample->resample(imageU, w / 2, h / 2, bufferU, pitch, w, h, kChromaSlot);
    ok = ok && resample->resample(imageV, w / 2, h / 2, bufferV, pitch, w, h, kChromaSlot);
    ok = ok && colorSpace->BGRA_From_YUVPlane(bufferY, bufferU, bufferV, bufferRgba, w, pitch, w, h);
    return ok;
}

bool OpenCLFilter::hostYuv420pToRgba(unsigned char* rgba, const unsigned char* y, const unsigned char* u,
                                     const unsigned char* v, int pitch, int w, int h)
{
    if (!frame || !rgba) {
        qWarning("OpenCLFilter::hostYuv420pToRgba: not initialised or no destination");
        return false;
    }
    bool ok = writePlanes(y, u, v, pitch, w, h) && planesToRgbaBuffer(pitch, w, h);
    // The destination is touched in this last step alone, so refused planes leave it unchanged. It
    // must have room for w * h * 4 bytes.
    ok = ok && bufferRgba.read(0, rgba, size_t(w) * size_t(h) * 4);
    context->finish();
    reportKernelError();
    return ok;
}

void OpenCLFilter::yuv420pToRgba(GLFramebufferObject* target, unsigned char* y, unsigned char* u, unsigned char* v,
                                 int pitch, int w, int h)
{
    if (!frame || !context->supportsObjectSharing() || !target)
        return;
    // The texture is wrapped anew on each call, so the target may differ from call to call.
    QCLImage2D image = context->createTexture2D(target->texture(), QCLMemoryObject::WriteOnly);
    if (image.isNull())
        return;
    context->acquire(image);
    if (writePlanes(y, u, v, pitch, w, h) && planesToRgbaBuffer(pitch, w, h))
        bufferRgba.copyTo(0, image, QRect(0, 0, w, h));
    // Reached whether or not the conversion worked: an acquired texture must go back before OpenGL
    // uses it again, and the finish below waits for that.
    context->release(image);
    context->finish();
    reportKernelError();
}

} // namespace OpenCL
