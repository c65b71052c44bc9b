// The scene player: loading a project (and failing without side effects), time scaling of the
// scene, its keyframes and its objects, play-position reports and the single end of play,
// switching scenes without writing a play-only file, and the sound mix of the scene's sources
// (each once, only while the engine still lists them, never past either buffer).

#include "EngineSourceFixture.h"
#include <QElapsedTimer>
#include "testsupport/LogCapture.h"
#include "libkinetstudio/tests/SceneFileSupport.h"
#include "libkinetstudio/io/SceneSerializer.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/media/BaseKinet.h"
#include "libkinetstudio/media/ImageEditor.h"
#include "libkinetstudio/media/VideoCaptureEditor.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/tests/ToneSource.h"
#include "testsupport/ImageCompare.h"
#include "libcommon/gl/GLWrappers.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QResource>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>
#include <memory>

using namespace KStudio;

namespace {

struct Reports : IPlayStatusCallback {
    void positionCallback(double seconds, bool flag) override
    {
        positions.append(seconds);
        flags = flags || flag;
    }
    void endPlayCallback() override { ++ends; }
    QList<double> positions;
    bool flags = false;
    int ends = 0;
};

MediaPreset scenePreset(const QString& path)
{
    MediaPreset p;
    p.videoOutput()->width = 64;
    p.videoOutput()->height = 36;
    p.mediaInfo()->kind = EnumType::MediaScene;
    p.mediaInfo()->url = path;
    return p;
}

// A project of one 100-frame scene holding a group keyed on its rotation at 0, 30 and 31 and
// a second scene; with keyframes false the first scene has none.
QString writeProject(LibKinetStudio& library, const QString& path, bool keyframes, QStringList* sceneNames = nullptr)
{
    StudioTest::Canvas canvas(64, 36);
    StudioTest::Doc d(library);
    d.newScene();
    d.scene->setDuration(100);
    d.scene->setEndSceneFrame(99);
    BaseEditor* group = d.create("Group", d.scene, "Logo");
    if (keyframes) {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        d.doc->createEditorObject(group, "KeyframeManager", map, false, true, true);
        for (int frame : {0, 30, 31}) {
            d.scene->setCurrentSceneFrame(frame);
            group->addKeyframe(306, true);
        }
        d.scene->setCurrentSceneFrame(0);
    }
    SceneEditor* second = d.doc->createScene(false, true, QSizeF(64, 36));
    if (sceneNames)
        *sceneNames = QStringList{d.scene->name(), second->name()};
    d.doc->setCurrentScene(d.scene);
    if (!d.doc->saveScene(path))
        return QString();
    return path;
}

QList<int> keyframeFrames(BaseEditor* object)
{
    QList<int> frames;
    for (BaseLayer* k : object->keyframes(306))
        frames.append(static_cast<BaseKeyframeEditor*>(k)->keyframe());
    std::sort(frames.begin(), frames.end());
    return frames;
}

BaseEditor* firstObject(SceneEditor* scene)
{
    for (BaseLayer* layer : scene->displayChildren())
        if (auto* object = dynamic_cast<BaseEditor*>(layer))
            if (!object->isKeyframeType())
                return object;
    return nullptr;
}

class ScenePlayer : public ::testing::Test {
protected:
    void SetUp() override { dir = tqtest::scratchDir(); }
    std::unique_ptr<BaseKinet> loaded(const QString& path, bool manageTimeline = true, bool playOnly = true)
    {
        MediaPreset p = scenePreset(path);
        auto player = std::make_unique<BaseKinet>(p, playOnly);
        if (!player->loadMedia(manageTimeline))
            return nullptr;
        return player;
    }

    LibKinetStudio library;
    StudioTest::Canvas canvas{64, 36};
    std::unique_ptr<QTemporaryDir> dir;
};

TEST_F(ScenePlayer, TimeScaleStretchesTheSceneItsObjectsAndTheirKeyframes)
{
    const QString file = writeProject(library, dir->filePath("anim.ksprj"), true);
    ASSERT_FALSE(file.isEmpty());
    auto player = loaded(file);
    ASSERT_TRUE(player);
    SceneEditor* scene = player->scene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(player->baseDuration(), 100);
    BaseEditor* group = firstObject(scene);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(keyframeFrames(group), QList<int>({0, 30, 31}));

    struct Row {
        double scale;
        int duration, end, objectEnd;
        QList<int> keyframes;
    } rows[] = {
        {2.0, 200, 199, 199, {0, 60, 62}},
        {0.5, 50, 50, 50, {0, 15, 16}}, // 0.5 is not above 0.5; 15.5 rounds up
        {1.0, 100, 99, 99, {0, 30, 31}},
        {2.0, 200, 199, 199, {0, 60, 62}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.scale);
        scene->setCurrentSceneFrame(7);
        player->setTimeScale(r.scale);
        EXPECT_EQ(scene->duration(), r.duration);
        EXPECT_EQ(scene->endSceneFrame(), r.end);
        EXPECT_EQ(group->endFrame(), r.objectEnd);
        EXPECT_EQ(keyframeFrames(group), r.keyframes);
        EXPECT_EQ(scene->currentSceneFrame(), 0);
    }
    // The value already applied changes nothing, not even the current frame.
    scene->setCurrentSceneFrame(7);
    player->setTimeScale(2.0);
    EXPECT_EQ(scene->currentSceneFrame(), 7);
}

// Keyframes and objects deleted between two scales are never reached again, and a keyframe
// made later is scaled from its own frame, also when it takes a deleted keyframe's memory.
// Scene type 1 keeps the timings taken at load; any other type takes them again each time.
TEST_F(ScenePlayer, TimeScaleFollowsOnlyWhatTheDocumentStillHolds)
{
    struct Row {
        int sceneType;
        QList<int> afterDelete;
    } rows[] = {
        {0, {0, 16, 25}}, // the new keyframe stood on 50 when the player first saw it
        {1, {0, 16, 50}}, // made after load: not in the kept timings, so left where it is
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sceneType);
        const QString file = writeProject(library, dir->filePath(QString("anim%1.ksprj").arg(r.sceneType)), true);
        ASSERT_FALSE(file.isEmpty());
        auto player = loaded(file);
        ASSERT_TRUE(player);
        SceneManager* doc = player->sceneManager();
        SceneEditor* scene = player->scene();
        doc->rootEditor()->setSceneType(r.sceneType);
        BaseEditor* group = firstObject(scene);
        ASSERT_NE(group, nullptr);
        player->setTimeScale(2.0);
        ASSERT_EQ(keyframeFrames(group), QList<int>({0, 60, 62}));

        BaseKeyframeEditor* doomed = nullptr;
        for (BaseLayer* k : group->keyframes(306))
            if (static_cast<BaseKeyframeEditor*>(k)->keyframe() == 60)
                doomed = static_cast<BaseKeyframeEditor*>(k);
        ASSERT_NE(doomed, nullptr);
        doc->destroyEditorObject(doomed, false);
        scene->setCurrentSceneFrame(50);
        group->addKeyframe(306, true);
        ASSERT_EQ(keyframeFrames(group), QList<int>({0, 50, 62}));

        player->setTimeScale(0.5);
        EXPECT_EQ(keyframeFrames(group), r.afterDelete);
        EXPECT_EQ(group->endFrame(), 50);

        // With the object itself gone only the scene's own timing is left to change.
        doc->destroyEditorObject(group, false);
        player->setTimeScale(1.0);
        EXPECT_EQ(scene->duration(), 100);
        EXPECT_EQ(scene->endSceneFrame(), 99);
        EXPECT_EQ(firstObject(scene), nullptr);
    }
}

TEST_F(ScenePlayer, PlayingReportsEachFrameAndEndsOnce)
{
    const QString file = writeProject(library, dir->filePath("anim.ksprj"), true);
    auto player = loaded(file);
    ASSERT_TRUE(player);
    SceneEditor* scene = player->scene();
    Reports reports;
    player->addPlayStatusCallback(&reports);
    player->addPlayStatusCallback(&reports); // kept once
    player->play(false);
    int frames = 0;
    while (player->playState() == 2 && frames < 1000) {
        player->render(25.0, false);
        ++frames;
    }
    ASSERT_EQ(reports.positions.size(), 99);
    for (int i = 0; i < reports.positions.size(); ++i)
        ASSERT_NEAR(reports.positions[i], (i + 1) * 0.04, 1e-9) << i;
    EXPECT_FALSE(reports.flags);
    EXPECT_EQ(reports.ends, 1);
    EXPECT_EQ(frames, 100) << "the frame that stands on the end frame stops";
    EXPECT_EQ(scene->currentSceneFrame(), 99);

    // From the end frame a managed timeline starts again at 0; reverse at the start ends at once.
    reports = Reports();
    player->play(false);
    EXPECT_EQ(scene->currentSceneFrame(), 0);
    player->play(true); // playing: only the direction changes
    player->render(25.0, false);
    EXPECT_EQ(player->playState(), 0);
    EXPECT_EQ(reports.ends, 1);

    // Removed wherever it stands, it hears nothing more.
    player->removePlayStatusCallback(&reports);
    player->play(false);
    player->render(25.0, false);
    EXPECT_TRUE(reports.positions.isEmpty());

    // Loaded without a managed timeline, a scene on its end frame stops on the next frame.
    auto unmanaged = loaded(file, false);
    ASSERT_TRUE(unmanaged);
    unmanaged->scene()->setCurrentSceneFrame(unmanaged->scene()->endSceneFrame());
    Reports again;
    unmanaged->addPlayStatusCallback(&again);
    unmanaged->play(false);
    unmanaged->render(25.0, false);
    EXPECT_EQ(again.ends, 1);
    EXPECT_EQ(unmanaged->playState(), 0);
}

TEST_F(ScenePlayer, AStillSceneRunsForThePresetsDurationThenStops)
{
    MediaPreset p = scenePreset(QString());
    BaseKinet player(p, true);
    ASSERT_TRUE(player.newScene());
    ASSERT_FALSE(player.scene()->isAnimation());
    EXPECT_DOUBLE_EQ(player.duration(), 10.0);
    EXPECT_EQ(player.boundingRect(), QRect(0, 0, 64, 36));
    Reports reports;
    player.addPlayStatusCallback(&reports);
    player.play(false);
    int frames = 0;
    while (player.playState() == 2 && frames < 2000) {
        player.render(50.0, false);
        ++frames;
    }
    EXPECT_NEAR(frames, 501, 2);
    ASSERT_GE(reports.positions.size(), 2);
    EXPECT_NEAR(reports.positions[0], 0.02, 1e-9);
    EXPECT_NEAR(reports.positions[1], 0.04, 1e-9);
    EXPECT_EQ(reports.ends, 1);
    EXPECT_DOUBLE_EQ(player.elapsed(), 0.0);
}

TEST_F(ScenePlayer, AFailedLoadLeavesTheSharedCanvasAlone)
{
    StudioTest::Canvas other(100, 50);
    QFile garbage(dir->filePath("garbage.ksprj"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a scene document");
    garbage.close();
    struct Case {
        const char* name;
        QString path;
        int kind;
        bool manager;
    } cases[] = {
        {"another source kind", garbage.fileName(), EnumType::MediaStream, false},
        {"an unreadable path", dir->filePath("missing.ksprj"), EnumType::MediaScene, true},
        {"a file that holds no scene", garbage.fileName(), EnumType::MediaScene, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaPreset p = scenePreset(c.path);
        p.mediaInfo()->kind = c.kind;
        BaseKinet player(p, true);
        EXPECT_FALSE(player.loadMedia(true));
        EXPECT_FALSE(player.isLoaded());
        EXPECT_EQ(player.sceneManager() != nullptr, c.manager);
        EXPECT_EQ(GraphicsScene::canvasSize(), QSize(100, 50));
        EXPECT_FALSE(player.decodeVideo(nullptr)) << "a player that is not loaded draws nothing";
        EXPECT_EQ(player.texture(), nullptr);
    }
}

TEST_F(ScenePlayer, SwitchingScenesWritesOnlyAnEditingPlayersFile)
{
    QStringList names;
    const QString file = writeProject(library, dir->filePath("two.ksprj"), false, &names);
    ASSERT_EQ(names.size(), 2);
    auto bytes = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const QByteArray before = bytes();
    {
        auto onAir = loaded(file, true, true);
        ASSERT_TRUE(onAir);
        EXPECT_TRUE(onAir->setCurrentScene(names[1]));
        EXPECT_EQ(onAir->scene()->name(), names[1]);
        EXPECT_FALSE(onAir->setCurrentScene("no such scene"));
        EXPECT_EQ(onAir->scene()->name(), names[1]);
    }
    EXPECT_EQ(bytes(), before) << "a play-only player never writes";
    {
        auto editing = loaded(file, true, false);
        ASSERT_TRUE(editing);
        EXPECT_TRUE(editing->setCurrentScene(names[1]));
    }
    EXPECT_NE(bytes(), before) << "the switch is saved (the last scene)";
    // A save that fails is reported.
    QFile::setPermissions(file, QFile::ReadOwner);
    if (QFileInfo(dir->path()).isWritable() && ::geteuid() != 0) {
        auto editing = loaded(file, true, false);
        ASSERT_TRUE(editing);
        EXPECT_FALSE(editing->setCurrentScene(names[0]));
    }
}

// Sound, with the real engine: the scene's sources are tone sources that fill their buffers
// with a constant.
class ScenePlayerSound : public StudioTest::EngineSourceTest {
protected:
    void SetUp() override
    {
        EngineSourceTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        engine->registry()->setCreator(EnumType::MediaCapture, [this](MediaPreset& p) -> Media* {
            auto* tone = new tqtest::ToneSource(1000 * int(tones.size() + 1), 0.0);
            *tone->mediaPreset() = p;
            tones.push_back(tone);
            return tone;
        });
        MediaPreset p = scenePreset(QString());
        player = std::make_unique<BaseKinet>(p, false);
        ASSERT_TRUE(player->newScene());
    }
    void TearDown() override
    {
        player.reset();
        EngineSourceTest::TearDown();
    }
    VideoCaptureEditor* object(const QString& device, bool reference, bool sound)
    {
        MediaPreset preset = StudioTest::cameraPreset(project, device);
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("reference", PropertyValue{PT_BOOL, reference, QString()});
        map.insert("mediaPreset", PropertyValue{PT_MEDIA_PRESET, QVariant::fromValue(preset), QString()});
        auto* made = dynamic_cast<VideoCaptureEditor*>(
            player->sceneManager()->createEditorObject(player->scene(), "VideoCapture", map, false, true, true));
        if (made)
            made->setSound(sound);
        return made;
    }
    int16_t sampleAt(int byte) const
    {
        return *reinterpret_cast<const int16_t*>(player->audioBuffer() + byte);
    }

    std::unique_ptr<BaseKinet> player;
    std::vector<tqtest::ToneSource*> tones;
};

TEST_F(ScenePlayerSound, EachSourceIsMixedOnceWithinBothBuffers)
{
    VideoCaptureEditor* a = object("camA", false, true);
    VideoCaptureEditor* a2 = object("camA", true, true); // the same source, shown twice
    VideoCaptureEditor* quiet = object("camB", false, false);
    ASSERT_TRUE(a && a2 && quiet);
    ASSERT_EQ(a->media(), a2->media());
    ASSERT_EQ(tones.size(), 2u);
    for (auto* tone : tones)
        tone->decodeAudio(tqtest::ToneSource::kBufferBytes);

    player->render(25.0, false); // publishes the scene's sound sources
    player->decodeAudio(4096);
    EXPECT_EQ(player->mixedSources(), 1) << "once, and not the source without sound";
    EXPECT_EQ(sampleAt(0), 1000);
    EXPECT_EQ(sampleAt(4094), 1000);

    // A device block larger than both buffers: the buffer grows outside the callback, and the
    // mix never reads past the source's buffer.
    const int big = 8192;
    player->decodeAudio(big);
    EXPECT_GE(player->audioBufferBytes(), 6400);
    player->setAudioBlockBytes(big);
    ASSERT_EQ(player->audioBufferBytes(), big);
    player->decodeAudio(big);
    EXPECT_EQ(sampleAt(6398), 1000);
    EXPECT_EQ(sampleAt(6400), 0) << "beyond the source's buffer stays silent";

    // An object deleted between frames: its source is no longer listed and is skipped before
    // the next frame publishes the scene again.
    player->sceneManager()->destroyEditorObject(a, false);
    player->sceneManager()->destroyEditorObject(a2, false);
    player->decodeAudio(4096);
    EXPECT_EQ(player->mixedSources(), 0);
    EXPECT_EQ(sampleAt(0), 0);
}

// End to end: the player on program in the real engine, recorded to a file that ffmpeg decodes.
class ScenePlayerOnProgram : public StudioTest::EngineSourceTest {};

TEST_F(ScenePlayerOnProgram, APackagedPictureGoesOnAirAndIntoTheRecording)
{
    auto dir = tqtest::scratchDir();
    // The picture: quadrants red, green / blue, white; packed under its file name while the
    // scene names it by a path that exists nowhere.
    QImage picture(kW, kH, QImage::Format_ARGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            picture.setPixel(x, y, y < kH / 2 ? (x < kW / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                              : (x < kW / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    const QString logo = dir->filePath("logo.png");
    ASSERT_TRUE(picture.save(logo));
    const QString package = dir->filePath("show.ksprj");
    {
        MediaPreset stored(project);
        stored.mediaInfo()->kind = EnumType::MediaImage;
        stored.mediaInfo()->url = "/nonexistent/a/logo.png";
        auto* image = make<ImageEditor>("Image", &stored, QRectF(-kW / 2, -kH / 2, kW, kH));
        ASSERT_NE(image, nullptr);
        image->setPosition(QPointF(kW / 2, kH / 2));
        ASSERT_TRUE(d->doc->addMediaPath(logo));
        ASSERT_TRUE(d->doc->saveScene(package)) << qPrintable(d->doc->lastError());
    }
    d.reset();
    QFile::remove(logo);
    // The studio keeps an opened package's files visible while it plays.
    ASSERT_TRUE(QResource::registerResource(package));

    MediaPreset p = scenePreset(package);
    auto* player = new BaseKinet(p, true);
    ASSERT_TRUE(player->loadMedia(true));
    engine->addMedia(player);
    engine->setProgram(0, player);
    engine->fadeToBlack(false, 0.04);

    const QString folder = dir->filePath("rec");
    QDir().mkpath(folder);
    engine->addRecordingProfile(enginetest::mp4Profile(folder, kW, kH, "rec %C"));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(enginetest::waitFor([&] { return engine->isRecording(); }));
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(enginetest::tickEngine(*engine, view));
        QCoreApplication::processEvents();
    }
    engine->stopRecording();
    engine->setProgram(0, nullptr);
    ASSERT_TRUE(enginetest::tickEngine(*engine, view));
    engine->deleteMedia(&owner, player); // the engine's last reference: it leaves the list and goes
    QResource::unregisterResource(package);

    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString frame = dir->filePath("frame.png");
    ASSERT_TRUE(tqtest::ffmpeg({"-i", folder + "/" + files[0], "-vf", "select=gte(n\\,15)", "-frames:v", "1", frame}));
    QImage decoded(frame);
    ASSERT_EQ(decoded.size(), QSize(kW, kH));
    struct Spot {
        int x, y;
        QRgb colour;
    } spots[] = {{8, 5, qRgb(255, 0, 0)},
                 {kW - 8, 5, qRgb(0, 255, 0)},
                 {8, kH - 5, qRgb(0, 0, 255)},
                 {kW - 8, kH - 5, qRgb(255, 255, 255)}};
    for (const Spot& s : spots) {
        const QRgb got = decoded.pixel(s.x, s.y);
        EXPECT_LE(std::abs(qRed(got) - qRed(s.colour)) + std::abs(qGreen(got) - qGreen(s.colour)) +
                      std::abs(qBlue(got) - qBlue(s.colour)),
                  90)
            << s.x << "," << s.y << " " << std::hex << got;
    }
}

// The player's frame through both copy paths of the texture manager: the direct flipped blit,
// and the one through an intermediate frame-buffer that AMD and ATI graphics take.
TEST_F(ScenePlayerOnProgram, TheFrameIsTheSameThroughEitherCopyPath)
{
    auto dir = tqtest::scratchDir();
    QImage picture(kW, kH, QImage::Format_ARGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            picture.setPixel(x, y, y < kH / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    ASSERT_TRUE(picture.save(dir->filePath("p.png")));
    QList<QImage> frames;
    for (int vendor : {int(TextureManager::VendorOther), int(TextureManager::VendorAmd)}) {
        SCOPED_TRACE(vendor);
        engine->textureManager()->setVendorClass(vendor);
        MediaPreset p = scenePreset(QString());
        auto* player = new BaseKinet(p, true);
        ASSERT_TRUE(player->newScene());
        MediaPreset source(project);
        source.mediaInfo()->kind = EnumType::MediaImage;
        source.mediaInfo()->url = dir->filePath("p.png");
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("mediaPreset", PropertyValue{PT_MEDIA_PRESET, QVariant::fromValue(source), QString()});
        auto* image = dynamic_cast<NodeEditor*>(
            player->sceneManager()->createEditorObject(player->scene(), "Image", map, false, true, true));
        ASSERT_NE(image, nullptr);
        image->setPosition(QPointF(kW / 2, kH / 2));
        ASSERT_TRUE(enginetest::waitFor([&] { return !image->nativeRect().isEmpty(); }));
        engine->addMedia(player);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(enginetest::tickEngine(*engine, view));
        ASSERT_NE(player->texture(), nullptr);
        tqtest::GLTestContext::shared()->makeCurrent();
        frames.append(tqtest::readFramebuffer(player->texture()->textureFbo()));
        engine->deleteMedia(&owner, player);
    }
    engine->textureManager()->setVendorClass(TextureManager::VendorOther);
    ASSERT_EQ(frames.size(), 2);
    // Stored bottom-up, as every engine texture: the picture's top rows are the last ones read.
    QString why;
    EXPECT_TRUE(tqtest::pixelClose(frames[0], kW / 2, kH - 4, 255, 0, 0, 255, 10, &why)) << qPrintable(why);
    EXPECT_TRUE(tqtest::pixelClose(frames[0], kW / 2, 3, 0, 0, 255, 255, 10, &why)) << qPrintable(why);
    EXPECT_EQ(frames[1], frames[0]);
}

// A scene of groups nested 3,000 deep plays on program: it loads in bounded time and its frames
// are drawn; one nested past the limit is refused with its reason, and the player stays empty.
TEST_F(ScenePlayerOnProgram, DeeplyNestedGroupsLoadAndPlayAndADeeperSceneIsRefused)
{
    auto dir = tqtest::scratchDir();
    const QString nested = dir->filePath("nested.scene");
    const QString deeper = dir->filePath("deeper.scene");
    ASSERT_TRUE(StudioTest::writeBytes(nested, StudioTest::groupsFile(3000, true)));
    ASSERT_TRUE(StudioTest::writeBytes(deeper, StudioTest::groupsFile(SceneSerializer::MaxNestingDepth + 1, true)));

    QElapsedTimer timer;
    timer.start();
    MediaPreset p = scenePreset(nested);
    auto* player = new BaseKinet(p, true);
    ASSERT_TRUE(player->loadMedia(true));
    EXPECT_LT(timer.elapsed(), 30000) << "minutes before";
    ASSERT_TRUE(player->sceneManager()->findObjectName("G2999", 0));
    engine->addMedia(player);
    engine->setProgram(0, player);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(enginetest::tickEngine(*engine, view));
    EXPECT_NE(player->texture(), nullptr);
    engine->setProgram(0, nullptr);
    ASSERT_TRUE(enginetest::tickEngine(*engine, view));
    engine->deleteMedia(&owner, player);

    tqtest::LogCapture log;
    MediaPreset q = scenePreset(deeper);
    BaseKinet refused(q, true);
    EXPECT_FALSE(refused.loadMedia(true));
    EXPECT_FALSE(refused.isLoaded());
    EXPECT_TRUE(tqtest::LogCapture::has(QtWarningMsg, QString("objects nest deeper than %1 levels below their scene")
                                                          .arg(SceneSerializer::MaxNestingDepth)))
        << qPrintable(tqtest::LogCapture::all());
}

} // namespace
