// Studio scenes played in M/E slots of the running program: packages made by kstudio-tool, the
// slot taken to program, the picture read back from the main view and the recording decoded.
// A scene's frames count 30 a second and are stretched to the project's rate (and back in the
// file); a shape on a CLIP slot shows that clip upright and adds its sound once; a static title
// is drawn once until asked again.
#include "app/tests/SceneProgramFixture.h"
#include "app/tests/QuadrantClip.h"
#include "app/inputs/SceneLoadFailures.h"
#include "app/studio/KinetStudio.h"
#include "app/tests/StudioTestSupport.h"
#include "app/media/GfxListWidget.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/values/FillStyle.h"

#include <QFile>
#include <QJsonArray>
#include <QTabWidget>
#include <QJsonDocument>

using namespace scenetest;
using namespace KStudio;

namespace {

// The frames of an object's keyframes, in order.
QList<int> keyFrames(BaseEditor* object)
{
    QList<int> frames;
    for (BaseLayer* layer : object->keyframes(1, false))
        if (auto* key = dynamic_cast<BaseKeyframeEditor*>(layer))
            frames << key->keyframe();
    std::sort(frames.begin(), frames.end());
    return frames;
}

BaseEditor* byAlias(SceneEditor* scene, const QString& alias)
{
    QList<BaseLayer*> found;
    scene->findChildAlias(found, alias);
    return found.isEmpty() ? nullptr : dynamic_cast<BaseEditor*>(found.first());
}

// kstudio-tool's view of a saved package: "SCENE duration endSceneFrame" and "keys ..." lines.
QString savedTiming(const QString& path, const QString& sceneAlias, const QString& objectAlias)
{
    const studiotool::ToolRun run = studiotool::runTool(
        {"edit", "--canvas", "320x180"},
        QString("load %1\nget @%2 duration\nget @%2 endSceneFrame\nkeys @%3 all\n").arg(path, sceneAlias, objectAlias));
    QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst(); // "load 1 ..."
    return lines.join(" | ");
}

} // namespace

class SceneSourceTest : public SceneProgramTest {};

TEST_F(SceneSourceTest, ARedRectangleInMe1IsOnProgramAndInTheRecordingInItsPlace)
{
    open(25.0);
    // Red in the top left quarter only: the place shows on program.
    const QString red = package("red", "create RectangleShape - Red {" + placed(0, 0, kW / 2, kH / 2) + ", " +
                                           flat("#ffff0000") + "}");
    ASSERT_NE(sceneInSlot(0, red), nullptr);
    toProgram("M/E 1");
    // The four quarters' averages, 1/8 in from their edges.
    auto quarters = [](const QImage& p) {
        QList<QColor> out;
        for (int q = 0; q < 4; ++q)
            out << average(p, QRect((q % 2) * p.width() / 2 + p.width() / 16, (q / 2) * p.height() / 2 + p.height() / 16,
                                    p.width() * 3 / 8, p.height() * 3 / 8));
        return out;
    };
    auto onlyTopLeftRed = [&](const QImage& p) {
        const QList<QColor> q = quarters(p);
        return near(q[0], 255, 0, 0) && q[1].red() < 80 && q[2].red() < 80 && q[3].red() < 80;
    };
    auto describe = [&](const QImage& p) {
        QString out;
        for (const QColor& c : quarters(p))
            out += text(c) + " ";
        return out;
    };
    EXPECT_TRUE(programShows(onlyTopLeftRed)) << "program " << qPrintable(describe(program()));

    const QString recorded = record([] { QTest::qWait(1500); });
    ASSERT_FALSE(recorded.isEmpty());
    const QImage frame = recordedFrame(recorded, 0.5);
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), QSize(kW, kH));
    EXPECT_TRUE(onlyTopLeftRed(frame)) << "recorded " << qPrintable(describe(frame));
}

TEST_F(SceneSourceTest, AShapeOnClip1ShowsTheClipsQuadrantsUpright)
{
    open(25.0);
    const QString clip = folder.filePath("quadrants.mp4");
    ASSERT_TRUE(apptest::makeQuadrantClip(clip, 6, kW, kH));
    ASSERT_TRUE(clipInSlot(0, clip));
    const QString screen = package("screen", "create RectangleShape - Screen {" + placed(0, 0, kW, kH) + ", " +
                                                 flat("#ff303030") + ", " + onSlot(LayoutType::Clip, 0) + "}");
    ASSERT_NE(sceneInSlot(0, screen), nullptr);
    toProgram("M/E 1");
    QString why;
    EXPECT_TRUE(programShows([&](const QImage& p) { return enginetest::quadrantsUpright(p, &why, 60); })) << qPrintable(why);
}

TEST_F(SceneSourceTest, AStaticTitleIsDrawnOnceUntilAskedAgain)
{
    open(25.0);
    const QString title = package("title", "create RectangleShape - Plate {" + placed(0, 0, kW, kH) + ", " +
                                               flat("#ff0000ff") + "}");
    Kinet* scene = sceneInSlot(0, title);
    ASSERT_NE(scene, nullptr);
    toProgram("M/E 1");
    auto blue = [](const QImage& p) { return near(average(p, p.rect().adjusted(20, 20, -20, -20)), 0, 0, 255); };
    auto green = [](const QImage& p) { return near(average(p, p.rect().adjusted(20, 20, -20, -20)), 0, 255, 0); };
    ASSERT_TRUE(programShows(blue));

    // The plate turns green in the document, but nothing asks for a new picture: program keeps
    // the one drawn.
    auto* plate = dynamic_cast<ShapeEditor*>(byAlias(scene->scene(), "Plate"));
    ASSERT_NE(plate, nullptr);
    {
        QMutexLocker lock(engine->canvasChangeMutex());
        plate->setFill(FillStyle(FillStyle::Solid, Qt::green));
    }
    EXPECT_FALSE(programShows(green, 1500)) << "a static scene is not drawn again by itself";
    scene->mediaPreset()->updateRequest()[0] = 1;
    EXPECT_TRUE(programShows(green)) << "an update request draws it again";
    EXPECT_EQ(scene->mediaPreset()->updateRequest()[0], 0) << "and is used up";
}

TEST_F(SceneSourceTest, ScenesPlayStretchedToTheProjectRateAndKeepTheirOwnTimingInTheFile)
{
    open(60.0);
    // A project of two scenes at 30 frames a second: "Long" of 90 frames, "Short" of 60, each
    // with a keyed rectangle; "Short" was current when it was saved.
    const QString show = folder.filePath("show.ksprj");
    QString names;
    {
        const studiotool::ToolRun run = studiotool::runTool(
            {"edit", "--canvas", "320x180"},
            "new\nset @Scene aliasName \"Long\"\nset @Long duration 90\nset @Long endSceneFrame 89\n"
            "create RectangleShape - Box {" + placed(0, 0, 100, 100) + ", " + flat("#ffff0000") + "}\n"
            "frame 10\nset @Box opacity 0\nkey @Box Opacity\n"
            "frame 40\nset @Box opacity 100\nkey @Box Opacity\n"
            "frame 80\nset @Box opacity 50\nkey @Box Opacity\nframe 0\n"
            "create Scene - Short\nset @Short duration 60\nset @Short endSceneFrame 59\n"
            "create RectangleShape @Short Dot {" + placed(0, 0, 50, 50) + ", " + flat("#ff00ff00") + "}\n"
            "key @Dot Opacity\ntrack @Dot move 20\nset @Dot startFrame 0\n"
            "get @Long name\nget @Short name\nsave " + show + "\n");
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        const QStringList out = run.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(out.size(), 2);
        names = out[0] + ", " + out[1];
        QString err;
        ASSERT_TRUE(editScript("load " + show + "\nset @Root sceneList [" + names + "]\nsave " + show + "\n", &err))
            << qPrintable(err);
    }
    EXPECT_EQ(savedTiming(show, "Short", "Dot"), "60 | 59 | 20");

    // Played at 60 fps: the time scale is 2, every frame number doubled.
    Kinet* scene = sceneInSlot(0, show);
    ASSERT_NE(scene, nullptr);
    struct Want {
        const char* scene;
        const char* object;
        int duration;
        QList<int> keys;
        double seconds;
    };
    auto check = [&](const Want& want) {
        SCOPED_TRACE(want.scene);
        SceneEditor* current = scene->scene();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->aliasName(), want.scene);
        EXPECT_DOUBLE_EQ(scene->timeScale(), 2.0);
        EXPECT_EQ(current->duration(), want.duration);
        EXPECT_EQ(current->endSceneFrame(), want.duration - 1);
        BaseEditor* object = byAlias(current, want.object);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->endFrame(), want.duration - 1);
        EXPECT_EQ(keyFrames(object), want.keys);
        EXPECT_DOUBLE_EQ(scene->duration(), want.seconds);
    };
    check({"Long", "Box", 180, {20, 80, 160}, 3.0});

    // Switching takes each scene's own timing, and leaves the file with the 30-fps frames.
    const QList<SceneEditor*> scenes = scene->sceneManager()->sceneList();
    ASSERT_EQ(scenes.size(), 2);
    ASSERT_TRUE(scene->setCurrentScene(scenes[1]->name()));
    check({"Short", "Dot", 120, {40}, 2.0});
    EXPECT_EQ(savedTiming(show, "Long", "Box"), "90 | 89 | 10 40 80") << "the scene left is saved unstretched";
    EXPECT_EQ(savedTiming(show, "Short", "Dot"), "60 | 59 | 20");
    ASSERT_TRUE(scene->setCurrentScene(scenes[0]->name()));
    check({"Long", "Box", 180, {20, 80, 160}, 3.0});
    EXPECT_EQ(savedTiming(show, "Short", "Dot"), "60 | 59 | 20");
    EXPECT_FALSE(scene->setCurrentScene("no such scene"));
    EXPECT_EQ(scene->scene(), scenes[0]);
}

TEST_F(SceneSourceTest, ASlotShownByTwoShapesAddsItsSoundOnce)
{
    open(25.0);
    // CLIP 1: magenta with a 1 kHz tone at 44.1 kHz; CLIP 2: the test pattern with its tone.
    const QString magenta = folder.filePath("magenta.mp4");
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", QString("color=c=magenta:s=%1x%2:r=25:d=8").arg(kW).arg(kH), "-f",
                                "lavfi", "-i", "sine=f=1000:d=8:sample_rate=44100", "-c:v", "libx264", "-pix_fmt",
                                "yuv420p", "-c:a", "aac", "-shortest", magenta}));
    const QString pattern = folder.filePath("pattern.mp4");
    ASSERT_TRUE(tqtest::makeTestClip(pattern, 8, kW, kH));
    ASSERT_TRUE(clipInSlot(0, magenta));
    ASSERT_TRUE(clipInSlot(1, pattern));
    const QString twice = package("twice", "create RectangleShape - Left {" + placed(0, 0, kW / 2, kH) + ", " +
                                               flat("#ff303030") + ", " + onSlot(LayoutType::Clip, 0) + "}\n" +
                                               "create RectangleShape - Right {" + placed(kW / 2, 0, kW / 2, kH) + ", " +
                                               flat("#ff303030") + ", " + onSlot(LayoutType::Clip, 0) + "}");
    Kinet* scene = sceneInSlot(0, twice);
    ASSERT_NE(scene, nullptr);
    toProgram("M/E 1");
    EXPECT_TRUE(programShows([](const QImage& p) {
        return near(average(p, QRect(10, 10, p.width() / 3, p.height() / 2)), 255, 0, 255) &&
               near(average(p, QRect(p.width() * 2 / 3 - 10, 10, p.width() / 3, p.height() / 2)), 255, 0, 255);
    })) << "both shapes show CLIP 1";
    EXPECT_TRUE(apptest::waitUntil([&] { return scene->mixedSources() == 1; }, 5000))
        << "CLIP 1 mixed " << scene->mixedSources() << " times";
    QTest::qWait(300);
    EXPECT_EQ(scene->mixedSources(), 1);

    // One more shape on CLIP 2: two sources, each once.
    const QString both = package("both", "create RectangleShape - Left {" + placed(0, 0, kW / 2, kH) + ", " +
                                             flat("#ff303030") + ", " + onSlot(LayoutType::Clip, 0) + "}\n" +
                                             "create RectangleShape - Right {" + placed(kW / 2, 0, kW / 2, kH) + ", " +
                                             flat("#ff303030") + ", " + onSlot(LayoutType::Clip, 0) + "}\n" +
                                             "create RectangleShape - Corner {" + placed(0, 0, 40, 40) + ", " +
                                             flat("#ff303030") + ", " + onSlot(LayoutType::Clip, 1) + "}");
    scene = sceneInSlot(0, both);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(apptest::waitUntil([&] { return scene->mixedSources() == 2; }, 5000))
        << "mixed " << scene->mixedSources() << " sources";
}

TEST_F(SceneSourceTest, APackageChosenInTheMe1BrowserAndTakenToProgramIsInTheRecording)
{
    // A green box in the bottom right quarter, made before the project opens.
    const QString path = folder.filePath("corner.ksprj");
    QString err;
    ASSERT_TRUE(editScript("new\nset @Root internalMode 1\ncreate RectangleShape - Box {" + placed(kW / 2, kH / 2, kW / 2, kH / 2) +
                               ", " + flat("#ff00ff00") + "}\nsave " + path + "\n",
                           &err))
        << qPrintable(err);
    open(25.0, {path});
    GfxListWidget* browser = window->gfxListWidget(0);
    ASSERT_NE(browser, nullptr);
    for (QWidget* w = browser; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(browser))
                    tabs->setCurrentIndex(i);
    ASSERT_TRUE(apptest::waitUntil([&] { return browser->isVisible(); }));
    QListWidget* contents = browser->listWidget();
    ASSERT_EQ(contents->count(), 1);
    QTest::mouseClick(contents->viewport(), Qt::LeftButton, Qt::NoModifier,
                      contents->visualItemRect(contents->item(0)).center());
    ASSERT_NE(dynamic_cast<Kinet*>(slot(LayoutType::Me, 0)->media()), nullptr) << "the package plays in M/E 1";
    toProgram("M/E 1");
    auto greenCorner = [](const QImage& p) {
        return near(average(p, QRect(p.width() * 5 / 8, p.height() * 5 / 8, p.width() / 4, p.height() / 4)), 0, 255, 0) &&
               average(p, QRect(p.width() / 8, p.height() / 8, p.width() / 4, p.height() / 4)).green() < 80;
    };
    EXPECT_TRUE(programShows(greenCorner));
    const QString recorded = record([] { QTest::qWait(1500); });
    ASSERT_FALSE(recorded.isEmpty());
    const QImage frame = recordedFrame(recorded, 0.5);
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(greenCorner(frame)) << qPrintable(text(average(frame, QRect(200, 112, 80, 45))));
}

// A project load tells the scenes it could not open in one box once it is done; outside a load
// each is told at once.
TEST_F(SceneSourceTest, ScenesThatCannotBeOpenedAreToldOnceAfterALoad)
{
    open(25.0);
    struct Told {
        QString title, text;
        QStringList files;
    };
    std::vector<Told> told;
    SceneLoadFailures::setTeller([&](const QString& title, const QString& text, const QStringList& files) {
        told.push_back({title, text, files});
    });
    const QString gone1 = folder.filePath("gone1.ksprj"), gone2 = folder.filePath("gone2.ksprj");
    {
        SceneLoadFailures::Batch load;
        EXPECT_EQ(sceneInSlot(0, gone1), nullptr);
        EXPECT_EQ(sceneInSlot(1, gone2), nullptr);
        EXPECT_EQ(sceneInSlot(1, gone2), nullptr);
        EXPECT_TRUE(told.empty()) << "nothing stops the load";
        EXPECT_EQ(SceneLoadFailures::pending(), (QStringList{gone1, gone2}));
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].title, "error");
    EXPECT_EQ(told[0].text, "Cannot open to title");
    EXPECT_EQ(told[0].files, (QStringList{gone1, gone2}));
    EXPECT_EQ(sceneInSlot(0, gone1), nullptr);
    ASSERT_EQ(told.size(), 2u) << "outside a load: at once";
    EXPECT_EQ(told[1].files, QStringList{gone1});
    // A file that opens but holds no scene is no failure to open.
    QFile garbage(folder.filePath("garbage.ksprj"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly) && garbage.write("not a scene") > 0);
    garbage.close();
    EXPECT_EQ(sceneInSlot(0, garbage.fileName()), nullptr);
    EXPECT_EQ(told.size(), 2u);
    SceneLoadFailures::setTeller(nullptr);
}

// "+" in the M/E 1 browser opens the new project in the studio window; a rectangle drawn there
// is on program while the studio shows the scene, and stays there, saved, once it is closed.
TEST_F(SceneSourceTest, ARectangleDrawnInTheStudioOpenedByPlusReachesProgram)
{
    open(25.0, {});
    GfxListWidget* browser = nullptr;
    KinetStudio* studio = nullptr;
    ASSERT_NO_FATAL_FAILURE(openNewProject("Drawn", browser, studio));
    auto* played = dynamic_cast<Kinet*>(slot(LayoutType::Me, 0)->media());
    ASSERT_NE(played, nullptr);
    ASSERT_EQ(studio->sceneManager(), played->sceneManager()) << "the studio works on the slot's own document";
    toProgram("M/E 1");

    // A static scene, but open in the studio: every edit reaches program at once.
    auto drawn = [](const QImage& p) {
        const QColor centre = average(p, QRect(p.width() * 3 / 8, p.height() * 3 / 8, p.width() / 4, p.height() / 4));
        const QColor corner = average(p, QRect(2, 2, p.width() / 10, p.height() / 10));
        return near(centre, 85, 170, 255, 60) && corner.blue() < 80;
    };
    ASSERT_FALSE(programShows(drawn, 500));
    SceneEditor* scene = studio->sceneManager()->currentScene();
    ASSERT_NE(scene, nullptr);
    {
        QMutexLocker lock(engine->canvasChangeMutex());
        ASSERT_NE(studiotest::addRectangle(studio->sceneManager(), scene, QRectF(-100, -50, 200, 100), QPointF(160, 90)),
                  nullptr);
    }
    EXPECT_TRUE(programShows(drawn)) << qPrintable(text(average(program(), program().rect())));

    studio->hide();
    EXPECT_TRUE(apptest::waitUntil([&] { return browser->listWidget()->isEnabled(); })) << "the browser is handed back";
    EXPECT_TRUE(programShows(drawn)) << "still on program once the studio closed";
    QTest::qWait(500);
    EXPECT_TRUE(drawn(program()));
}

// A title keyed over CLIP 1 on air that shows CLIP 1 itself in its left half: the title reads the
// clip's texture, which the lone clip's direct road leaves to the views, and must move with the
// clip in the recording (a title drawn from a texture that stopped would freeze there).
TEST_F(SceneSourceTest, ATitleShowingClip1OverClip1OnAirMovesWithTheClip)
{
    open(25.0);
    // An HD clip (the direct road takes no other) whose whole picture is a grey of 8 (n mod 32)
    // for its picture n, coded with the HD matrix the engine reads it with.
    const QString clip = folder.filePath("numbered.mp4");
    ASSERT_TRUE(tqtest::ffmpeg({"-v", "error", "-f", "lavfi", "-i",
                                "color=black:s=1280x720:r=25:d=12,format=gray,geq=lum='8*mod(N,32)',"
                                "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
                                "-colorspace", "bt709", "-c:v", "libx264", "-bf", "2", "-g", "25", clip}));
    ASSERT_TRUE(clipInSlot(0, clip));
    toProgram("CLIP 1");
    const QString screen = package("screen", "create RectangleShape - Window {" + placed(0, 0, kW / 2, kH) + ", " +
                                                 flat("#ff303030") + ", " + onSlot(LayoutType::Clip, 0) + "}");
    Kinet* scene = sceneInSlot(0, screen);
    ASSERT_NE(scene, nullptr);

    bool alone = false;
    bool keyed = false;
    qint64 direct = 0;
    const QString recorded = record([&] {
        alone = apptest::waitUntil([&] { return engine->framesDirect() > 5; }, 20000);
        if (!alone)
            return;
        // No view shows the clip (the window is put away): the road leaves its texture out.
        window->hide();
        const qint64 hidden = engine->framesDirect();
        if (!apptest::waitUntil([&] { return !window->isVisible() && engine->framesDirect() > hidden + 5; }, 20000))
            return;
        engine->setPreview(1, scene, true);
        engine->startProgram(1, true);
        keyed = apptest::waitUntil([&] { return engine->transition(1)->programMedia() == scene; }, 20000);
        const qint64 from = engine->framesRendered();
        direct = engine->framesDirect();
        EXPECT_TRUE(apptest::waitUntil([&] { return engine->framesRendered() - from >= 75; }, 30000))
            << "the engine draws on";
        direct = engine->framesDirect() - direct;
    });
    ASSERT_TRUE(alone) << "the lone clip on program takes the direct road while it is recorded";
    ASSERT_TRUE(keyed) << "the title is keyed over the clip";
    ASSERT_FALSE(recorded.isEmpty());
    const QString raw = folder.filePath("recorded.rgb");
    ASSERT_TRUE(tqtest::ffmpeg({"-v", "error", "-i", recorded, "-f", "rawvideo", "-pix_fmt", "rgb24", raw}));
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    const int size = kW * kH * 3;
    // The picture number a part of a frame shows (its middle's grey / 8).
    auto number = [&](int from, int x) {
        long sum = 0;
        for (int y = kH / 2 - 4; y < kH / 2 + 4; ++y)
            for (int dx = -4; dx < 4; ++dx)
                sum += quint8(all[from + (y * kW + x + dx) * 3 + 1]);
        return int(std::lround(sum / 64.0 / 8.0));
    };
    std::vector<int> shown;
    std::vector<int> program;
    for (int from = 0; from + size <= all.size(); from += size) {
        shown.push_back(number(from, kW / 4));
        program.push_back(number(from, kW * 3 / 4));
    }
    ASSERT_GE(program.size(), 40u);
    // The title shows the picture the clip shows beside it, or the one before, from the key on.
    int behind = 0;
    QString seen;
    for (size_t i = 10; i < program.size(); ++i) {
        const int lag = ((program[i] - shown[i]) % 32 + 32) % 32;
        behind += lag > 1 ? 1 : 0;
        seen += QString(" %1/%2").arg(shown[i]).arg(program[i]);
    }
    EXPECT_EQ(behind, 0) << "title/clip pictures:" << qPrintable(seen) << "; frames on the direct road " << direct;
    EXPECT_NE(shown[10], shown.back()) << "the title's picture of the clip moves on";
}
