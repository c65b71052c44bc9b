// The test command's flag that turns a missing OpenGL or OpenCL into failures: this program is
// run again as a child on a machine state without them, once with the flag and once without.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ChildRun {
    int exitCode = -1;
    QString output;
};

ChildRun runChild(const QString& filter, const QProcessEnvironment& env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    ChildRun run;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        return run;
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

} // namespace

TEST(GpuRequirement, MissingGlOrOpenClFailsWithTheFlagAndSkipsWithout)
{
    QTemporaryDir noDrivers;
    ASSERT_TRUE(noDrivers.isValid());
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.remove("TQ_REQUIRE_GPU");
    QProcessEnvironment noGl = base;
    noGl.remove("DISPLAY"); // the offscreen platform has no OpenGL
    noGl.insert("QT_QPA_PLATFORM", "offscreen");
    QProcessEnvironment noCl = base;
    noCl.insert("OCL_ICD_VENDORS", noDrivers.path()); // the ICD loader finds no platform
    noCl.insert("OCL_ICD_FILENAMES", "");

    struct Case {
        const char* what;
        QString filter;
        QProcessEnvironment env;
    } cases[] = {
        {"no OpenGL", "GLTextureTest.CreatedTextureHasItsRectangleAndValidFlag", noGl},
        {"no OpenCL", "OpenCLDevices.PlatformListsDevicesWithNames", noCl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildRun skipped = runChild(c.filter, c.env);
        EXPECT_EQ(skipped.exitCode, 0) << qPrintable(skipped.output);
        EXPECT_TRUE(skipped.output.contains("[  SKIPPED ] 1 test")) << qPrintable(skipped.output);

        QProcessEnvironment required = c.env;
        required.insert("TQ_REQUIRE_GPU", "1");
        const ChildRun failed = runChild(c.filter, required);
        EXPECT_NE(failed.exitCode, 0) << qPrintable(failed.output);
        EXPECT_TRUE(failed.output.contains("[  FAILED  ] 1 test")) << qPrintable(failed.output);
        EXPECT_TRUE(failed.output.contains("TQ_REQUIRE_GPU is set")) << qPrintable(failed.output);
    }
}
