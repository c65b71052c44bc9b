// kstudio-tool run as a process gives the committed golden texts: values written at 1920 x 1080
// and read back at 1280 x 720.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

QString toolPath()
{
    // Programs and tools are built side by side.
    return QCoreApplication::applicationDirPath() + "/kstudio-tool";
}

struct ToolRun {
    int exitCode = -1;
    QString out;
};

ToolRun runTool(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(toolPath(), args);
    ToolRun run;
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    if (run.out.endsWith('\n'))
        run.out.chop(1);
    return run;
}

} // namespace

TEST(StudioTool, GivesTheGoldenTexts)
{
    QFile golden(QStringLiteral(TQ_STUDIO_TEST_DATA "/value_texts.tsv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    while (!golden.atEnd()) {
        QString line = QString::fromUtf8(golden.readLine());
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList f = line.split('\t');
        ASSERT_EQ(f.size(), 5) << qPrintable(line);
        const ToolRun run = runTool({"value", f[0], "--canvas", f[1], f[2], f[3]});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(line);
        EXPECT_EQ(run.out, f[4]) << f[0].toStdString() << " code " << f[2].toStdString() << " "
                                 << f[3].toStdString();
        ++rows;
    }
    EXPECT_GT(rows, 20);
}

TEST(StudioTool, RefusesBadArguments)
{
    EXPECT_EQ(runTool({"value", "read", "--canvas", "0x720", "27", "0.5 0.5"}).exitCode, 2);
    EXPECT_EQ(runTool({"value", "write", "--canvas", "1920x1080", "27", "[1,"}).exitCode, 1);
    EXPECT_EQ(runTool({"value", "read", "--canvas", "1920x1080", "27"}).exitCode, 2);
}
