// The OpenCL layer on the machine's devices: transfers inside and outside their objects (every
// enqueue is checked against the object's size first), programs and kernels, and the runners'
// area checks.

#include "libkinetengine/opencl/ColorSpace.h"
#include "libkinetengine/opencl/Resample.h"
#include "libkinetengine/tests/OpenCLTestSupport.h"
#include "testsupport/LogCapture.h"

#include <numeric>
#include <vector>

namespace {

// Each test gets a context of its own. The context is a fixture member, so the buffers, images and
// kernels that a test holds as locals are destroyed before it.
class OpenCLWrapper : public ::testing::Test {
protected:
    void SetUp() override
    {
        CL_SKIP_WITHOUT_PLATFORM();
        context = cltest::hostContext();
        // A fatal failure in SetUp keeps the test body from running, so the tests use context
        // without checking it for null.
        ASSERT_TRUE(context) << "no context on the listed devices";
    }
    std::unique_ptr<QCLContextGL> context;
};

TEST_F(OpenCLWrapper, BufferTransfersInsideAndOutside)
{
    const size_t size = 64;
    QCLBuffer buffer = context->createBufferDevice(size, QCLMemoryObject::ReadWrite);
    ASSERT_FALSE(buffer.isNull());
    EXPECT_EQ(buffer.size(), size);
    // The first 64 bytes are the pattern that is written, 0 to 63; the second 64 receive what the
    // cases read back, so the pattern stays intact for the comparison further down.
    std::vector<unsigned char> data(128);
    std::iota(data.begin(), data.end(), 0);

    struct Case {
        const char* what;
        size_t offset, bytes;
        bool fits;
    };
    // An offset equal to the size is accepted with zero bytes, but 65 is refused even when nothing
    // is moved. The huge offset covers wrap-around: size_t(-8) + 16 overflows to 8, so a check
    // that simply adds offset and length and compares the sum with 64 would let it through.
    const Case cases[] = {
        {"whole buffer", 0, 64, true},   {"tail", 60, 4, true},         {"one byte over", 0, 65, false},
        {"offset past end", 65, 0, false}, {"straddling end", 62, 4, false}, {"huge offset", size_t(-8), 16, false},
        {"empty at end", 64, 0, true},
    };
    for (const Case& c : cases) {
        tqtest::LogCapture log;
        // Cleared for each case, so that CL_INVALID_VALUE left by a refused case is not taken for
        // the result of the next one.
        context->setLastError(CL_SUCCESS);
        EXPECT_EQ(buffer.write(c.offset, data.data(), c.bytes), c.fits) << c.what;
        EXPECT_EQ(context->lastError(), c.fits ? CL_SUCCESS : CL_INVALID_VALUE) << c.what;
        EXPECT_EQ(buffer.read(c.offset, data.data() + 64, c.bytes), c.fits) << c.what;
        if (!c.fits) {
            EXPECT_TRUE(log.contains("do not fit")) << c.what;
        }
    }
    // The tail case put pattern bytes 0 to 3 at offset 60, so the whole pattern has to be written
    // again before the buffer can be compared with it.
    std::vector<unsigned char> back(64);
    ASSERT_TRUE(buffer.write(0, data.data(), 64));
    ASSERT_TRUE(buffer.read(0, back.data(), 64));
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin()));

    // Copies check both ends.
    QCLBuffer small = context->createBufferDevice(16, QCLMemoryObject::ReadWrite);
    // Sixteen bytes fill small exactly. After that one thing is wrong at a time: 17 bytes overrun
    // the target, 16 bytes at target offset 1 end at byte 17, and 32 bytes overrun the 16-byte
    // source although the target has room.
    EXPECT_FALSE(buffer.copyTo(0, 16, small, 0).isNull());
    EXPECT_TRUE(buffer.copyTo(0, 17, small, 0).isNull());
    EXPECT_TRUE(buffer.copyTo(0, 16, small, 1).isNull());
    EXPECT_TRUE(small.copyTo(0, 32, buffer, 0).isNull());
    EXPECT_EQ(context->lastError(), CL_INVALID_VALUE);

    // Maps too.
    EXPECT_EQ(buffer.map(0, 65, CL_MAP_READ), nullptr);
    void* p = buffer.map(0, 64, CL_MAP_READ);
    ASSERT_NE(p, nullptr);
    // The pattern written above is still in place, because the copies that were accepted only read
    // from this buffer. The pointer is read without any further wait, so the check relies on map
    // returning after the data has arrived.
    EXPECT_EQ(static_cast<unsigned char*>(p)[10], 10);
    buffer.unmap(p);
    // The accepted copy and the unmap may still be queued, so they are waited for while both
    // buffers exist.
    context->finish();
}

TEST_F(OpenCLWrapper, HostBufferUsesCallerMemory)
{
    // Declared before the buffer and therefore destroyed after it: memory that a buffer uses in
    // place has to outlive the buffer.
    std::vector<unsigned char> host(32, 7);
    QCLBuffer buffer = context->createBufferHost(host.data(), host.size(), QCLMemoryObject::ReadWrite);
    ASSERT_FALSE(buffer.isNull());
    std::vector<unsigned char> back(32);
    ASSERT_TRUE(buffer.read(0, back.data(), back.size()));
    EXPECT_EQ(back[31], 7);
    // OpenCL has no empty buffers, so size 0 gives a null object and an error code instead of a
    // buffer that fails later.
    EXPECT_TRUE(context->createBufferDevice(0, QCLMemoryObject::ReadWrite).isNull());
    EXPECT_EQ(context->lastError(), CL_INVALID_BUFFER_SIZE);
}

TEST_F(OpenCLWrapper, ImageTransfersInsideAndOutside)
{
    const cl_image_format format = cltest::planeFormat(*context);
    QCLImage2D image = context->createImage2DDevice(format, QSize(8, 4), QCLMemoryObject::ReadWrite);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 8);
    EXPECT_EQ(image.height(), 4);
    EXPECT_EQ(image.bytesPerElement(), 1);
    std::vector<unsigned char> data(64, 9);

    struct Case {
        QRect rect;
        bool fits;
    };
    // The second rectangle ends exactly at the right and bottom edges (4 + 4 = 8, 2 + 2 = 4). The
    // refused ones are a column too wide, a row too low, start left of the image, or are empty. An
    // empty rectangle is an error here, unlike the empty buffer transfer at the end of a buffer.
    const Case cases[] = {{QRect(0, 0, 8, 4), true},  {QRect(4, 2, 4, 2), true},   {QRect(0, 0, 9, 4), false},
                          {QRect(0, 1, 8, 4), false}, {QRect(-1, 0, 2, 2), false}, {QRect(0, 0, 0, 4), false}};
    // At one byte per element the 8 x 4 image takes 32 bytes, so each rectangle that fits the
    // image also fits this buffer. The small one holds a single row of 8.
    QCLBuffer buffer = context->createBufferDevice(32, QCLMemoryObject::ReadWrite);
    QCLBuffer small = context->createBufferDevice(8, QCLMemoryObject::ReadWrite);
    for (const Case& c : cases) {
        context->setLastError(CL_SUCCESS);
        EXPECT_EQ(image.write(data.data(), c.rect), c.fits) << c.rect.x() << "," << c.rect.y() << " " << c.rect.width();
        EXPECT_EQ(image.read(data.data(), c.rect), c.fits);
        // The copies return an event, and a null event means refused; the negation turns that into
        // the same yes or no that write and read give.
        EXPECT_EQ(!image.copyTo(c.rect, buffer, 0).isNull(), c.fits);
        EXPECT_EQ(!buffer.copyTo(0, image, c.rect).isNull(), c.fits);
        if (!c.fits) {
            EXPECT_EQ(context->lastError(), CL_INVALID_VALUE);
        }
    }
    // A rectangle inside the image but larger than the buffer it goes to or comes from.
    EXPECT_TRUE(image.copyTo(QRect(0, 0, 8, 4), small, 0).isNull());
    // Two rows need 16 bytes and small has 8; the single row on the next line fits exactly.
    EXPECT_TRUE(small.copyTo(0, image, QRect(0, 0, 8, 2)).isNull());
    EXPECT_FALSE(small.copyTo(0, image, QRect(0, 0, 8, 1)).isNull());
    context->finish();
}

TEST_F(OpenCLWrapper, ProgramsAndKernels)
{
    tqtest::LogCapture log;
    EXPECT_TRUE(context->createProgramFromSourceFile(":/resources/no-such-kernel.cl").isNull());
    EXPECT_TRUE(log.contains("cannot read"));

    // Creating a program does not compile it, so source with a syntax error still gives a valid
    // object. The error shows up in build, and after that no kernel can be taken from the program.
    QCLProgram broken = context->createProgramFromSourceCode("__kernel void f(__global int* a) { a[0] = ; }");
    ASSERT_FALSE(broken.isNull());
    EXPECT_FALSE(broken.build());
    EXPECT_EQ(context->lastError(), CL_BUILD_PROGRAM_FAILURE);
    EXPECT_TRUE(broken.createKernel("f").isNull());

    // Each work item computes a linear index from its place in a grid 16 wide: item (3, 6) gives 3
    // + 6 * 16 = 99. The test against n matters because rounding the global size up starts more
    // items than the buffer has elements.
    QCLProgram program = context->createProgramFromSourceCode(
        "__kernel void fill(__global int* a, int n, int v) { int i = get_global_id(0) + get_global_id(1) * 16;"
        " if (i < n) a[i] = v; }");
    ASSERT_TRUE(program.build());
    EXPECT_TRUE(program.createKernel("missing").isNull());
    EXPECT_EQ(context->lastError(), CL_INVALID_KERNEL_NAME);
    QCLKernel kernel = program.createKernel("fill");
    ASSERT_FALSE(kernel.isNull());
    EXPECT_EQ(kernel.name(), QStringLiteral("fill"));

    // Global sizes round up to the 16 x 16 local size.
    kernel.setRoundedGlobalWorkSize(17, 1);
    // 17 goes up to 32 and 1 to 16. In the next pair 720 is already 45 * 16 and stays, while 1080
    // becomes 68 * 16 = 1088.
    EXPECT_EQ(kernel.globalWorkSize(), QSize(32, 16));
    kernel.setRoundedGlobalWorkSize(720, 1080);
    EXPECT_EQ(kernel.globalWorkSize(), QSize(720, 1088));

    QCLBuffer buffer = context->createBufferDevice(sizeof(int) * 100, QCLMemoryObject::ReadWrite);
    kernel.setArg(0, buffer), kernel.setArg(1, 100), kernel.setArg(2, 42);
    // 16 x 7 rounds up to 16 x 16, which is 256 items for 100 integers. Items 100 to 255 must
    // write nothing, and element 99 is the last one filled.
    kernel.setRoundedGlobalWorkSize(16, 7);
    QCLEvent done = kernel.run();
    ASSERT_FALSE(done.isNull());
    EXPECT_EQ(done.waitForFinished(), CL_SUCCESS);
    std::vector<int> back(100);
    ASSERT_TRUE(buffer.read(0, back.data(), sizeof(int) * 100));
    EXPECT_EQ(back[0], 42);
    EXPECT_EQ(back[99], 42);

    // This setter does not round, and the zero width is reported only when the kernel is run.
    kernel.setGlobalWorkSize(0, 4);
    EXPECT_TRUE(kernel.run().isNull());
    EXPECT_EQ(context->lastError(), CL_INVALID_GLOBAL_WORK_SIZE);
}

// The colour and resample runners refuse frames their buffers cannot hold.
TEST_F(OpenCLWrapper, RunnersRefuseFramesLargerThanTheirBuffers)
{
    OpenCL::ColorSpace colorSpace;
    ASSERT_TRUE(colorSpace.createKernelProgram(":/resources/colorspace.cl", context.get()));
    const int w = 16, h = 8;
    // Each plane takes one byte per pixel, 16 * 8 = 128, and the packed frame four, so the exact
    // case uses every buffer to its last byte. The short plane has 127.
    QCLBuffer y = context->createBufferDevice(w * h, QCLMemoryObject::ReadWrite);
    QCLBuffer u = context->createBufferDevice(w * h, QCLMemoryObject::ReadWrite);
    QCLBuffer v = context->createBufferDevice(w * h, QCLMemoryObject::ReadWrite);
    QCLBuffer shortPlane = context->createBufferDevice(w * h - 1, QCLMemoryObject::ReadWrite);
    QCLBuffer rgba = context->createBufferDevice(4 * w * h, QCLMemoryObject::ReadWrite);

    struct Case {
        const char* what;
        int dstPitch, srcPitch, width, height;
        bool shortU;
        bool ok;
    };
    // Nine rows of 16 need 144 bytes and eight rows at pitch 20 need 160, both more than a plane's
    // 128. A width of 14 would fit the memory, so its refusal comes from the multiple-of-four rule
    // alone.
    const Case cases[] = {
        {"exact", w, w, w, h, false, true},
        {"smaller frame", w, w, 8, 4, false, true},
        {"taller than the buffers", w, w, w, h + 1, false, false},
        {"wider pitch", w + 4, w, w, h, false, false},
        {"width not a multiple of 4", w, w, 14, h, false, false},
        {"pitch below width", 8, w, w, h, false, false},
        {"one plane one byte short", w, w, w, h, true, false},
        {"empty", w, w, 0, h, false, false},
    };
    for (const Case& c : cases) {
        tqtest::LogCapture log;
        QCLBuffer& uu = c.shortU ? shortPlane : u;
        EXPECT_EQ(colorSpace.RGBA_To_YUVPlane(y, uu, v, rgba, c.dstPitch, c.srcPitch, c.width, c.height), c.ok)
            << c.what;
        // The two pitches change places because the planes are the target of the first conversion
        // and the source of this one.
        EXPECT_EQ(colorSpace.BGRA_From_YUVPlane(y, uu, v, rgba, c.srcPitch, c.dstPitch, c.width, c.height), c.ok)
            << c.what;
        if (!c.ok) {
            EXPECT_EQ(context->lastError(), CL_INVALID_VALUE) << c.what;
        }
    }
    context->finish();

    OpenCL::Resample resample;
    ASSERT_TRUE(resample.createKernelProgram(":/resources/resample.cl", context.get()));
    EXPECT_TRUE(resample.hasKernel(OpenCL::Resample::Bilinear));
    // The program counts as created although this kernel is absent, so a caller has to ask
    // hasKernel for the filter it wants; the resample call with FastBicubic below is refused for
    // that reason.
    EXPECT_FALSE(resample.hasKernel(OpenCL::Resample::FastBicubic));
    QCLImage2D image = context->createImage2DDevice(cltest::planeFormat(*context), QSize(w, h),
                                                    QCLMemoryObject::ReadWrite);
    EXPECT_TRUE(resample.resample(image, w, h, y, w, w, h, OpenCL::Resample::Bilinear));
    // The source plane is the limit here: nine rows need 144 of its 128 bytes, and the pitch of 20
    // on the next line needs 160.
    EXPECT_FALSE(resample.resample(image, w, h, y, w, w, h + 1, OpenCL::Resample::Bilinear));
    EXPECT_FALSE(resample.resample(image, w, h, y, w + 4, w, h, OpenCL::Resample::Bilinear));
    EXPECT_FALSE(resample.resample(image, w, h, y, w, w, h, OpenCL::Resample::FastBicubic));
    EXPECT_FALSE(resample.resample(image, w, h, y, w, w, h, 9));
    context->finish();
}

TEST_F(OpenCLWrapper, KernelProgramsFromFilesAndBuiltIns)
{
    struct Case {
        const char* path;
        bool colorOk, resampleOk;
    };
    // The built-in colour source holds only two of the six kernels.
    const Case cases[] = {{":/resources/colorspace.cl", true, false},
                          {":/resources/resample.cl", false, true},
                          {nullptr, false, true},
                          {":/resources/missing.cl", false, false}};
    for (const Case& c : cases) {
        tqtest::LogCapture log;
        // New runners for each case, so that kernels built from an earlier file cannot make a
        // later case pass.
        OpenCL::ColorSpace colorSpace;
        OpenCL::Resample resample;
        EXPECT_EQ(colorSpace.createKernelProgram(c.path, context.get()), c.colorOk) << (c.path ? c.path : "built-in");
        EXPECT_EQ(resample.createKernelProgram(c.path, context.get()), c.resampleOk)
            << (c.path ? c.path : "built-in");
        if (!c.colorOk) {
            // Both runners write to the same log, and the prefix tells which of them reported the
            // failure.
            EXPECT_TRUE(log.contains("ColorSpace :"));
        }
        if (!c.resampleOk) {
            EXPECT_TRUE(log.contains("Resample :"));
        }
    }
    OpenCL::ColorSpace colorSpace;
    // The path is one that worked above, so only the null context can be the reason for the
    // refusal.
    EXPECT_FALSE(colorSpace.createKernelProgram(":/resources/colorspace.cl", nullptr));
}

} // namespace
