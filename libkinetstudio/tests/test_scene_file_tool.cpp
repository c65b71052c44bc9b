// Scene files through kstudio-tool as a process: load and save again give the same scene file
// byte for byte, undoing every edit gives back the file saved before them, two saves at once
// each keep their own document, and the tool says what it could not load or pack.
#include "SceneFileSupport.h"
#include "testsupport/StudioToolProcess.h"
#include "testsupport/MediaFixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <memory>

namespace {

using studiotool::finishTool;
using studiotool::ToolRun;

// Only launches the tool with its script; finishTool collects the result later. A test that wants
// two tools running together calls this one directly and keeps both QProcess objects alive until
// they have ended.
void start(QProcess& process, const QString& script, const QString& canvas = "1920x1080")
{
    studiotool::startTool(process, {"edit", "--canvas", canvas}, script);
}

// Runs one script to its end in a process of its own. Two calls share no document or undo history,
// so what the second run knows of the first comes from the files on disk.
ToolRun edit(const QString& script, const QString& canvas = "1920x1080")
{
    QProcess process;
    start(process, script, canvas);
    return finishTool(process);
}

ToolRun cat(const QString& package, const QString& entry)
{
    QProcess process;
    studiotool::startTool(process, {"cat", package, entry});
    return finishTool(process);
}

// A failed cat gives empty bytes, so two failures would compare equal. A test comparing two scenes
// therefore first asserts that the reference one is not empty.
QByteArray sceneOf(const QString& package)
{
    const ToolRun run = cat(package, "project.scene");
    return run.exitCode == 0 ? run.bytes : QByteArray();
}

class SceneFileTool : public ::testing::Test {
protected:
    void SetUp() override { dir = tqtest::scratchDir(); }
    QString path(const QString& name) const { return dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir;
};

// A document of groups, text and a picture with values of several kinds.
QString buildScript(const QString& picture)
{
    // Order matters: a parent written as @Logo is the object made earlier under that name, and -
    // stands where no parent is named. The ampersand and quotes of one group's name must come
    // through the file's escaping. The picture's path goes between quotes unescaped, so it must
    // hold none itself.
    return "new\n"
           "create Group - Logo\n"
           "create Text @Logo Title {\"feather\": 1.5, \"visible\": false}\n"
           "create Image @Logo Picture {\"startFrame\": 3, \"endFrame\": 90}\n"
           "create Group - Lower&\"third\"\n"
           "create Generator @Logo Black {\"size\": [0, 0, 160, 90], \"crop\": [16, 9, 0, 0]}\n"
           "set @Logo position [480, 270]\n"
           "set @Logo rotate [0, 0, 0.5]\n"
           "set @Logo anchor [40, 0]\n"
           "set @Scene cameraDuration 45\n"
           "set @Scene fill {\"type\":1,\"color\":\"#102030\"}\n"
           "set @Root mediapath [\"" + picture + "\"]\n";
}

} // namespace

TEST_F(SceneFileTool, LoadAndSaveAgainGiveTheSameSceneFile)
{
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=97x55", "-frames:v", "1", path("picture.png")}));
    for (const char* canvas : {"1920x1080", "1280x720"}) {
        SCOPED_TRACE(canvas);
        const ToolRun first = edit(buildScript(path("picture.png")) + "save " + path("1.ksprj") + "\n", canvas);
        ASSERT_EQ(first.exitCode, 0) << qPrintable(first.out);
        EXPECT_EQ(first.out, "save ok\n");
        const ToolRun second = edit("load " + path("1.ksprj") + "\nsave " + path("2.ksprj") + "\n", canvas);
        EXPECT_EQ(second.out, "load 1 Success\nsave ok\n");
        const ToolRun third = edit("load " + path("2.ksprj") + "\nsave " + path("3.ksprj") + "\n", canvas);
        EXPECT_EQ(third.exitCode, 0);
        const QByteArray one = sceneOf(path("1.ksprj"));
        ASSERT_FALSE(one.isEmpty());
        EXPECT_EQ(sceneOf(path("2.ksprj")), one);
        EXPECT_EQ(sceneOf(path("3.ksprj")), one);
        // The picture travels with the package, from the package once the original is gone.
        QFile picture(path("picture.png"));
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
        EXPECT_EQ(cat(path("3.ksprj"), "picture.png").bytes, picture.readAll());
    }
}

TEST_F(SceneFileTool, UndoingEveryEditGivesBackTheFileSavedBeforeThem)
{
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=31x17", "-frames:v", "1", path("picture.png")}));
    // Seven edits follow the first save: four sets, a create, a duplicate and a delete. Seven
    // undos take them back in reverse, so the counts must stay equal when an edit is added. The
    // single redo then puts the first edit back, feather 4 on Title.
    const ToolRun run = edit(buildScript(path("picture.png")) + "save " + path("before.ksprj") + "\n" +
                         "set @Title feather 4\n"
                         "set @Logo visible false\n"
                         "set @Logo position [960, 540]\n"
                         "set @Black crop [0, 0, 0, 0]\n"
                         "create Text @Logo Added\n"
                         "duplicate @Picture\n"
                         "delete @Title\n"
                         "undo\nundo\nundo\nundo\nundo\nundo\nundo\n"
                         "save " + path("after.ksprj") + "\n" +
                         "redo\nsave " + path("redone.ksprj") + "\n");
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out);
    const QByteArray before = sceneOf(path("before.ksprj"));
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(sceneOf(path("after.ksprj")), before);
    // Shows that an edit does change the saved scene; if edits had no effect, the comparison above
    // would pass as well.
    EXPECT_NE(sceneOf(path("redone.ksprj")), before);
    // A load of the saved file then undone edits give the same bytes as well.
    const ToolRun loaded = edit("load " + path("before.ksprj") + "\n" +
                            "create Group - Extra\nset @Extra feather 2\nundo\nundo\n" +
                            "save " + path("reloaded.ksprj") + "\n");
    ASSERT_EQ(loaded.exitCode, 0) << qPrintable(loaded.out);
    EXPECT_EQ(sceneOf(path("reloaded.ksprj")), before);
}

TEST_F(SceneFileTool, ResetPutsOneChannelBackInOneUndoStep)
{
    // Box starts with rotate [0,0,1], scale [2,2] and opacity 40. The first reset brings rotate to
    // zero and leaves scale alone, the second brings opacity to 100, and a single undo returns it
    // to 40.
    const ToolRun run = edit("new\ncreate Group - Box {\"rotate\": [0, 0, 1], \"scale\": [2, 2], \"opacity\": 40}\n"
                             "reset @Box 0x30\nget @Box rotate\nget @Box scale\n"
                             "reset @Box 0x800\nget @Box opacity\n"
                             "undo\nget @Box opacity\n");
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out);
    // The create, reset and undo commands print nothing when they succeed, so the output holds
    // just the four get lines.
    EXPECT_EQ(run.out, "[0,0,0]\n[2,2]\n100\n40\n");
}

TEST_F(SceneFileTool, TwoSavesAtOnceEachKeepTheirOwnDocument)
{
    // The marker and its dash appear once per group in the saved scene, which is what the later
    // counts of 300 rely on.
    auto script = [&](const QString& marker, const QString& target) {
        QString text = "new\n";
        for (int i = 0; i < 300; ++i)
            text += QString("create Group - %1-%2\n").arg(marker).arg(i);
        return text + "save " + target + "\n";
    };
    QProcess a, b;
    // Both tools are started before either is waited for. Calling edit twice would let the first
    // end before the second began.
    start(a, script("Alpha", path("a.ksprj")));
    start(b, script("Beta", path("b.ksprj")));
    const ToolRun ra = finishTool(a), rb = finishTool(b);
    ASSERT_EQ(ra.exitCode, 0);
    ASSERT_EQ(rb.exitCode, 0);
    const QByteArray sa = sceneOf(path("a.ksprj")), sb = sceneOf(path("b.ksprj"));
    EXPECT_EQ(sa.count("Alpha-"), 300);
    EXPECT_EQ(sa.count("Beta-"), 0);
    EXPECT_EQ(sb.count("Beta-"), 300);
    EXPECT_EQ(sb.count("Alpha-"), 0);
}

TEST_F(SceneFileTool, TheToolSaysWhatItCouldNotLoadOrPack)
{
    // The file exists and can be read, so it stays out of the package because only the received
    // scene names it, not because it could not be found.
    QFile outside(path("outside.txt"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly) && outside.write("not for the package") > 0);
    // Closing writes out what QFile still buffers, before another process opens the file.
    outside.close();
    QFile scene(path("received.scene"));
    ASSERT_TRUE(scene.open(QIODevice::WriteOnly));
    // Zeta stands before Alpha in the file, while the tool reports the failed types sorted. Both
    // hang under S beside a usable group G, so the load succeeds in part.
    scene.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene version=\"KinetStudio 1.0\">\n"
                "  <Object name=\"R\" typename=\"Root\">\n"
                "    <Property id=\"mediapath\" type=\"29\" value=\"" + path("outside.txt").toUtf8() + "\"></Property>\n"
                "  </Object>\n"
                "  <Object name=\"S\" typename=\"Scene\" parentnode=\"R\"></Object>\n"
                "  <Object name=\"X\" typename=\"Zeta\" parentnode=\"S\"></Object>\n"
                "  <Object name=\"Y\" typename=\"Alpha\" parentnode=\"S\"></Object>\n"
                "  <Object name=\"G\" typename=\"Group\" parentnode=\"S\"></Object>\n"
                "</Scene>\n");
    scene.close();
    // The parent G is given by its object name, without the @ used for aliases. The bare save is
    // aimed at the loaded file and refused, since objects were left out of it; the save under a
    // new name goes through.
    const ToolRun run = edit("load " + path("received.scene") + "\ncreate Text G Made\nsave\nsave " +
                         path("mine.ksprj") + "\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "load 1 Success\nfailed: Alpha\nfailed: Zeta\nsave failed\nsave ok\nnot packed: " +
                           path("outside.txt") + "\n");
    EXPECT_EQ(cat(path("mine.ksprj"), "outside.txt").exitCode, 1);
    EXPECT_TRUE(sceneOf(path("mine.ksprj")).contains("value=\"Made\""));

    const ToolRun broken = edit("load " + path("outside.txt") + "\n");
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.out, "load -2 File I/O Error\n");
    EXPECT_EQ(cat(path("outside.txt"), "project.scene").exitCode, 1);
    EXPECT_EQ(cat(path("mine.ksprj"), "../outside.txt").exitCode, 1);
}

// A scene of groups nested 3,000 deep loads and saves well within the run's time, and one
// nested past the limit is refused with its reason.
TEST_F(SceneFileTool, DeeplyNestedGroupsLoadAndADeeperFileIsRefusedWithItsReason)
{
    QFile nested(path("nested.scene"));
    ASSERT_TRUE(nested.open(QIODevice::WriteOnly));
    nested.write(StudioTest::groupsFile(3000, true));
    nested.close();
    QFile deeper(path("deeper.scene"));
    ASSERT_TRUE(deeper.open(QIODevice::WriteOnly));
    deeper.write(StudioTest::groupsFile(KStudio::SceneSerializer::MaxNestingDepth + 1, true));
    deeper.close();

    // The new group goes inside the innermost one, so the saved chain is 3,001 groups deep and
    // saving has to cope with that depth too.
    const ToolRun run =
        edit("load " + path("nested.scene") + "\ncreate Group G2999 Bottom\nsave " + path("deep.ksprj") + "\n");
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, "load 1 Success\nsave ok\n");
    const QByteArray saved = sceneOf(path("deep.ksprj"));
    // G2999 is the group that names G2998 as its parent, so finding it shows that the chain was
    // written down to that group.
    EXPECT_TRUE(saved.contains("parentnode=\"G2998\"")) << "saved whole";

    const ToolRun refused = edit("load " + path("deeper.scene") + "\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "load -3 Error Parsing File\n");
    EXPECT_TRUE(refused.err.contains(QString("objects nest deeper than %1 levels below their scene")
                                         .arg(KStudio::SceneSerializer::MaxNestingDepth)))
        << qPrintable(refused.err);
}
