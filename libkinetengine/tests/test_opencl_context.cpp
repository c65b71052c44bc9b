// OpenCL context and device choice: the vendor rule, device listing on the machine's platform,
// the refusals (no GL context, no device), the context without OpenCL/OpenGL sharing and the
// owners that give OpenCL up without it.

#include "libkinetengine/opencl/DownloadCL.h"
#include "libkinetengine/opencl/OpenCLFilter.h"
#include "libkinetengine/opencl/QCLContextGL.h"
#include "libkinetengine/opencl/UploadCL.h"
#include "libkinetengine/tests/OpenCLTestSupport.h"
#include "testsupport/GLTestContext.h"
#include "testsupport/LogCapture.h"

#include "libcommon/gl/GLWrappers.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace {

// Checks the choice on made-up names, so it needs neither a GPU nor a GL context. The result is an
// index into the device list: 0 when no rule matches and -1 for an empty list, so a caller must
// rule out the empty list before it indexes with the result.
TEST(OpenCLDeviceChoice, VendorRuleTable)
{
    struct Case {
        const char* glVendor;
        QStringList devices;
        int expected;
    };
    // In the first row the GL vendor says ATI and the matching device says AMD: Intel at index 0
    // is passed over and the result is 1. In the row with "AMD and Intel" both devices match, and
    // list order decides for index 0.
    const Case cases[] = {
        {"ATI Technologies Inc.", {"Intel Inc.", "AMD"}, 1},
        {"Intel Inc.", {"AMD"}, 0},
        {"Intel", {"AMD", "Intel(R) Corporation"}, 1},
        {"NVIDIA Corporation", {"Intel", "NVIDIA Corporation"}, 1},
        {"AMD Radeon", {"NVIDIA", "Advanced Micro Devices / ATI"}, 1},
        {"amd", {"NVIDIA", "AMD"}, 0}, // lower case only: no match, the first stays chosen
        {"nvidia", {"Intel", "NVIDIA"}, 0},
        {"Mesa/X.org", {"AuthenticAMD", "Intel"}, 0},
        {"AMD and Intel", {"Intel", "AMD"}, 0}, // the first device that matches any rule wins
        {"", {"Intel"}, 0},
        {"Intel", {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QCLContextGL::chooseDevice(QString::fromLatin1(c.glVendor), c.devices), c.expected)
            << c.glVendor << " / " << qPrintable(c.devices.join(", "));
}

TEST(OpenCLDeviceChoice, ErrorNamesTable)
{
    struct Case {
        int code;
        const char* name;
    };
    // A code without a name of its own keeps its number in the text, as -999 does, so a log line
    // still tells which error it was.
    const Case cases[] = {{0, "CL_SUCCESS"},
                          {-1, "CL_DEVICE_NOT_FOUND"},
                          {-34, "CL_INVALID_CONTEXT"},
                          {-30, "CL_INVALID_VALUE"},
                          {-1001, "CL_PLATFORM_NOT_FOUND_KHR"},
                          {-999, "CL_UNKNOWN_ERROR(-999)"}};
    for (const Case& c : cases)
        EXPECT_EQ(QCLContext::errorName(c.code), QString::fromLatin1(c.name));
}

TEST(OpenCLDevices, PlatformListsDevicesWithNames)
{
    CL_SKIP_WITHOUT_PLATFORM();
    const QList<QCLPlatform> platforms = QCLPlatform::platforms();
    ASSERT_FALSE(platforms.isEmpty());
    for (const QCLPlatform& p : platforms) {
        EXPECT_FALSE(p.name().isEmpty());
        // Asking for one platform must not return another platform's devices, which the comparison
        // of d.platform() with p checks for each device.
        for (const QCLDevice& d : QCLDevice::devices(CL_DEVICE_TYPE_ALL, p)) {
            EXPECT_FALSE(d.name().isEmpty());
            EXPECT_FALSE(d.vendor().isEmpty());
            EXPECT_EQ(d.platform(), p);
        }
    }
    // A null platform lists the devices of every platform.
    int total = 0;
    // With two platforms of 2 and 1 devices the sum is 3, and the call without a platform must
    // list 3 as well.
    for (const QCLPlatform& p : platforms)
        total += QCLDevice::devices(CL_DEVICE_TYPE_ALL, p).size();
    EXPECT_EQ(QCLDevice::devices(CL_DEVICE_TYPE_ALL).size(), total);
}

TEST(OpenCLContext, CreateRefusesWithoutCurrentGLContext)
{
    // A context may still be current on this thread, and create() would then not take the refusal
    // tested here. The context and its surface are kept so that both can be put back at the end.
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* surface = previous ? previous->surface() : nullptr;
    if (previous)
        previous->doneCurrent();
    tqtest::LogCapture log;
    QCLContextGL context;
    EXPECT_FALSE(context.create());
    EXPECT_EQ(context.lastError(), CL_INVALID_CONTEXT);
    EXPECT_FALSE(context.isCreated());
    EXPECT_TRUE(log.contains("QCLContextGL::create: needs a current GL context")) << qPrintable(log.all());
    // The checks above are EXPECTs, which do not leave the function, so the earlier context is
    // made current again even when one of them fails.
    if (previous)
        previous->makeCurrent(surface);
}

TEST(OpenCLContext, NoDeviceIsRefused)
{
    tqtest::LogCapture log;
    QCLContextGL context;
    // The empty device list is passed in directly, so this refusal can be tested on a machine that
    // does have devices.
    EXPECT_FALSE(context.createOn({}, QStringLiteral("Intel")));
    EXPECT_EQ(context.lastError(), CL_DEVICE_NOT_FOUND);
    EXPECT_FALSE(context.supportsObjectSharing());
    EXPECT_TRUE(log.contains("QCLContextGL::create: no gpu devices found"));
}

// Gives these tests the GL fixture that create() depends on. The suite name is also part of the
// filter string in NoPlatformInChildProcess, so renaming one means renaming the other.
class OpenCLGLContext : public tqtest::GLTest {};

TEST_F(OpenCLGLContext, CreatesWithoutSharingOnThisMachine)
{
    CL_SKIP_WITHOUT_PLATFORM();
    tqtest::LogCapture log;
    QCLContextGL context;
    ASSERT_TRUE(context.create()) << qPrintable(log.all());
    EXPECT_TRUE(context.isCreated());
    ASSERT_NE(context.commandQueue(), nullptr);
    EXPECT_EQ(context.lastError(), CL_SUCCESS);

    // The devices listed are the GPUs, or the default devices when there is no GPU.
    QList<QCLDevice> listed = QCLDevice::devices(CL_DEVICE_TYPE_GPU);
    if (listed.isEmpty())
        listed = QCLDevice::devices(CL_DEVICE_TYPE_DEFAULT);
    // Must stop the test here: for an empty list chooseDevice returns -1, which is no valid index
    // for listed.at() below.
    ASSERT_FALSE(listed.isEmpty());
    // Filled in the order of the device list, so that an index chosen among the vendors picks the
    // same device in the list.
    QStringList vendors;
    for (const QCLDevice& d : listed)
        vendors << d.vendor();
    const QString glVendor = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    const QCLDevice chosen = listed.at(QCLContextGL::chooseDevice(glVendor, vendors));
    EXPECT_EQ(context.defaultDevice(), chosen);

    EXPECT_TRUE(log.contains(QStringLiteral("Device Size : %1").arg(listed.size()))) << qPrintable(log.all());
    EXPECT_TRUE(log.contains(QStringLiteral("OpenCL Device : 0")));
    EXPECT_TRUE(log.contains(QStringLiteral("OpenGL Device :")));
    EXPECT_TRUE(log.contains(QStringLiteral("Using Device : %1 %2").arg(chosen.vendor(), chosen.name())))
        << qPrintable(log.all());
    // Names the first device listed, while the line before names the chosen one. The two differ as
    // soon as the vendor rule picks index 1 or higher.
    EXPECT_TRUE(log.contains(QStringLiteral("Connecting to %1 %2...").arg(listed.first().vendor(), listed.first().name())));

    // Sharing needs the device's GL sharing extension; this machine's devices lack it.
    if (!chosen.hasExtension("cl_khr_gl_sharing")) {
        EXPECT_FALSE(context.supportsObjectSharing());
    }

    // A second create changes nothing.
    const cl_context id = context.contextId();
    const cl_command_queue queue = context.commandQueue();
    EXPECT_TRUE(context.create());
    EXPECT_EQ(context.contextId(), id);
    EXPECT_EQ(context.commandQueue(), queue);

    context.release();
    EXPECT_FALSE(context.isCreated());
    EXPECT_FALSE(context.supportsObjectSharing());
}

TEST_F(OpenCLGLContext, GLObjectsAreRefusedWithoutSharing)
{
    CL_SKIP_WITHOUT_PLATFORM();
    QCLContextGL context;
    ASSERT_TRUE(context.create());
    if (context.supportsObjectSharing())
        GTEST_SKIP() << "this device shares objects with OpenGL";
    // A real texture, so that the refusal comes from the missing sharing and not from a bad
    // texture name.
    GLFramebufferObject fbo(16, 16);
    tqtest::LogCapture log;
    QCLImage2D image = context.createTexture2D(fbo.texture(), QCLMemoryObject::ReadOnly);
    EXPECT_TRUE(image.isNull());
    EXPECT_NE(context.lastError(), CL_SUCCESS);
    EXPECT_TRUE(log.contains("QCLContextGL::createGLTexture2D:")) << qPrintable(log.all());
    EXPECT_FALSE(context.isTexture2D(image));

    // The line count is taken after the texture refusal has been logged, so any increase could
    // only come from the null buffer call.
    const int before = log.lines().size();
    EXPECT_TRUE(context.createGLBuffer(static_cast<GLBuffer*>(nullptr), QCLMemoryObject::ReadOnly).isNull());
    EXPECT_EQ(log.lines().size(), before); // a null buffer is not reported

    EXPECT_TRUE(context.acquire(image).isNull());
    EXPECT_TRUE(log.contains("QCLContextGL::acquire:"));
    EXPECT_TRUE(context.release(image).isNull());
    EXPECT_TRUE(log.contains("QCLContextGL::release:"));
}

// Every owner of an OpenCL context gives OpenCL up when it cannot share objects with OpenGL.
TEST_F(OpenCLGLContext, OwnersRefuseWithoutSharing)
{
    CL_SKIP_WITHOUT_PLATFORM();
    {
        // The probe lives in a block of its own and is gone before the owners create their
        // contexts. A skip inside the block still ends the whole test.
        QCLContextGL probe;
        ASSERT_TRUE(probe.create());
        if (probe.supportsObjectSharing())
            GTEST_SKIP() << "this device shares objects with OpenGL";
    }
    struct Owner {
        const char* name;
        // Returns what the owner's initialize returned, after trying its conversions. The owner is
        // local to the call, so its destruction after a refused set-up is exercised too.
        std::function<bool()> initialize;
    };
    // After the refusal every conversion does nothing (and nothing crashes).
    GLFramebufferObject target(64, 32);
    // One buffer of 64 * 32 * 4 = 8192 bytes serves as every input below; the largest, the RGBA
    // picture, needs exactly that much.
    std::vector<unsigned char> bytes(64 * 32 * 4, 128);
    const Owner owners[] = {
        {"OpenCLFilter",
         [&] {
             OpenCL::OpenCLFilter f;
             const bool ok = f.initialize(64, 32);
             EXPECT_EQ(f.rgbaToYuv420(&target), nullptr);
             // The cast selects the overload for buffers; a bare nullptr would fit the framebuffer
             // overload as well.
             EXPECT_EQ(f.rgbaToYuv420(static_cast<GLBuffer*>(nullptr)), nullptr);
             f.yuv420pToRgba(&target, bytes.data(), bytes.data(), bytes.data(), 64, 64, 32);
             EXPECT_EQ(f.hostRgbaToYuv420(bytes.data()), nullptr);
             return ok;
         }},
        {"UploadCL",
         [&] {
             UploadCL u(64, 32);
             const bool ok = u.initialize(nullptr);
             EXPECT_FALSE(u.uyvy_to_rgba(&target, QRect(0, 0, 64, 32), bytes.data(), 128, 64, 32, 11, 1));
             return ok;
         }},
        {"DownloadCL",
         [&] {
             DownloadCL d;
             const bool ok = d.initialize(64, 32, 7);
             EXPECT_FALSE(d.enqueue(&target, QSize(64, 32), 7));
             EXPECT_EQ(d.data(), nullptr);
             return ok;
         }},
    };
    for (const Owner& o : owners) {
        // A new capture for each owner, so that the line logged by one cannot satisfy the check
        // for the next.
        tqtest::LogCapture log;
        EXPECT_FALSE(o.initialize()) << o.name;
        EXPECT_TRUE(log.contains("OpenCL::supportsObjectSharing : false")) << o.name << qPrintable(log.all());
    }
}

// Run in a child process whose ICD loader sees no platform (the parent test below sets it up).
TEST_F(OpenCLGLContext, ChildWithoutPlatforms)
{
    // An ordinary run of all tests reaches this one too, where the machine's platforms would make
    // the checks below fail.
    if (qgetenv("TQ_OPENCL_EMPTY_CHILD") != "1")
        GTEST_SKIP() << "runs only as the child of NoPlatformInChildProcess";
    EXPECT_TRUE(QCLPlatform::platforms().isEmpty());
    EXPECT_TRUE(QCLDevice::devices(CL_DEVICE_TYPE_ALL).isEmpty());
    tqtest::LogCapture log;
    QCLContextGL context;
    EXPECT_FALSE(context.create());
    EXPECT_EQ(context.lastError(), CL_DEVICE_NOT_FOUND);
    EXPECT_TRUE(log.contains("QCLContextGL::create: no gpu devices found"));

    OpenCL::OpenCLFilter filter;
    // The host path is refused here for want of a device, not of sharing. Its message has its own
    // prefix, so the refusal logged by the context above cannot stand in for it.
    EXPECT_FALSE(filter.initializeHost(64, 32));
    EXPECT_TRUE(log.contains("OpenCL::create : CL_DEVICE_NOT_FOUND")) << qPrintable(log.all());
}

// Needs a process of its own because the ICD loader looks for platforms once per process, and
// earlier tests may already have made it do so.
TEST(OpenCLContext, NoPlatformInChildProcess)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The loader searches this folder for drivers, and the new temporary folder holds none.
    env.insert("OCL_ICD_VENDORS", empty.path());
    env.insert("OCL_ICD_FILENAMES", "");
    env.insert("TQ_OPENCL_EMPTY_CHILD", "1");
    child.setProcessEnvironment(env);
    // readAll() reads standard output only, so error output is merged into it for the text
    // searches below.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=OpenCLGLContext.ChildWithoutPlatforms"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    // Looked for before the result checks: a child without a display passes no test and would fail
    // the last of them.
    if (out.contains("no OpenGL display"))
        TQ_SKIP_UNLESS_REQUIRED("no OpenGL display for the child");
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(out);
    // The exit code alone is not enough, since a child whose test was skipped, or whose filter
    // matched nothing, also ends with 0. Only this line shows that the test ran and passed.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << qPrintable(out);
}

} // namespace
