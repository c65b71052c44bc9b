// kstudio-tool run as a process gives the committed golden texts: values written at 1920 x 1080
// and read back at 1280 x 720.
#include "testsupport/StudioToolProcess.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Converts single values through the tool, one process for each row of a tab-separated table, and
// compares the printed text exactly. A row holds the direction, the canvas, a code, the input and
// the expected output; the local run type carries output without its final line end so that it can
// match a table field.
struct ToolRun {
    int exitCode = -1;
    QString out;
};

// The tool's run, its output without the last line's end.
ToolRun runTool(const QStringList& args)
{
    const studiotool::ToolRun run = studiotool::runTool(args);
    ToolRun result{run.exitCode, run.out};
    if (result.out.endsWith('\n'))
        result.out.chop(1);
    return result;
}

} // namespace

TEST(StudioTool, GivesTheGoldenTexts)
{
    QFile golden(QStringLiteral(TQ_STUDIO_TEST_DATA "/value_texts.tsv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    while (!golden.atEnd()) {
        QString line = QString::fromUtf8(golden.readLine());
        // readLine keeps the line end, which would otherwise become part of the expected text. The
        // last line may have none.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList f = line.split('\t');
        // Fatal, because the lines below index all five fields.
        ASSERT_EQ(f.size(), 5) << qPrintable(line);
        const ToolRun run = runTool({"value", f[0], "--canvas", f[1], f[2], f[3]});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(line);
        EXPECT_EQ(run.out, f[4]) << f[0].toStdString() << " code " << f[2].toStdString() << " "
                                 << f[3].toStdString();
        ++rows;
    }
    // Guards against a table that is empty or all comments, which would pass without checking
    // anything.
    EXPECT_GT(rows, 20);
}

TEST(StudioTool, RefusesBadArguments)
{
    // Exit code 2 stands for arguments that don't fit, here a canvas of zero width and, in the
    // last case, a missing value. Exit code 1 stands for a value that can't be parsed, here the
    // unfinished list.
    EXPECT_EQ(runTool({"value", "read", "--canvas", "0x720", "27", "0.5 0.5"}).exitCode, 2);
    EXPECT_EQ(runTool({"value", "write", "--canvas", "1920x1080", "27", "[1,"}).exitCode, 1);
    EXPECT_EQ(runTool({"value", "read", "--canvas", "1920x1080", "27"}).exitCode, 2);
}
