// Scene files and project packages: documents saved with media users have (odd sizes, a picture
// and a clip made by ffmpeg) and loaded back identical; packages of the resource compiler;
// hand-written, broken, cut and crafted files refused with a clear result; nothing written
// outside the target's folder; the package never left registered; a clock's font size loaded at
// another canvas than it was saved at, and effects marked as such whatever the file says.
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/io/RccManager.h"
#include "libkinetstudio/media/ClockEditor.h"
#include "libkinetstudio/xml/XmlLoad.h"
#include "SceneFileSupport.h"
#include "StudioTestCanvas.h"

#include "app/tests/FileSizeLimit.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QResource>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace KStudio;
using StudioTest::Doc;
using StudioTest::PackageBytes;
using StudioTest::readBytes;
using StudioTest::writeBytes;

namespace {

const QString PackagedScene = QStringLiteral(":/project/project.scene");

// Qt's resource registrations hold for the whole process, so a package that stays registered would
// show through in later loads and tests. The tests call this after saving and loading to see that
// nothing is left behind.
bool projectResourceVisible()
{
    return QFileInfo(PackagedScene).isFile();
}

// A scene file around object lines, as a user or another program may write one.
QByteArray sceneFile(const QByteArray& objects)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene version=\"KinetStudio 1.0\">\n" + objects +
           "</Scene>\n";
}

// A null parent writes no parentnode, as for a Root. Names and properties go in as they stand, so
// the caller escapes markup characters. For example object("S", "Scene", "R") writes the name S,
// the typename Scene and the parentnode R, with no properties between the opening and closing
// lines.
QByteArray object(const char* name, const char* type, const char* parent, const QByteArray& properties = {})
{
    QByteArray line = QByteArray("  <Object name=\"") + name + "\" typename=\"" + type + "\"";
    if (parent)
        line += QByteArray(" parentnode=\"") + parent + "\"";
    return line + ">\n" + properties + "  </Object>\n";
}

const QByteArray RootAndScene = object("R", "Root", nullptr) + object("S", "Scene", "R");

// Each test gets the library, a canvas of 1920 x 1080 and a scratch folder. A test wanting another
// canvas makes a StudioTest::Canvas of its own for as long as it needs it. C++ destroys members in
// reverse order, so the library outlives the canvas and the folder.
class SceneFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = tqtest::scratchDir();
        // A fatal failure in SetUp keeps gtest from running the test body, so path is not called
        // there with a null dir.
        ASSERT_TRUE(dir && dir->isValid());
    }
    QString path(const QString& name) const { return dir->filePath(name); }

    LibKinetStudio library;
    StudioTest::Canvas canvas{1920, 1080};
    std::unique_ptr<QTemporaryDir> dir;
};

} // namespace

TEST_F(SceneFiles, DocumentWithMediaSavesAndLoadsBackIdentical)
{
    // Media users have: a picture and a clip with B-frames at odd sizes, an empty file, one byte,
    // and a file that is not a multiple of anything.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=33x17", "-frames:v", "1", path("still.png")}));
    // Both sides are odd, which libx264 refuses with 4:2:0 chroma; yuv444p keeps chroma at full
    // size so that the encoder takes them.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=321x241:rate=25", "-t", "1", "-c:v", "libx264",
                                "-bf", "2", "-pix_fmt", "yuv444p", path("clip.mp4")}));
    ASSERT_TRUE(writeBytes(path("empty.bin"), QByteArray()));
    ASSERT_TRUE(writeBytes(path("one.bin"), QByteArray(1, '\x7f')));
    QByteArray odd;
    // 65,537 bytes is one more than 64 KiB. Since 7 and 256 share no factor, i * 7 cut to a byte
    // passes through every byte value before it repeats, zero included.
    for (int i = 0; i < 65537; ++i)
        odd.append(char(i * 7));
    ASSERT_TRUE(writeBytes(path("odd.bin"), odd));
    const QStringList media{path("still.png"), path("clip.mp4"), path("empty.bin"), path("one.bin"), path("odd.bin")};

    QByteArray saved;
    {
        // The document lives only in this block, so the later load starts from files and not from
        // objects still in memory.
        Doc d(library);
        d.newScene();
        BaseEditor* group = d.create("Group", d.scene, "Logo & \"Co\" <1>");
        d.create("Text", group, "Title\twith tab");
        d.create("Image", group, "Picture");
        d.create("Group", d.scene, "Second");
        for (const QString& file : media)
            ASSERT_TRUE(d.doc->addMediaPath(file));
        ASSERT_TRUE(d.doc->saveScene(path("show.ksprj"))) << qPrintable(d.doc->lastError());
        EXPECT_FALSE(projectResourceVisible());
        EXPECT_FALSE(d.doc->isSceneModified());
        EXPECT_TRUE(d.doc->unpackedMedia().isEmpty());
        saved = d.text();
    }

    // The package read without the library: format 1, the scene file and each medium's bytes.
    const QByteArray package = readBytes(path("show.ksprj"));
    PackageBytes bytes(package);
    ASSERT_TRUE(bytes.ok);
    EXPECT_EQ(bytes.version, 1u);
    EXPECT_EQ(bytes.files.value("project.scene"), saved);
    for (const QString& file : media)
        EXPECT_EQ(bytes.files.value(QFileInfo(file).fileName()), readBytes(file)) << qPrintable(file);
    EXPECT_EQ(bytes.files.size(), media.size() + 1);

    // The same bytes through Qt's resource system.
    ASSERT_TRUE(QResource::registerResource(path("show.ksprj")));
    for (const QString& file : media)
        EXPECT_EQ(readBytes(":/project/" + QFileInfo(file).fileName()), readBytes(file)) << qPrintable(file);
    // Must come before the load below: a registration left over from the test itself would make
    // the check after loading fail.
    ASSERT_TRUE(QResource::unregisterResource(path("show.ksprj")));

    Doc back(library);
    EXPECT_EQ(back.doc->loadScene(path("show.ksprj")), SFR_SUCCESS);
    EXPECT_FALSE(projectResourceVisible());
    EXPECT_EQ(back.doc->getLoadState(), LoadStateLoaded);
    EXPECT_FALSE(back.doc->isSceneModified());
    EXPECT_FALSE(back.doc->isPartialLoad());
    EXPECT_EQ(back.doc->projectPath, path("show.ksprj"));
    EXPECT_EQ(back.text(), saved);
}

TEST_F(SceneFiles, PackagesOfTheResourceCompilerLoadAndOursGiveTheSameBytes)
{
    // A folder name with markup characters: the resource list must escape it for rcc to read it.
    ASSERT_TRUE(QDir(dir->path()).mkpath("a&b <c> \"d\""));
    const QString folder = path("a&b <c> \"d\"");
    QByteArray scene;
    {
        Doc d(library);
        d.newScene();
        d.create("Group", d.scene, "From rcc");
        scene = d.text();
    }
    ASSERT_TRUE(writeBytes(folder + "/project.scene", scene));
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=65x37", "-frames:v", "1", folder + "/logo.png"}));
    const QStringList files{folder + "/project.scene", folder + "/logo.png"};
    ASSERT_TRUE(writeBytes(path("list.qrc"), RccManager::resourceList(files)));
    // The options match what the reader takes: entries without compression, format 1 and
    // everything under /project. Left to itself rcc may compress entries, and the reader refuses a
    // compressed one.
    ASSERT_TRUE(tqtest::runTool("/usr/lib/qt5/bin/rcc", {"--binary", "--no-compress", "--root", "/project",
                                                          "--format-version", "1", path("list.qrc"), "-o",
                                                          path("rcc.ksprj")}));
    // Built from the same two files. The two packages are compared entry by entry rather than as
    // whole files, so their inner layouts may differ.
    ASSERT_TRUE(RccManager::createProject(path("ours.ksprj"), files));

    for (const char* package : {"rcc.ksprj", "ours.ksprj"}) {
        SCOPED_TRACE(package);
        QList<RccManager::Item> items;
        QString error;
        ASSERT_TRUE(RccManager::readIndex(path(package), items, &error)) << qPrintable(error);
        ASSERT_TRUE(RccManager::registerResource(path(package)));
        for (const QString& file : files)
            EXPECT_EQ(readBytes(":/project/" + QFileInfo(file).fileName()), readBytes(file));
        // Both packages carry the same entry names, so the first has to be gone before the second
        // is registered; otherwise its entries could answer for the second.
        ASSERT_TRUE(RccManager::unregisterResource(path(package)));
        EXPECT_FALSE(projectResourceVisible());

        Doc back(library);
        EXPECT_EQ(back.doc->loadScene(path(package)), SFR_SUCCESS);
        EXPECT_EQ(back.text(), scene);
        EXPECT_FALSE(projectResourceVisible());
    }
    EXPECT_TRUE(PackageBytes(readBytes(path("ours.ksprj"))).ok);
}

TEST_F(SceneFiles, HandWrittenFilesReadAsTheirTextSays)
{
    // Line ends of other systems, entities and a value spread over lines: every CR LF and lone
    // CR reads as one LF; entities and numeric references decode.
    const QByteArray group = "  <Object name=\"G&amp;1\" typename=\"Group\" parentnode=\"S\">\r\n"
                             "    <Property id=\"aliasName\" type=\"7\" value=\"one\r\ntwo\rthree &lt;&#x9;&gt;\"></Property>\r\n"
                             "    <Property id=\"feather\" type=\"6\" value=\"2.5\"></Property>\r"
                             "  </Object>\r\n";
    // The frame's line ends are changed first and the group is put in for @ afterwards. Done the
    // other way round, each CR LF inside the group would become CR CR LF and read as two line
    // ends.
    ASSERT_TRUE(writeBytes(path("hand.scene"), sceneFile(RootAndScene + "@").replace("\n", "\r\n").replace("@", group)));
    Doc d(library);
    ASSERT_EQ(d.doc->loadScene(path("hand.scene")), SFR_SUCCESS);
    BaseEditor* g = d.doc->findObjectName("G&1", 0);
    ASSERT_TRUE(g);
    // The CR LF and the lone CR each give one line feed, and the numeric reference gives a tab. A
    // standard XML reader would turn raw line breaks in an attribute into spaces, so the loader
    // has to keep them itself.
    EXPECT_EQ(g->aliasName(), "one\ntwo\nthree <\t>");
    EXPECT_EQ(g->feather(), 2.5);
    EXPECT_EQ(d.doc->projectPath, path("hand.scene"));

    // The second export of what the first wrote is the same text; it escapes what it must.
    SceneSerializer serializer("Scene Serializer");
    ASSERT_EQ(serializer.exportScene(d.doc, path("e2.scene")), SFR_SUCCESS);
    Doc again(library);
    ASSERT_EQ(again.doc->loadScene(path("e2.scene")), SFR_SUCCESS);
    // A hand-written file may be laid out differently from an exported one, so the comparison
    // starts with the first export: e2 is written, loaded and written again as e3.
    ASSERT_EQ(serializer.exportScene(again.doc, path("e3.scene")), SFR_SUCCESS);
    const QByteArray e2 = readBytes(path("e2.scene"));
    EXPECT_EQ(e2, readBytes(path("e3.scene")));
    EXPECT_TRUE(e2.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene version=\"KinetStudio 1.0\">\n  "
                              "<Object name=\"R\" typename=\"Root\">\n"));
    EXPECT_TRUE(e2.contains("name=\"G&amp;1\""));
    // Line feeds and tabs are written as numeric references, which a standard XML reader hands
    // back unchanged, where raw ones would become spaces.
    EXPECT_TRUE(e2.contains("value=\"one&#xA;two&#xA;three &lt;&#x9;&gt;\""));
    EXPECT_FALSE(e2.contains('\r'));
}

TEST_F(SceneFiles, ControlCharactersAreWrittenSoTheFileStaysReadable)
{
    Doc d(library);
    d.newScene();
    // The literal is split after \x07 because a hex escape takes all hex digits that follow, and
    // the e of end is one.
    BaseEditor* g = d.create("Group", d.scene, QString("tab\tlf\ncr\rbell\x07" "end"));
    const QString name = g->name();
    ASSERT_TRUE(d.doc->saveScene(path("ctl.ksprj")));
    const QByteArray text = PackageBytes(readBytes(path("ctl.ksprj"))).files.value("project.scene");
    // Tab, line feed and CR survive as numeric references. XML 1.0 has no way to write character
    // 7, not even as a reference, so it is dropped and bell joins end.
    EXPECT_TRUE(text.contains("value=\"tab&#x9;lf&#xA;cr&#xD;bellend\"")) << text.constData();
    Doc back(library);
    ASSERT_EQ(back.doc->loadScene(path("ctl.ksprj")), SFR_SUCCESS);
    EXPECT_EQ(back.doc->findObjectName(name, 0)->aliasName(), "tab\tlf\ncr\rbellend");
}

TEST_F(SceneFiles, ResultCodesOfEmptyBrokenAndForeignFiles)
{
    // Text that is not well-formed XML gives the I/O error, while well-formed XML with another top
    // element gives the parse error. The version attribute decides nothing: another value and none
    // at all both load.
    const struct {
        const char* name;
        QByteArray text;
        int result;
    } cases[] = {
        {"empty", QByteArray(), SFR_IO_ERROR},
        {"blank", "  \n", SFR_IO_ERROR},
        {"cut", "<?xml version=\"1.0\"?>\n<Scene><Object name=\"R\" typename=\"Root\">", SFR_IO_ERROR},
        {"project", "<?xml version=\"1.0\"?>\n<Project><Object name=\"R\" typename=\"Root\"></Object></Project>\n",
         SFR_PARSE_ERROR},
        {"other version", "<Scene version=\"Other 9\">" + RootAndScene + "</Scene>", SFR_SUCCESS},
        {"no version", "<Scene>" + RootAndScene + "</Scene>", SFR_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(path("case.scene"), c.text));
        Doc d(library);
        EXPECT_EQ(d.doc->loadScene(path("case.scene")), c.result);
        EXPECT_EQ(d.doc->getLoadState(), c.result == SFR_SUCCESS ? LoadStateLoaded : LoadStateNone);
        if (c.result != SFR_SUCCESS) {
            EXPECT_FALSE(d.doc->lastError().isEmpty());
            EXPECT_TRUE(d.doc->holder()->childList().isEmpty());
        }
    }
    Doc d(library);
    EXPECT_EQ(d.doc->loadScene(path("missing.scene")), SFR_IO_ERROR);
    EXPECT_EQ(d.doc->loadScene(QString()), SFR_CANCELLED);
    // Codes outside the known results, above or below, read as Success as well. The code itself
    // therefore has to be tested, not its text.
    EXPECT_EQ(SceneSerializer::getErrorString(SCENEFILERESULT(7)), "Success");
    EXPECT_EQ(SceneSerializer::getErrorString(SCENEFILERESULT(-9)), "Success");
    EXPECT_EQ(SceneSerializer::getErrorString(SFR_PARSE_ERROR), "Error Parsing File");
}

TEST_F(SceneFiles, UnknownKindsAreListedOnceAndAPartialLoadIsNotSavedOver)
{
    // Besides the unknown kinds the file holds one usable group, one object with an empty name and
    // one with an empty type. The last two are skipped without appearing in either list.
    const QByteArray text = sceneFile(RootAndScene + object("a", "Zeta", "S") + object("b", "Alpha", "S") +
                                      object("c", "Zeta", "S") + object("G", "Group", "S") +
                                      object("", "Group", "S") + object("x", "", "S"));
    ASSERT_TRUE(writeBytes(path("partial.scene"), text));
    tqtest::LogCapture log;
    Doc d(library);
    ASSERT_EQ(d.doc->loadScene(path("partial.scene")), SFR_SUCCESS);
    // Types are sorted and named once, while objects are listed in file order with each
    // occurrence: Zeta appears once here and twice in the next list.
    EXPECT_EQ(d.doc->failedTypes(), QStringList({"Alpha", "Zeta"}));
    EXPECT_EQ(d.doc->leftOutObjects(), QStringList({"Zeta \"a\"", "Alpha \"b\"", "Zeta \"c\""}));
    EXPECT_TRUE(d.doc->isPartialLoad());
    EXPECT_TRUE(d.doc->findObjectName("G", 0));
    EXPECT_EQ(tqtest::LogCapture::count(QtDebugMsg, "Could not create objects of types:\nAlpha\nZeta\n"), 1);
    // The file would lose the objects it could not make: only a save under another name goes.
    EXPECT_FALSE(d.doc->saveScene(QString()));
    EXPECT_FALSE(d.doc->lastError().isEmpty());
    EXPECT_FALSE(d.doc->saveScene(path("partial.scene"))) << "named, the loaded file is kept as well";
    // Another spelling of the same path, so the check has to compare the files meant and not the
    // strings.
    EXPECT_FALSE(d.doc->saveScene(path("./partial.scene")));
    EXPECT_EQ(readBytes(path("partial.scene")), text);
    // Under a new name the loss costs nothing, since the loaded file with the left-out objects
    // stays on disk.
    EXPECT_TRUE(d.doc->saveScene(path("other.ksprj")));
}

TEST_F(SceneFiles, ObjectsStandOnlyUnderTheKindsThatHoldThem)
{
    const QByteArray keyframes = object("K", "KeyframeManager", "G") + object("P", "Position", "K");
    // Each case adds its objects to R and S and names the types to be refused. With a repeated
    // name the first object keeps it: group G stays and the text G is refused.
    const struct {
        const char* name;
        QByteArray objects;
        QStringList failed;
    } cases[] = {
        {"layers, effect and keyframes", object("G", "Group", "S") + object("T", "Text", "G") +
                                             object("E", "Effect", "T") + keyframes,
         {}},
        {"keyframe container under the Root", object("K", "KeyframeManager", "R"), {"KeyframeManager"}},
        {"keyframe under a layer", object("G", "Group", "S") + object("P", "Position", "G"), {"Position"}},
        {"scene under a group", object("G", "Group", "S") + object("S2", "Scene", "G"), {"Scene"}},
        // A layer other than a group holds the layers its category takes (its masks among them),
        // as the layer list places them; a group it does not take.
        {"layer under a text", object("T", "Text", "S") + object("U", "Text", "T"), {}},
        {"ellipse with its keyframes under a rectangle",
         object("A", "RectangleShape", "S") + object("E", "EllipseShape", "A") + object("K", "KeyframeManager", "E") +
             object("P", "Position", "K"),
         {}},
        {"group under a rectangle", object("A", "RectangleShape", "S") + object("G", "Group", "A"), {"Group"}},
        {"clip under a rectangle's effect",
         object("A", "RectangleShape", "S") + object("E", "Effect", "A") + object("C", "Clip", "E"), {"Clip"}},
        {"effect under the scene", object("E", "Effect", "S"), {"Effect"}},
        {"second Root", object("R2", "Root", nullptr), {"Root"}},
        {"repeated name", object("G", "Group", "S") + object("G", "Text", "S"), {"Text"}},
        {"selection object", object("M", "Multi Selection", "S"), {"Multi Selection"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(path("tree.scene"), sceneFile(RootAndScene + c.objects)));
        Doc d(library);
        ASSERT_EQ(d.doc->loadScene(path("tree.scene")), SFR_SUCCESS);
        EXPECT_EQ(d.doc->failedTypes(), c.failed);
        // No case refuses more than one object, so the object count equals the type count even
        // though types are listed once.
        EXPECT_EQ(d.doc->leftOutObjects().size(), c.failed.size());
        ASSERT_EQ(d.doc->holder()->childList().size(), 1);
        EXPECT_TRUE(d.doc->findObjectName("S", 0));
    }
}

TEST_F(SceneFiles, CraftedValuesAndDeepNestingReturnQuickly)
{
    // A value under a code its property does not have is not decoded at all; a path of 2^31
    // elements would otherwise be read.
    const QByteArray crafted =
        object("G", "Group", "S", "    <Property id=\"aliasName\" type=\"20\" value=\"f////w==\"></Property>\n"
                                  "    <Property id=\"visible\" type=\"38\" value=\"f////w==\"></Property>\n");
    ASSERT_TRUE(writeBytes(path("crafted.scene"), sceneFile(RootAndScene + crafted)));
    // 200,000 tags are opened and none is closed. A reader going down one call per level could run
    // out of stack, so the depth has to be limited ahead of any recursion.
    QByteArray deep = "<Scene>";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    ASSERT_TRUE(writeBytes(path("deep.scene"), deep));
    // One level too deep for the flat format.
    ASSERT_TRUE(writeBytes(path("nested.scene"),
                           sceneFile(object("R", "Root", nullptr, "    <Property id=\"x\"><y/><z></z></Property>\n"))));

    // The files are written before the clock starts, so the three seconds cover loading and the
    // depth checks alone.
    QElapsedTimer timer;
    timer.start();
    {
        Doc d(library);
        ASSERT_EQ(d.doc->loadScene(path("crafted.scene")), SFR_SUCCESS);
        BaseEditor* g = d.doc->findObjectName("G", 0);
        ASSERT_TRUE(g);
        // The undecoded values leave both properties at what a new group has: visible, and an
        // alias that is empty or Group.
        EXPECT_TRUE(g->aliasName().isEmpty() || g->aliasName() == "Group") << qPrintable(g->aliasName());
        EXPECT_TRUE(g->isVisible());
    }
    for (const char* file : {"deep.scene", "nested.scene"}) {
        Doc d(library);
        EXPECT_EQ(d.doc->loadScene(path(file)), SFR_IO_ERROR) << file;
    }
    // Tags inside a quoted attribute, a comment or a CDATA section are text and do not count. The
    // first string is two deep, a and b, although it shows many more angle brackets; the second
    // has c inside b inside a, three deep against a limit of 2.
    const char* shallow = "<a><b c=\"<d><e>\"/><!-- <f><g> --><![CDATA[<h><i>]]></a>";
    const char* nested = "<a><b><c/></b></a>";
    EXPECT_TRUE(xmlDepthWithin(shallow, long(strlen(shallow)), 2));
    EXPECT_FALSE(xmlDepthWithin(nested, long(strlen(nested)), 2));
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST_F(SceneFiles, LastSceneStoredAsANumberReadsAsText)
{
    // lastScene holds the name S under the code used for whole numbers. Unlike the mismatched
    // values of the crafted file, this one is kept and read as text.
    const QByteArray root = object("R", "Root", nullptr,
                                   "    <Property id=\"lastScene\" type=\"2\" value=\"S\"></Property>\n"
                                   "    <Property id=\"createSize\" type=\"17\" value=\"1280 720\"></Property>\n");
    ASSERT_TRUE(writeBytes(path("last.scene"), sceneFile(root + object("S", "Scene", "R"))));
    Doc d(library);
    ASSERT_EQ(d.doc->loadScene(path("last.scene")), SFR_SUCCESS);
    EXPECT_EQ(d.doc->rootEditor()->lastScene(), "S");
    // extractParam looks in the file alone and needs no document. It answers for a Property id
    // such as createSize and for an attribute of the Object element such as parentnode; an id
    // found in neither place gives an invalid QVariant.
    EXPECT_EQ(SceneSerializer::extractParam(path("last.scene"), "Root", "createSize").toSizeF(), QSizeF(1280, 720));
    EXPECT_EQ(SceneSerializer::extractParam(path("last.scene"), "Scene", "parentnode").toString(), "R");
    EXPECT_FALSE(SceneSerializer::extractParam(path("last.scene"), "Root", "noSuchId").isValid());
}

TEST_F(SceneFiles, TheCanvasSizeMustBeKnownToSaveOrLoad)
{
    const QByteArray withSize = sceneFile(
        object("R", "Root", nullptr, "    <Property id=\"createSize\" type=\"17\" value=\"1280 720\"></Property>\n") +
        object("S", "Scene", "R"));
    ASSERT_TRUE(writeBytes(path("sized.scene"), withSize));
    ASSERT_TRUE(writeBytes(path("unsized.scene"), sceneFile(RootAndScene)));
    {
        Doc d(library);
        d.newScene();
        // The inner canvas makes the size unknown from here on. The document is built before that,
        // so the failing save is due to the canvas.
        StudioTest::Canvas unset(-1, -1);
        EXPECT_FALSE(d.doc->saveScene(path("never.ksprj")));
        EXPECT_FALSE(QFileInfo::exists(path("never.ksprj")));
        Doc u(library);
        // This load has to come before the sized one, whose createSize sets the shared canvas and
        // would give the unsized file a size to load with.
        EXPECT_EQ(u.doc->loadScene(path("unsized.scene")), SFR_UNKNOWN);
        EXPECT_TRUE(u.doc->holder()->childList().isEmpty());
        Doc s(library);
        EXPECT_EQ(s.doc->loadScene(path("sized.scene")), SFR_SUCCESS);
        EXPECT_EQ(GraphicsScene::canvasSize(), QSize(1280, 720));
    }
    // One side of zero is as unknown as both negative: the file's size replaces the whole canvas,
    // the height of 1080 included.
    StudioTest::Canvas zero(0, 1080);
    Doc d(library);
    EXPECT_EQ(d.doc->loadScene(path("sized.scene")), SFR_SUCCESS);
    EXPECT_EQ(GraphicsScene::canvasSize(), QSize(1280, 720));
}

TEST_F(SceneFiles, OnlyMediaOfThePackageOrAddedSinceOpeningArePacked)
{
    ASSERT_TRUE(writeBytes(path("secret.txt"), "private key"));
    ASSERT_TRUE(writeBytes(path("inside.png"), "packed picture"));
    // A received project: its scene lists a file of the receiver's disk beside one it carries.
    QByteArray scene = sceneFile(
        object("R", "Root", nullptr,
               "    <Property id=\"mediapath\" type=\"29\" value=\"" + path("secret.txt").toUtf8() + "," +
                   path("gone/inside.png").toUtf8() + "," + path("nowhere.png").toUtf8() + "\"></Property>\n") +
        object("S", "Scene", "R"));
    // Of the three listed paths, secret.txt is on the disk only, inside.png in the package only
    // and nowhere.png in neither. createPackage takes an entry's bytes either directly or from the
    // file named last, so inside.png can be deleted only after this call.
    ASSERT_TRUE(RccManager::createPackage(path("received.ksprj"),
                                          {{"project.scene", scene, QString()}, {"inside.png", QByteArray(), path("inside.png")}}));
    ASSERT_TRUE(QFile::remove(path("inside.png")));

    Doc d(library);
    ASSERT_EQ(d.doc->loadScene(path("received.ksprj")), SFR_SUCCESS);
    // Capturing starts after the load, so the count of two covers the save's warnings alone, one
    // for each path left out.
    tqtest::LogCapture log;
    ASSERT_TRUE(d.doc->saveScene(path("mine.ksprj")));
    EXPECT_EQ(d.doc->unpackedMedia(), QStringList({path("secret.txt"), path("nowhere.png")}));
    EXPECT_EQ(tqtest::LogCapture::count(QtWarningMsg, "Media not packed:"), 2);
    PackageBytes mine(readBytes(path("mine.ksprj")));
    ASSERT_TRUE(mine.ok);
    EXPECT_EQ(mine.files.keys(), QStringList({"inside.png", "project.scene"}));
    // Found by its file name: the listed folder gone does not exist, and the bytes come from the
    // loaded package.
    EXPECT_EQ(mine.files.value("inside.png"), "packed picture");
    // Nothing listed is forgotten: what was not found is still listed for a later save.
    EXPECT_EQ(d.doc->rootEditor()->mediaPath().size(), 3);

    // The host asks; the user agrees and the file goes with the next save.
    ASSERT_TRUE(d.doc->addMediaPath(path("secret.txt")));
    // addMediaPath is what lets a listed file on the disk be packed; the path was in the list
    // before, and that alone was not enough.
    ASSERT_TRUE(d.doc->saveScene(path("mine.ksprj")));
    EXPECT_EQ(d.doc->unpackedMedia(), QStringList({path("nowhere.png")}));
    EXPECT_EQ(PackageBytes(readBytes(path("mine.ksprj"))).files.value("secret.txt"), "private key");
}

TEST_F(SceneFiles, MediaOfOneFileNameArePackedApartWithTheirReferences)
{
    ASSERT_TRUE(QDir(dir->path()).mkpath("a") && QDir(dir->path()).mkpath("b"));
    ASSERT_TRUE(writeBytes(path("a/logo.png"), "first logo"));
    ASSERT_TRUE(writeBytes(path("b/logo.png"), "second logo"));
    ASSERT_TRUE(writeBytes(path("b/project.scene"), "a medium called like the scene"));
    QString secondName;
    {
        Doc d(library);
        d.newScene();
        // A text property naming the second file: a reference to it.
        secondName = d.create("Group", d.scene, path("b/logo.png"))->name();
        for (const char* file : {"a/logo.png", "b/logo.png", "b/project.scene", "a/logo.png"})
            ASSERT_TRUE(d.doc->addMediaPath(path(file)));
        ASSERT_TRUE(d.doc->saveScene(path("two.ksprj")));
        // The document itself keeps its paths.
        EXPECT_EQ(d.doc->rootEditor()->mediaPath().value(1), path("b/logo.png"));
    }
    PackageBytes two(readBytes(path("two.ksprj")));
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(two.files.value("logo.png"), "first logo");
    // The first file keeps its name and the next gets a number before the extension. The name
    // project.scene is taken by the scene itself, so even a lone medium of that name becomes
    // project-1.scene.
    EXPECT_EQ(two.files.value("logo-1.png"), "second logo");
    EXPECT_EQ(two.files.value("project-1.scene"), "a medium called like the scene");
    EXPECT_TRUE(two.files.value("project.scene").startsWith("<?xml"));

    // With both pictures gone from the disk, the reloaded document can take their bytes only from
    // the package.
    ASSERT_TRUE(QFile::remove(path("a/logo.png")) && QFile::remove(path("b/logo.png")));
    Doc back(library);
    ASSERT_EQ(back.doc->loadScene(path("two.ksprj")), SFR_SUCCESS);
    // In the packaged scene a path keeps its folder and takes the entry's new file name,
    // b/logo.png becoming b/logo-1.png. The last part of a path is what finds its entry after
    // loading.
    EXPECT_EQ(back.doc->rootEditor()->mediaPath(),
              QStringList({path("a/logo.png"), path("b/logo-1.png"), path("b/project-1.scene")}));
    // The alias equalled the second path, so it was rewritten along with the media list; otherwise
    // its file name would lead to the first logo's entry.
    EXPECT_EQ(back.doc->findObjectName(secondName, 0)->aliasName(), path("b/logo-1.png"));
    // Saved again from the package alone, every file keeps its bytes.
    ASSERT_TRUE(back.doc->saveScene(path("again.ksprj")));
    EXPECT_TRUE(back.doc->unpackedMedia().isEmpty());
    PackageBytes again(readBytes(path("again.ksprj")));
    EXPECT_EQ(again.files.value("logo.png"), "first logo");
    EXPECT_EQ(again.files.value("logo-1.png"), "second logo");
}

TEST_F(SceneFiles, APathWithACommaIsNotListed)
{
    // The present form of lists still reads as it always did.
    ASSERT_TRUE(writeBytes(path("list.scene"),
                           sceneFile(object("R", "Root", nullptr,
                                            "    <Property id=\"mediapath\" type=\"29\" value=\"a.png,b.png\"></Property>\n") +
                                     object("S", "Scene", "R"))));
    Doc d(library);
    ASSERT_EQ(d.doc->loadScene(path("list.scene")), SFR_SUCCESS);
    EXPECT_EQ(d.doc->rootEditor()->mediaPath(), QStringList({"a.png", "b.png"}));
    // Entries are separated by commas in the file, so x,y.png would read back as two paths.
    EXPECT_FALSE(d.doc->addMediaPath(path("x,y.png")));
    // One path with a comma refuses the whole list: c.png is not taken either, and the earlier
    // list stays.
    d.doc->rootEditor()->setMediaPath({"c.png", "d,e.png"});
    EXPECT_EQ(d.doc->rootEditor()->mediaPath(), QStringList({"a.png", "b.png"}));
}

TEST_F(SceneFiles, SavingOntoTheLoadedPackageReplacesItOnlyWhenComplete)
{
    QByteArray big(300000, 'm');
    ASSERT_TRUE(writeBytes(path("movie.bin"), big));
    {
        Doc d(library);
        d.newScene();
        d.create("Group", d.scene, "First");
        ASSERT_TRUE(d.doc->addMediaPath(path("movie.bin")));
        ASSERT_TRUE(d.doc->saveScene(path("show.ksprj")));
        EXPECT_FALSE(d.doc->saveScene(QString())) << "a document never loaded has no file of its own";
    }
    // From here on the only copy of the movie is inside the package that the save is to replace.
    ASSERT_TRUE(QFile::remove(path("movie.bin")));

    Doc d(library);
    ASSERT_EQ(d.doc->loadScene(path("show.ksprj")), SFR_SUCCESS);
    d.create("Group", d.doc->sceneList().value(0), "Second");
    const QByteArray before = readBytes(path("show.ksprj"));
    {
        // A full disk: the new package cannot be written; the old one stays whole.
        apptest::FileSizeLimit limit(100000);
        EXPECT_FALSE(d.doc->saveScene(QString()));
    }
    EXPECT_FALSE(d.doc->lastError().isEmpty());
    // A failed save must not mark the document as saved, or the second group could be lost
    // unnoticed.
    EXPECT_TRUE(d.doc->isSceneModified());
    EXPECT_EQ(readBytes(path("show.ksprj")), before);
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no partial file left";

    // Saved back while the host holds the package registered: the media come from the old file
    // as it is replaced, and the host's registration then reads the new one.
    ASSERT_TRUE(d.doc->registerResource());
    // The old package is the source of the movie and also the target, so its bytes have to be read
    // before the file is replaced. The host registered the package once, so the save must leave
    // that one registration standing for the host to remove.
    ASSERT_TRUE(d.doc->saveScene(QString()));
    EXPECT_TRUE(readBytes(PackagedScene).contains("Second"));
    EXPECT_EQ(readBytes(":/project/movie.bin"), big);
    ASSERT_TRUE(d.doc->unregisterResource());
    EXPECT_FALSE(projectResourceVisible());
    PackageBytes after(readBytes(path("show.ksprj")));
    EXPECT_EQ(after.files.value("movie.bin"), big);
    EXPECT_TRUE(after.files.value("project.scene").contains("Second"));
}

TEST_F(SceneFiles, AWriteErrorAfterOpeningIsAFileError)
{
    Doc d(library);
    d.newScene();
    // 200 groups make the text longer than the 4,096 bytes allowed below, so opening the file
    // works and writing it fails.
    for (int i = 0; i < 200; ++i)
        d.create("Group", d.scene, QString("Layer %1").arg(i));
    ASSERT_TRUE(writeBytes(path("old.scene"), "the user's earlier file"));
    SceneSerializer serializer("Scene Serializer");
    {
        apptest::FileSizeLimit limit(4096);
        // Exporting over an existing file must not shorten it first: a failed write leaves the
        // earlier contents.
        EXPECT_EQ(serializer.exportScene(d.doc, path("old.scene")), SFR_IO_ERROR);
        EXPECT_EQ(serializer.writeFile(d.doc, path("new.scene"), false), SFR_IO_ERROR);
    }
    EXPECT_EQ(readBytes(path("old.scene")), "the user's earlier file");
    EXPECT_FALSE(QFileInfo::exists(path("new.scene")));
    EXPECT_EQ(serializer.writeFile(d.doc, QString(), false), SFR_UNKNOWN);
    EXPECT_EQ(serializer.exportScene(d.doc, QString()), SFR_IO_ERROR);
    EXPECT_EQ(serializer.exportScene(d.doc, path("old.scene")), SFR_SUCCESS);
    EXPECT_EQ(readBytes(path("old.scene")), d.text());
}

TEST_F(SceneFiles, NoSharedTemporaryFileIsWrittenOrFollowed)
{
    // Another user's link where a shared temporary scene file would go.
    const QString shared = QDir::tempPath() + "/Brellin";
    const bool hadShared = QFileInfo::exists(shared);
    ASSERT_TRUE(writeBytes(path("victim.txt"), "keep me"));
    QDir().mkpath(shared);
    const QString link = shared + "/project.scene";
    // The link is planted only where nothing stands yet, so a real file there is left alone.
    // Writing through the link would overwrite victim.txt.
    const bool planted = !QFileInfo::exists(link) && QFile::link(path("victim.txt"), link);
    Doc d(library);
    d.newScene();
    ASSERT_TRUE(d.doc->saveScene(path("safe.ksprj")));
    EXPECT_EQ(readBytes(path("victim.txt")), "keep me");
    if (planted)
        QFile::remove(link);
    if (!hadShared)
        QDir().rmdir(shared);
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files).size(), 2);
}

TEST_F(SceneFiles, BrokenCutAndCraftedPackagesAreRefused)
{
    ASSERT_TRUE(writeBytes(path("media.bin"), QByteArray(5000, 'x')));
    {
        Doc d(library);
        d.newScene();
        ASSERT_TRUE(d.doc->addMediaPath(path("media.bin")));
        ASSERT_TRUE(d.doc->saveScene(path("good.ksprj")));
    }
    const QByteArray good = readBytes(path("good.ksprj"));
    ASSERT_TRUE(PackageBytes(good).ok);
    // The header holds big-endian 32-bit numbers after a four-byte mark: the version at 4 and the
    // offsets of the tree at 8, the data at 12 and the names at 16.
    const quint32 tree = qFromBigEndian<quint32>(good.constData() + 8);
    const quint32 names = qFromBigEndian<quint32>(good.constData() + 16);
    auto patched32 = [&](qint64 at, quint32 value) {
        QByteArray b = good;
        qToBigEndian(value, b.data() + at);
        return b;
    };
    auto patched16 = [&](qint64 at, quint16 value) {
        QByteArray b = good;
        qToBigEndian(value, b.data() + at);
        return b;
    };
    // The first name after "project" (6 + 2*7 bytes) is a file's: make it "..".
    QByteArray dotdot = good;
    // A name is stored as a 16-bit length, a 32-bit hash and 16-bit characters. The first takes 2
    // + 4 + 14 = 20 bytes, so the next has its length at 20, its hash at 22 and its first two
    // characters at 26 and 28.
    qToBigEndian(quint16(2), dotdot.data() + names + 20);
    qToBigEndian(quint16('.'), dotdot.data() + names + 26);
    qToBigEndian(quint16('.'), dotdot.data() + names + 28);
    QByteArray slash = good;
    qToBigEndian(quint16('/'), slash.data() + names + 28);
    // Tree entries are 14 bytes in format 1. The root comes first, then the project folder at 14
    // and the first file at 28.
    const qint64 firstFile = tree + 2 * 14;
    // Within an entry the flags are at 4. A folder has its child count at 6 and the index of its
    // first child at 10, so a 0 there leads back to the root. A file has the offset of its data at
    // 10, where 0xfffffff0 points far past the end.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut in the media", good.left(good.size() / 2)},
        {"cut in the header", good.left(12)},
        {"version 9", patched32(4, 9)},
        {"tree past the end", patched32(8, 0x7fffffff)},
        {"folder loops to the root", patched32(tree + 14 + 10, 0)},
        {"folder of a billion entries", patched32(tree + 14 + 6, 1000000000)},
        {"entry larger than the file", patched32(firstFile + 10, 0xfffffff0)},
        {"compressed entry", patched16(firstFile + 4, 1)},
        {"entry named ..", dotdot},
        {"entry name with a slash", slash},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(path("bad.ksprj"), c.bytes));
        QList<RccManager::Item> items;
        QString error;
        // Index, registration and load are each tried, since a package refused by one must not get
        // in through another.
        EXPECT_FALSE(RccManager::readIndex(path("bad.ksprj"), items, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(RccManager::registerResource(path("bad.ksprj")));
        Doc d(library);
        EXPECT_EQ(d.doc->loadScene(path("bad.ksprj")), SFR_IO_ERROR);
        EXPECT_FALSE(d.doc->lastError().isEmpty());
        EXPECT_TRUE(d.doc->holder()->childList().isEmpty());
        EXPECT_FALSE(projectResourceVisible());
    }
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files).size(), 3);
}

TEST_F(SceneFiles, TheFileLeavesOutTheUnfinishedPathAndReadsTemplateThumbnails)
{
    Doc d(library);
    d.newScene();
    d.create("Group", d.scene, "Kept");
    // The pen object does get made, so its absence from the text comes from the writer and not
    // from a failed create.
    ASSERT_TRUE(d.create("CreatePath", d.scene, "Pen"));
    const QByteArray text = d.text();
    EXPECT_TRUE(text.contains("typename=\"Group\""));
    EXPECT_FALSE(text.contains("CreatePath"));

    // A clip is returned only for a thumbnail with a name, and as the bytes its base64 stands for.
    // No thumbnail, an empty name or too much nesting all give an invalid QVariant.
    const struct {
        const char* name;
        QByteArray text;
        QVariant clip;
    } cases[] = {
        {"thumbnail", "<Templates><Thumbnail name=\"t\"><Clip value=\"" + QByteArray("clip bytes").toBase64() +
                          "\"/></Thumbnail></Templates>",
         QByteArray("clip bytes")},
        {"no thumbnail", "<Templates><Other/></Templates>", QVariant()},
        {"unnamed thumbnail", "<Templates><Thumbnail name=\"\"><Clip value=\"AAAA\"/></Thumbnail></Templates>",
         QVariant()},
        {"too deep", "<Templates><Thumbnail name=\"t\"><Clip value=\"AAAA\"><a><b/></a></Clip></Thumbnail></Templates>",
         QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(path("t.otl"), c.text));
        EXPECT_EQ(SceneSerializer::extractTemplateClip(path("t.otl")), c.clip);
    }
}

// A scene without media stays without: saved, loaded and saved again, in a package and as a
// plain file, its list is empty and nothing is reported unpacked; a file that lists an empty path
// (as one saved before did) reads as listing none.
TEST_F(SceneFiles, AnEmptyMediaListStaysEmptyThroughSaveAndLoad)
{
    tqtest::LogCapture log;
    for (const char* name : {"none.ksprj", "none.scene"}) {
        SCOPED_TRACE(name);
        {
            Doc d(library);
            d.newScene();
            d.create("Group", d.scene, "G");
            ASSERT_TRUE(d.doc->rootEditor()->mediaPath().isEmpty());
            ASSERT_TRUE(d.doc->saveScene(path(name))) << qPrintable(d.doc->lastError());
            EXPECT_TRUE(d.doc->unpackedMedia().isEmpty());
        }
        Doc back(library);
        ASSERT_EQ(back.doc->loadScene(path(name)), SFR_SUCCESS);
        // Comparing with an empty list rules out a list holding one empty string, which Qt gives
        // when an empty text is split at commas.
        EXPECT_EQ(back.doc->rootEditor()->mediaPath(), QStringList());
        ASSERT_TRUE(back.doc->saveScene(path(QString("again-") + name))) << qPrintable(back.doc->lastError());
        EXPECT_EQ(back.doc->unpackedMedia(), QStringList());
        Doc third(library);
        ASSERT_EQ(third.doc->loadScene(path(QString("again-") + name)), SFR_SUCCESS);
        EXPECT_EQ(third.doc->rootEditor()->mediaPath(), QStringList());
    }
    EXPECT_FALSE(tqtest::LogCapture::has(QtWarningMsg, "Media not packed")) << qPrintable(tqtest::LogCapture::all());

    const QByteArray listed = object("R", "Root", nullptr,
                                     "    <Property id=\"mediapath\" type=\"29\" value=\"\"></Property>\n") +
                              object("S", "Scene", "R");
    ASSERT_TRUE(writeBytes(path("listed.scene"), sceneFile(listed)));
    Doc d(library);
    ASSERT_EQ(d.doc->loadScene(path("listed.scene")), SFR_SUCCESS);
    EXPECT_EQ(d.doc->rootEditor()->mediaPath(), QStringList());
    ASSERT_TRUE(d.doc->saveScene(path("listed-again.scene")));
    EXPECT_TRUE(d.doc->unpackedMedia().isEmpty());
    EXPECT_FALSE(tqtest::LogCapture::has(QtWarningMsg, "Media not packed"));
}

// Groups nested 3,000 deep load in bounded time (each change below a group no longer walks the
// whole chain above it for every object), in place, each inside the one before; a file nested
// deeper than the limit is refused whole with its reason and leaves nothing behind.
TEST_F(SceneFiles, DeeplyNestedGroupsLoadInBoundedTimeAndADeeperFileIsRefused)
{
    const int depth = 3000;
    ASSERT_TRUE(writeBytes(path("nested.scene"), StudioTest::groupsFile(depth, true)));
    // The flat file has the same number of groups directly under the scene, which separates the
    // cost of depth from that of count.
    ASSERT_TRUE(writeBytes(path("flat.scene"), StudioTest::groupsFile(depth, false)));
    ASSERT_TRUE(writeBytes(path("deeper.scene"), StudioTest::groupsFile(SceneSerializer::MaxNestingDepth + 1, true)));
    ASSERT_TRUE(writeBytes(path("limit.scene"), StudioTest::groupsFile(SceneSerializer::MaxNestingDepth, true)));
    for (const char* name : {"flat.scene", "nested.scene"}) {
        SCOPED_TRACE(name);
        QElapsedTimer timer;
        timer.start();
        Doc d(library);
        ASSERT_EQ(d.doc->loadScene(path(name)), SFR_SUCCESS) << qPrintable(d.doc->lastError());
        // Minutes before; a loaded machine keeps it far inside this.
        EXPECT_LT(timer.elapsed(), 30000);
        BaseEditor* last = d.doc->findObjectName("G" + QString::number(depth - 1), 0);
        ASSERT_TRUE(last);
        int levels = 0;
        // Counts the group itself and each group above it, ending at the scene: 3,000 when nested
        // and 1 when flat.
        for (BaseEditor* up = last; up && up->editorType() == EditorGroup; up = up->parentEditor())
            ++levels;
        EXPECT_EQ(levels, QByteArray(name) == "nested.scene" ? depth : 1);
        EXPECT_TRUE(last->isLoaded());
        // Each group sits at its position inside the one before.
        auto* node = dynamic_cast<NodeEditor*>(last);
        ASSERT_TRUE(node);
        const QPointF at = node->scenePos();
        const double steps = QByteArray(name) == "nested.scene" ? depth : 1;
        // Each group is offset by 0.01 of the width and 0.02 of the height. Nested, the last
        // stands at 3000 * 19.2 = 57600 across and 3000 * 21.6 = 64800 down; flat, at 19.2 and
        // 21.6. The tolerance of one leaves room for rounding summed over the chain.
        EXPECT_NEAR(at.x(), steps * 0.01 * 1920, 1.0);
        EXPECT_NEAR(at.y(), steps * 0.02 * 1080, 1.0);
    }
    {
        Doc d(library);
        EXPECT_EQ(d.doc->loadScene(path("limit.scene")), SFR_SUCCESS) << "the limit itself is read";
    }
    tqtest::LogCapture log;
    Doc d(library);
    EXPECT_EQ(d.doc->loadScene(path("deeper.scene")), SFR_PARSE_ERROR);
    EXPECT_TRUE(d.doc->lastError().contains(QString("objects nest deeper than %1 levels below their scene")
                                                 .arg(SceneSerializer::MaxNestingDepth)))
        << qPrintable(d.doc->lastError());
    EXPECT_TRUE(tqtest::LogCapture::has(QtWarningMsg, "Cannot load the scene:"));
    EXPECT_FALSE(d.doc->findObjectName("G0", 0)) << "nothing of the refused file is made";
}

// A clock keeps its font size in points, not relative to the canvas as positions and sizes are:
// a file saved at one canvas and loaded at another scales it by the canvases' widths, so the text
// keeps its share of the picture beside the rest (a file naming no canvas, or the same one,
// loads it as stored). Saved again, it holds the points of the canvas it was saved at and that
// canvas, in the same form as before.
TEST_F(SceneFiles, AClocksFontSizeFollowsTheWidthOfTheCanvasItIsLoadedAt)
{
    const auto clockFile = [&](const char* file, const QByteArray& root, int points) {
        const QByteArray size = "    <Property id=\"fontSize\" type=\"2\" value=\"" + QByteArray::number(points) +
                                "\"></Property>\n";
        // EXPECT is used because gtest's ASSERT macros return without a value, which a lambda
        // returning a path cannot do.
        EXPECT_TRUE(writeBytes(path(file), sceneFile(object("R", "Root", nullptr, root) + object("S", "Scene", "R") +
                                                     object("C", "Clock", "S", size))));
        return path(file);
    };
    const QByteArray savedAtHd = "    <Property id=\"createSize\" type=\"17\" value=\"1920 1080\"></Property>\n";
    // The stored points times the new width over 1920, rounded: 36 * 640 / 1920 = 12, and at 720
    // wide 13.5 becomes 14. The upright canvas gives 20.25, so 20; by height it would be 64. One
    // point at a third would round to 0 and is held at 1, but a stored 0 stays 0.
    const struct Case {
        const char* name;
        QSize canvas;
        QByteArray root;
        int stored;
        int loaded;
    } cases[] = {
        {"the same canvas", {1920, 1080}, savedAtHd, 36, 36},
        {"a third as wide", {640, 360}, savedAtHd, 36, 12},
        {"two thirds as wide", {1280, 720}, savedAtHd, 36, 24},
        {"720x480, half a point up", {720, 480}, savedAtHd, 36, 14},
        {"upright, by its width", {1080, 1920}, savedAtHd, 36, 20},
        {"four times as wide", {7680, 4320}, savedAtHd, 36, 144},
        {"a tiny size stays a point", {640, 360}, savedAtHd, 1, 1},
        {"no size stays none", {640, 360}, savedAtHd, 0, 0},
        {"a file naming no canvas", {640, 360}, QByteArray(), 36, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = clockFile("clock.scene", c.root, c.stored);
        StudioTest::Canvas at(c.canvas.width(), c.canvas.height());
        Doc d(library);
        ASSERT_EQ(d.doc->loadScene(file), SFR_SUCCESS);
        auto* clock = dynamic_cast<ClockEditor*>(d.doc->findObjectName("C", 0));
        ASSERT_NE(clock, nullptr);
        EXPECT_EQ(clock->fontSize(), c.loaded);
    }

    // Loaded at 640 x 360 and saved: 12 points of that canvas; at 1920 x 1080 again, 36.
    const QString hd = clockFile("hd.scene", savedAtHd, 36);
    {
        // The canvas is back at 1920 x 1080 after this block, which the last load of the test
        // relies on.
        StudioTest::Canvas web(640, 360);
        Doc d(library);
        ASSERT_EQ(d.doc->loadScene(hd), SFR_SUCCESS);
        ASSERT_TRUE(d.doc->saveScene(path("web.ksprj"))) << qPrintable(d.doc->lastError());
    }
    PackageBytes web(readBytes(path("web.ksprj")));
    ASSERT_TRUE(web.ok);
    const QByteArray scene = web.files.value("project.scene");
    // Size and canvas have to be saved as a pair: 12 points with 640 wide give 12 * 1920 / 640 =
    // 36 at the end. With the old createSize the clock would come back at 12.
    EXPECT_TRUE(scene.contains("id=\"fontSize\" type=\"2\" value=\"12\"")) << scene.constData();
    EXPECT_TRUE(scene.contains("id=\"createSize\" type=\"17\" value=\"640 360\"")) << scene.constData();
    Doc d(library);
    ASSERT_EQ(d.doc->loadScene(path("web.ksprj")), SFR_SUCCESS);
    auto* clock = dynamic_cast<ClockEditor*>(d.doc->findObjectName("C", 0));
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->fontSize(), 36);
}

// Every object of the Effect kind is an effect, also in a file whose effects lack the mark or
// carry it off (made by an edit script before the kind set it): the timeline lists them by it.
TEST_F(SceneFiles, EveryEffectOfAFileIsMarkedAnEffect)
{
    const QByteArray off = "    <Property id=\"effectType\" type=\"12\" value=\"0\"></Property>\n";
    ASSERT_TRUE(writeBytes(path("effects.scene"),
                           sceneFile(RootAndScene + object("A", "RectangleShape", "S") +
                                     object("E1", "Effect", "A") + object("E2", "Effect", "A", off))));
    Doc d(library);
    ASSERT_EQ(d.doc->loadScene(path("effects.scene")), SFR_SUCCESS);
    for (const char* name : {"E1", "E2"}) {
        BaseEditor* effect = d.doc->findObjectName(name, 0);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_TRUE(effect->isEffectType()) << name;
    }
    // The rectangle shows that the mark follows the kind and is not given to each loaded object.
    EXPECT_FALSE(d.doc->findObjectName("A", 0)->isEffectType());
}
