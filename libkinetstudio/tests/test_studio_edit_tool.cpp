// kstudio-tool's edit scripts run as a process: undoing every edit gives back each earlier dump
// in turn, redoing gives the edited one, and a failing command fails the run.
#include "testsupport/StudioToolProcess.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks undo, keyframes and rendering from printed text alone. Each test builds a script, runs it
// in a fresh process on a 1920 x 1080 canvas, and compares the pieces of output between its "echo
// ---" markers. Pieces are counted from zero, and a script that ends with a marker leaves an empty
// last piece. An exit code of -1 comes with no pieces at all, so the tests check the code and the
// number of pieces before they index any.
struct EditRun {
    int exitCode = -1;
    QStringList sections; // the output between "echo ---" lines
};

EditRun runScript(const QString& script)
{
    const studiotool::ToolRun tool = studiotool::runTool({"edit", "--canvas", "1920x1080"}, script);
    EditRun run;
    run.exitCode = tool.exitCode;
    // Splitting empty output would still give one empty section. Leaving the list empty keeps a
    // run without a result apart from one that printed nothing.
    if (tool.exitCode != -1)
        run.sections = tool.out.split("---\n");
    return run;
}

} // namespace

TEST(StudioEditTool, UndoGivesBackEveryEarlierDumpAndRedoTheEditedOne)
{
    // The script makes two edits after the first dump: hiding the title and deleting the group.
    // The first undo takes back the delete, the second the hiding, and two redos bring both back.
    // Six markers give seven sections, the last one empty.
    const EditRun run = runScript("new\n"
                                  "create Group - Logo\n"
                                  "create Text @Logo Title {\"feather\": 1.5}\n"
                                  "create Image @Logo Picture\n"
                                  "dump\necho ---\n"
                                  "set @Title visible false\n"
                                  "dump\necho ---\n"
                                  "delete @Logo\n"
                                  "dump\necho ---\n"
                                  "undo\ndump\necho ---\n"
                                  "undo\ndump\necho ---\n"
                                  "redo\nredo\ndump\necho ---\n");
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.sections.size(), 7);
    const QString created = run.sections[0], edited = run.sections[1], deleted = run.sections[2];
    EXPECT_TRUE(created.contains("Group ") && created.contains(" feather 6 1.5"));
    // The group's children in z order: the later one on top.
    EXPECT_LT(created.indexOf("Image "), created.indexOf("Text "));
    EXPECT_FALSE(deleted.contains("Group "));
    // Whole dumps are compared, so undoing the delete must restore the group with both children,
    // their order and their properties, including the title's hidden state.
    EXPECT_EQ(run.sections[3], edited);
    EXPECT_EQ(run.sections[4], created);
    EXPECT_EQ(run.sections[5], deleted);
    EXPECT_EQ(run.sections[6], "");
}

TEST(StudioEditTool, AFailedCommandFailsTheRun)
{
    // Each script fails at its last command, and the ones that begin with "new" get past that line
    // first. The undo case also shows that making a new document isn't itself a step that can be
    // undone.
    const char* scripts[] = {
        "create Text - T\n", // no document yet
        "new\ncreate NoKind - X\n",
        "new\nset @Missing visible true\n",
        "new\nundo\n",
        "new\ncreate Text - T {\"noSuchProperty\": 1}\n",
    };
    for (const char* script : scripts)
        EXPECT_EQ(runScript(script).exitCode, 1) << script;
    // The counterpart to the failures above: a script whose commands all succeed ends with 0, so
    // the 1 does come from the failing command.
    EXPECT_EQ(runScript("new\necho fine\n").exitCode, 0);
}

TEST(StudioEditTool, KeyframesKeepFramesEasingAndValuesThroughSaveAndLoad)
{
    // The process id in the name keeps test processes running at the same time from sharing a
    // file.
    const QString file = QDir::temp().filePath(QStringLiteral("kstudio-keys-%1.scene").arg(QCoreApplication::applicationPid()));
    // Position gets keys at 5 and 40, opacity one at 40. Only the position key at 40 is selected,
    // so moving by 10 takes it to 50 and leaves the opacity key where it is, which gives 5 40 50
    // over all channels. Everything after the load reads keys that came back from the file.
    const EditRun run = runScript("new\n"
                                  "create Group - Logo {\"position\": [10, 20]}\n"
                                  "frame 5\nkey @Logo Position\n"
                                  "frame 40\nset @Logo position [300, 40]\nkey @Logo Position\n"
                                  "set @Logo opacity 25\nkey @Logo Opacity\n"
                                  "select-key @Logo Position 40\nmove-keys @Logo 10\n"
                                  "keys @Logo all\necho ---\n"
                                  "save " + file + "\n"
                                  "load " + file + "\n"
                                  "keys @Logo Position\n"
                                  "key-get @Logo Position 50 position\n"
                                  "key-get @Logo Opacity 40 opacity\n"
                                  "key-get @Logo 305 5 easing\necho ---\n"
                                  "frame 60\nkey @Logo Rotate\nkeys @Logo Rotate\nundo\nkeys @Logo Rotate\necho ---\n"
                                  "track @Logo stretch 2\nkeys @Logo all\ntrack @Logo reverse\nkeys @Logo Opacity\n");
    // Removed before the first assertion, because a failing ASSERT returns at once and would leave
    // the file behind.
    QFile::remove(file);
    ASSERT_EQ(run.exitCode, 0);
    // For the values read back below: 40 / 1080 is kept as 0.037037, and times 1080 that gives
    // 39.99996, while 300 / 1920 is exactly 0.15625 and comes back whole.
    ASSERT_EQ(run.sections.size(), 4);
    EXPECT_EQ(run.sections[0], "5 40 50\n");
    // Positions are stored relative to the canvas, to six digits.
    EXPECT_TRUE(run.sections[1].endsWith("5 50\n[300,39.99996]\n25\n0\n")) << qPrintable(run.sections[1]);
    // The new key lists as 60. After the undo the channel has no keys and its listing is an empty
    // line.
    EXPECT_EQ(run.sections[2], "60\n\n");
    // Stretching by 2 doubles every frame on the track, so 5, 40 and 50 become 10, 80 and 100.
    // Reversing then takes the opacity key from 80 to 70.
    EXPECT_EQ(run.sections[3], "10 80 100\n70\n");
    EXPECT_EQ(runScript("new\ncreate Group - G\nkey @G NoChannel\n").exitCode, 1);
}

// A saved scene with keyed opacity, fill and effect parameters shows the blended values at a
// frame between its keyframes after "render", as the scene player shows the frame.
TEST(StudioEditTool, RenderShowsTheKeyedValuesOfASavedSceneAtAFrame)
{
    const QString file =
        QDir::temp().filePath(QStringLiteral("kstudio-render-%1.scene").arg(QCoreApplication::applicationPid()));
    // Builds the effect's JSON with the radius as its only variable part. The flag is true at both
    // keyframes, so it must still be true at a frame between them.
    auto effect = [](int value) {
        return QStringLiteral("{\"categoryName\": \"Blur\", \"effectName\": \"Gaussian\", \"values\": "
                              "[{\"kind\": 1, \"name\": \"radius\", \"minimum\": 0, \"maximum\": 100, \"value\": %1},"
                              " {\"kind\": 2, \"name\": \"on\", \"flag\": true}]}")
            .arg(value);
    };
    // Each value is set before its key command, since the key records the value the object has at
    // that frame. Loading the saved file before rendering means the blend works on keys read back
    // from disk.
    const EditRun run = runScript("new\n"
                                  "create Shape - Box\n"
                                  "create Effect @Box Blur {\"effect\": " + effect(0) + "}\n"
                                  "create KeyframeManager @Blur Keys\n"
                                  "frame 0\nset @Box opacity 0\nset @Box fill {\"type\": 1, \"color\": \"#ffff0000\"}\n"
                                  "key @Box Opacity\nkey @Box Fill\nkey @Blur EffectKeyframe\n"
                                  "frame 10\nset @Box opacity 100\nset @Box fill {\"type\": 1, \"color\": \"#ff0000ff\"}\n"
                                  "set @Blur effect " + effect(100) + "\n"
                                  "key @Box Opacity\nkey @Box Fill\nkey @Blur EffectKeyframe\n"
                                  "save " + file + "\n"
                                  "load " + file + "\necho ---\n"
                                  "render 5\nget @Box opacity\nget @Box fill\nget @Blur effect\necho ---\n"
                                  "render 30\nget @Box opacity\n");
    QFile::remove(file);
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.sections.join("|"));
    ASSERT_EQ(run.sections.size(), 3);
    const QStringList at5 = run.sections[1].split('\n');
    ASSERT_GE(at5.size(), 3);
    EXPECT_EQ(at5[0], "50");
    // Halfway from red to blue, both channels are 127.5 and come out as 7f. Alpha is ff at both
    // ends and stays there.
    EXPECT_TRUE(at5[1].contains("\"color\":\"#ff7f007f\"")) << qPrintable(at5[1]);
    EXPECT_TRUE(at5[2].contains("\"value\":50")) << qPrintable(at5[2]);
    EXPECT_TRUE(at5[2].contains("\"flag\":true")) << qPrintable(at5[2]);
    // Frame 30 lies past the last key at 10, so the value of that key holds.
    EXPECT_EQ(run.sections[2], "100\n");
}

// "render" shows each display object once: a chain of 200 groups, one inside the next, with a
// keyed shape at its bottom renders at once (walking each object again under every group above
// it would never end) and the shape shows its blended value.
TEST(StudioEditTool, RenderVisitsEachObjectOfADeepChainOnce)
{
    const int depth = 200;
    QString script = "new\ncreate Group - G0\n";
    // Starts at 1 because G0 already stands at the top. Each group goes inside the one made just
    // before it, so G199 is the innermost and takes the shape.
    for (int i = 1; i < depth; ++i)
        script += QStringLiteral("create Group @G%1 G%2\n").arg(i - 1).arg(i);
    script += QStringLiteral("create Shape @G%1 Box\n").arg(depth - 1);
    script += "frame 0\nset @Box opacity 0\nkey @Box Opacity\n"
              "frame 10\nset @Box opacity 100\nkey @Box Opacity\necho ---\n"
              "render 5\nget @Box opacity\nget @G0 opacity\n";
    const EditRun run = runScript(script);
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.sections.join("|"));
    ASSERT_EQ(run.sections.size(), 2);
    // The shape's opacity is halfway between 0 and 100, while the outermost group has no keys and
    // keeps its 100.
    EXPECT_EQ(run.sections[1], "50\n100\n");
}
