// Scene files holding every kind with a live or generated source, through kstudio-tool as a
// process: saved at 1920 x 1080, read and saved at 1280 x 720, and read and saved again give
// the same scene file; new objects carry their kinds' defaults.
#include "testsupport/MediaFixtures.h"
#include "testsupport/StudioToolProcess.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using studiotool::ToolRun;

// Drives the tool through edit scripts and its cat command, so every check rests on what a
// separate process printed or saved. A script goes in together with the canvas size it runs on,
// and the scene text is then pulled out of the saved package for byte comparison. The round trip
// is a chain: each run loads a package that an earlier run saved, so its runs can't be reordered.
ToolRun tool(const QStringList& args, const QString& script = QString())
{
    return studiotool::runTool(args, script);
}

ToolRun edit(const QString& script, const QString& canvas)
{
    return tool({"edit", "--canvas", canvas}, script);
}

// A failed cat gives an empty array. Two failed reads would therefore compare equal, so a caller
// must check for content before it compares scenes.
QByteArray sceneOf(const QString& package)
{
    const ToolRun run = tool({"cat", package, "project.scene"});
    return run.exitCode == 0 ? run.bytes : QByteArray();
}

const char* const kKinds[] = {"Media", "VideoCapture", "AudioCapture", "ScreenCapture", "Image", "Clip", "Ndi",
                              "NetStream", "HlsStream", "WebBrowser", "Chat", "Clock", "ScrollText"};

} // namespace

TEST(SourceSceneFiles, EveryKindSurvivesASaveAtAnotherCanvasSize)
{
    std::unique_ptr<QTemporaryDir> dir = tqtest::scratchDir();
    QString script = "new\n";
    // The alias is the kind plus "One", so Clock becomes ClockOne. The set lines below and the
    // search through the saved scene both rely on that form.
    for (const char* kind : kKinds)
        script += QString("create %1 - %1One\n").arg(kind);
    script += "set @ClockOne clockType 1\n"
              "set @ClockOne formatType \"mm:ss.zzz\"\n"
              "set @ClockOne position [480, 270]\n"
              "set @NetStreamOne position [960, 540]\n"
              "set @ScrollTextOne finishAction 1\n";
    script += "save " + dir->filePath("1.ksprj") + "\n";
    const ToolRun first = edit(script, "1920x1080");
    ASSERT_EQ(first.exitCode, 0) << qPrintable(first.out);
    EXPECT_TRUE(first.out.endsWith("save ok\n")) << qPrintable(first.out);

    const ToolRun second =
        edit("load " + dir->filePath("1.ksprj") + "\nget @ClockOne position\nsave " + dir->filePath("2.ksprj") + "\n",
             "1280x720");
    ASSERT_EQ(second.exitCode, 0) << qPrintable(second.out);
    // 480 x 1280 / 1920 is 320 and 270 x 720 / 1080 is 180.
    EXPECT_TRUE(second.out.contains("[320,180]")) << "positions scale by 2/3: " << qPrintable(second.out);
    const ToolRun third = edit("load " + dir->filePath("2.ksprj") + "\nsave " + dir->filePath("3.ksprj") + "\n", "1280x720");
    ASSERT_EQ(third.exitCode, 0) << qPrintable(third.out);

    // The second and third files are compared because both were saved on the 1280 x 720 canvas.
    // The first was saved at another size and isn't part of the byte comparison.
    const QByteArray two = sceneOf(dir->filePath("2.ksprj"));
    ASSERT_FALSE(two.isEmpty());
    EXPECT_EQ(sceneOf(dir->filePath("3.ksprj")), two);
    for (const char* kind : kKinds)
        EXPECT_TRUE(two.contains(QString("%1One").arg(kind).toUtf8())) << kind;

    const ToolRun values = edit("load " + dir->filePath("3.ksprj") +
                                    "\nget @ClockOne formatType\nget @ClockOne clockType\nget @ScrollTextOne finishAction\n",
                                "1280x720");
    // The three answers must follow each other directly and in the order asked, the string in its
    // JSON quotes.
    EXPECT_TRUE(values.out.contains("\"mm:ss.zzz\"\n1\n1\n")) << qPrintable(values.out);
}

TEST(SourceSceneFiles, NewObjectsCarryTheirKindsDefaults)
{
    const ToolRun run = edit("new\ncreate Clock - C\ncreate Chat - Ch\ncreate ScrollText - S\n"
                             "get @C formatType\nget @C fontSize\nget @C duration\nget @C stop\n"
                             "get @Ch chatPreset\nget @S rollTextPreset\n",
                             "1920x1080");
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out);
    const QStringList lines = run.out.split('\n');
    // Stops here on short output, since the checks below index up to the sixth line, one line for
    // each get.
    ASSERT_GE(lines.size(), 6) << qPrintable(run.out);
    EXPECT_EQ(lines[0], "\"h:mm AP\"");
    EXPECT_EQ(lines[1], "100");
    EXPECT_EQ(lines[2], "300000");
    EXPECT_EQ(lines[3], "true");
    EXPECT_TRUE(lines[4].contains("540") && lines[4].contains("960")) << qPrintable(lines[4]);
    EXPECT_TRUE(lines[5].contains("8000") && lines[5].contains("/text")) << qPrintable(lines[5]);
}
