// The switcher view composes moving pictures at its own pace, well below the program's rate,
// and a change on the buses at once; meanwhile the program records every frame: the recording
// decoded with the ffmpeg tool is upright, holds one frame per project frame and the tone whole.
// A lone clip on program is drawn by the monitors themselves, at their own size where they show
// it well below its own.

#include "app/render/NormalItem.h"
#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "app/render/ViewPace.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/PulsedProgramFixture.h"
#include "app/window/WindowManager.h"
#include "libcommon/image/ImageOps.h"
#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/image/Image.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "testsupport/BeepsAndPictures.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

TEST(ViewPaceRule, MovingPicturesWaitTheirTurnAndBusChangesGoAtOnce)
{
    struct Case {
        qint64 since;
        bool newPicture;
        bool busChange;
        int wait;
    };
    const Case cases[] = {
        {-1, false, false, 0},                                    // the first picture
        {0, true, false, ViewPace::kMovingMs},                    // a new frame right after one was shown
        {ViewPace::kMovingMs / 2, true, false, ViewPace::kMovingMs - ViewPace::kMovingMs / 2},
        {ViewPace::kMovingMs, true, false, 0},                    // its turn
        {5, true, true, 0},                                       // a cut goes at once
        {5, false, true, 0},
        {10, false, false, ViewPace::kStillMs - 10},              // nothing new: the view's own drawing
        {ViewPace::kStillMs + 40, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.since << " ms, new " << c.newPicture << ", bus " << c.busChange);
        EXPECT_EQ(ViewPace::wait(c.since, c.newPicture, c.busChange), c.wait);
    }
    EXPECT_LT(ViewPace::kMovingFps, 25) << "below every project rate";
}

// A view whose copy the engine's next frame makes asks for it a frame before its turn, where the
// copy reaching it some milliseconds into a frame would otherwise make it wait a frame more and
// show a picture every third frame of a 30 fps project in place of every other.
TEST(ViewPaceRule, ACopyIsAskedForByTheFrameBeforeItsTurn)
{
    struct Case {
        qint64 since;
        double rate;
        bool due;
    };
    const Case cases[] = {
        {-1, 30.0, true},                            // nothing shown yet
        {5, 30.0, false},                            // just shown: two frames to go
        {ViewPace::kMovingMs - 33 - 12, 30.0, true}, // the frame before its turn, the copy 12 ms late
        {ViewPace::kMovingMs - 50, 30.0, true},
        {ViewPace::kMovingMs - 51, 30.0, false},
        {ViewPace::kMovingMs - 25, 60.0, true},
        {ViewPace::kMovingMs - 26, 60.0, false},     // two frames off at 60
        {ViewPace::kMovingMs - 60, 25.0, true},
        {ViewPace::kMovingMs + 40, 30.0, true},      // late
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.since << " ms at " << c.rate);
        EXPECT_EQ(ViewPace::copyDue(c.since, c.rate), c.due);
    }
}

// A change on the buses goes at once with the frames that can first show it, judged by the buses'
// state each frame was begun and done on: a frame begun on a new state, and a frame the change
// landed in while it was drawn (it may show the buses as they were, or the change, in part even)
// with the one after it; the view's pace again once it has shown a frame begun and done on the
// state the newest frame was.
TEST(ViewPaceRule, ABusChangeGoesAtOnceWithTheFramesThatCanFirstShowIt)
{
    // A frame: its mixed-frame count and the buses' state as it began and once it was mixed.
    const auto frame = [](qint64 mixed, quint64 before, quint64 after) { return MixedFrame{mixed, before, after}; };
    const MixedFrame none;
    struct Look {
        MixedFrame newest;
        MixedFrame shown; // the frame of the picture last shown
        bool atOnce;
    };
    struct Case {
        const char* name;
        std::vector<Look> looks;
    };
    const Case cases[] = {
        {"the first picture, then nothing changes",
         {{frame(3, 7, 7), none, true}, {frame(4, 7, 7), frame(3, 7, 7), false}, {frame(6, 7, 7), frame(4, 7, 7), false}}},
        {"a change between two frames: the first frame begun on it",
         {{frame(10, 7, 7), frame(8, 7, 7), false}, {frame(11, 9, 9), frame(10, 7, 7), true},
          {frame(12, 9, 9), frame(11, 9, 9), false}}},
        {"a change that landed in a frame after its mix read the buses: it and the next one",
         {{frame(11, 7, 9), frame(10, 7, 7), true}, {frame(12, 9, 9), frame(11, 7, 9), true},
          {frame(13, 9, 9), frame(12, 9, 9), false}}},
        {"a frame shown already: not again",
         {{frame(11, 7, 9), frame(11, 7, 9), false}, {frame(12, 9, 9), frame(12, 9, 9), false}}},
        {"frames mixed while the view composed: the newest",
         {{frame(13, 9, 9), frame(10, 7, 7), true}, {frame(14, 9, 9), frame(13, 9, 9), false}}},
        {"a second change: its own frames",
         {{frame(20, 9, 9), frame(19, 9, 9), false}, {frame(21, 9, 5), frame(19, 9, 9), true},
          {frame(22, 5, 5), frame(21, 9, 5), true}, {frame(23, 5, 5), frame(22, 5, 5), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.looks.size(); ++i) {
            const Look& l = c.looks[i];
            EXPECT_EQ(ViewPace::busChanged(l.newest, l.shown), l.atOnce) << "look " << i;
        }
    }
}

bool makeClip(const QString& path, int seconds, const QString& quadrant = QStringLiteral("160x90"));

class ViewPaceLive : public apptest::PulsedProgramTest {
protected:
    static constexpr int kRate = 30;

    void TearDown() override
    {
        if (engine && layer) {
            engine->setProgram(1, nullptr);
            engine->setPreview(1, nullptr, false);
            engine->deleteMedia(&owner, layer);
            layer = nullptr;
        }
        if (engine && movie) {
            engine->setProgram(0, nullptr);
            if (movieSlot)
                movieSlot->setMedia(nullptr);
            engine->deleteMedia(&owner, movie);
            movie = nullptr;
        }
        apptest::PulsedProgramTest::TearDown();
    }

    // The clip in slot (the first camera slot unless told), that slot on program, playing.
    bool clipOnProgram(const QString& clip, MediaGroup* slot = cameraSlot())
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaStream;
        p.mediaInfo()->url = clip;
        movie = engine->createMedia(&owner, p, false);
        auto* player = dynamic_cast<Movie*>(movie);
        if (!player)
            return false;
        player->createThread();
        if (!apptest::waitUntil([&] { return player->isReady(); }, 20000))
            return false;
        movieSlot = slot;
        slot->setMedia(movie);
        engine->setProgram(0, slot);
        player->play(false);
        return true;
    }

    // The main window's switcher view and its tiled renderer (view set when given); null where
    // the window has none.
    static NormalRenderer* switcherTiles(RenderViewGL** view = nullptr)
    {
        RenderViewGL* shown = WindowManager::instance() ? WindowManager::instance()->renderer() : nullptr;
        if (view)
            *view = shown;
        return shown && !shown->renderers().isEmpty() ? dynamic_cast<NormalRenderer*>(shown->renderers().first())
                                                      : nullptr;
    }

    // A 1280x720 clip of the quadrants, seconds long, in folder, on program: an HD picture, as the
    // encoders' pictures are packed (the direct road takes no other), scaled to the canvas.
    bool hdClipOnProgram(const QTemporaryDir& folder, int seconds)
    {
        const QString clip = folder.filePath("quadrants720.mp4");
        return makeClip(clip, seconds, QStringLiteral("640x360")) && clipOnProgram(clip);
    }

    CodecPreset* profile(const QString& folder)
    {
        auto* p = new CodecPreset;
        *p->container() = "mp4";
        p->videoCodec()->codec = "H264";
        p->videoCodec()->width = 320;
        p->videoCodec()->height = 180;
        p->videoCodec()->frameRate = kRate;
        p->videoCodec()->bitRate = 1000;
        p->audioCodec()->enabled = true;
        p->audioCodec()->codec = "AAC";
        p->audioCodec()->bitRate = 128;
        p->audioCodec()->sampleRate = 48000;
        *p->processing() = *engine->projectPreset()->processing();
        *p->videoOutput() = *engine->projectPreset()->videoOutput();
        *p->audioOutput() = *engine->projectPreset()->audioOutput();
        p->local()->enabled = true;
        p->local()->path = folder;
        p->local()->fileTag = "pace %C";
        p->presetName = "Pace";
        return p;
    }

    Media* movie = nullptr;
    MediaGroup* movieSlot = nullptr;
    Media* layer = nullptr;
};

// Quadrants (red, green / blue, white) of quadrant's size with a 1 kHz tone.
bool makeClip(const QString& path, int seconds, const QString& quadrant)
{
    // The quadrants' colours coded with the HD matrix the engine reads the clip with, so that
    // each comes out as it went in (the default matrix would give colours outside what RGB holds).
    QStringList args;
    for (const char* colour : {"0xFF0000", "0x00FF00", "0x0000FF", "0xFFFFFF"})
        args << "-f" << "lavfi" << "-i"
             << QString("color=c=%1:s=%2:r=30:d=%3,format=rgb24").arg(colour, quadrant).arg(seconds);
    args << "-f" << "lavfi" << "-i" << QString("sine=frequency=1000:sample_rate=48000:duration=%1").arg(seconds)
         << "-filter_complex"
         << "[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p[v]"
         << "-map" << "[v]" << "-colorspace" << "bt709"
         << "-map" << "4:a" << "-c:v" << "libx264" << "-bf" << "2" << "-g" << "30" << "-c:a" << "aac" << path;
    return tqtest::ffmpeg(args);
}

double streamLength(const QJsonObject& probe, const QString& kind)
{
    for (const QJsonValue& s : probe.value("streams").toArray())
        if (s.toObject().value("codec_type").toString() == kind)
            return s.toObject().value("duration").toString().toDouble();
    return -1.0;
}

TEST_F(ViewPaceLive, TheRecordingKeepsEveryFrameWhileTheViewDrawsAtItsPaceAndACutAtOnce)
{
    constexpr int kSeconds = 6;
    ASSERT_NO_FATAL_FAILURE(startProgram("pace.tqprj", kRate));
    WindowManager* window = WindowManager::instance();
    ASSERT_TRUE(window->isVisible());
    RenderViewGL* view = window->renderer();
    ASSERT_NE(view, nullptr);
    auto dir = tqtest::scratchDir();
    const QString clip = dir->filePath("quadrants.mp4");
    ASSERT_TRUE(makeClip(clip, kSeconds + 10));
    ASSERT_TRUE(clipOnProgram(clip));
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return engine->framesRendered() > 1 && !engine->isFading() && engine->programOpacity() >= 1.0; }, 20000))
        << "the start's fade-in ends";

    engine->addRecordingProfile(profile(dir->path()));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 20000));
    const qint64 rendered = engine->framesRendered();
    const qint64 mixed = engine->framesMixed();
    const qint64 clipPictures = movie->pictures();
    const qint64 composed = view->composedPictures();
    QElapsedTimer clock;
    clock.start();
    apptest::waitUntil([&] { return clock.elapsed() >= kSeconds * 1000; }, kSeconds * 1000 + 2000);
    const double ran = double(clock.elapsed()) / 1000.0;
    const qint64 frames = engine->framesRendered() - rendered;
    const qint64 newPictures = qint64(movie->pictures()) - clipPictures;
    const qint64 mixes = engine->framesMixed() - mixed;
    const qint64 pictures = view->composedPictures() - composed;
    std::printf("%lld frames drawn, %lld mixed, %lld new pictures of the clip, %lld pictures of the view in %.2f s\n",
                (long long)frames, (long long)mixes, (long long)newPictures, (long long)pictures, ran);
    // A frame whose clip picture is new is mixed, whatever the view does meanwhile; a frame
    // the decoding of a loaded machine gave no new picture shows the last one again, which the
    // recording holds as well (every frame drawn is in it, below). The counts are read as a frame
    // may be between its new picture and its mix.
    EXPECT_GE(mixes, newPictures - 1) << "every new program picture is mixed; " << frames << " frames drawn";
    EXPECT_GT(newPictures, 0) << "the clip plays on program";
    EXPECT_GT(pictures, 5) << "the view follows the program";
    EXPECT_LE(pictures, qint64(ran * ViewPace::kMovingFps) + 3) << "at its own pace, not the program's";

    // A cut shows at once: while moving pictures wait their turn, a change on the buses is
    // composed before it. Only a view that keeps its pace at all can show that.
    const qint64 atOnce = view->busChangePictures();
    for (int i = 0; i < 6 && view->busChangePictures() == atOnce; ++i) {
        engine->setProgram(0, i % 2 == 0 ? nullptr : cameraSlot());
        apptest::waitUntil([] { return false; }, 250);
    }
    engine->setProgram(0, cameraSlot());
    if (double(pictures) >= 0.8 * ran * ViewPace::kMovingFps) {
        EXPECT_GT(view->busChangePictures(), atOnce) << "a cut is composed before the pace would allow";
    }
    apptest::waitUntil([] { return false; }, 500);
    engine->stopRecording();

    const QStringList files = QDir(dir->path()).entryList({"pace*.mp4"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = dir->filePath(files.first());
    const QJsonObject probe = QJsonDocument::fromJson(tqtest::ffprobeJson(file).toUtf8()).object();
    const double videoLength = streamLength(probe, "video");
    const double audioLength = streamLength(probe, "audio");
    EXPECT_GE(videoLength, ran) << "the picture lasts as long as the recording ran";
    EXPECT_NEAR(audioLength, videoLength, 0.2) << "the sound as long as the picture";
    QString counted;
    ASSERT_TRUE(tqtest::runTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                            "stream=nb_read_frames", "-of", "csv=p=0", file},
                                120000, &counted));
    EXPECT_NEAR(counted.trimmed().toDouble() / kRate, videoLength, 2.0 / kRate) << "one frame per frame time";
    EXPECT_GE(counted.trimmed().toLongLong(), frames) << "every program frame is in the recording";
    for (int n : {45, 90, 150}) {
        SCOPED_TRACE(n);
        const QString raw = dir->filePath(QString("frame%1.rgb").arg(n));
        ASSERT_TRUE(tqtest::ffmpeg({"-i", file, "-vf", QString("select=eq(n\\,%1),scale=in_color_matrix=bt709:in_range=tv").arg(n),
                                    "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw}));
        QFile f(raw);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString reason;
        EXPECT_TRUE(enginetest::quadrantsUpright(f.readAll(), 320, 180, &reason)) << reason.toStdString();
    }
    // The tone from the start to the end without a hole, but where the cuts took the clip off.
    for (const auto& s : tqtest::silences(file)) {
        const bool atStart = s.first <= 0.05 && s.second <= 0.3;
        const bool atEnd = s.second >= audioLength - 0.05 && s.first >= audioLength - 0.3;
        const bool inCuts = s.first >= ran - 0.3;
        if (!atStart && !atEnd && !inCuts)
            ADD_FAILURE() << "a silence from " << s.first << " s to " << s.second << " s";
    }
}

// A lone 720p clip on program and preview, recorded on the 180p canvas: the encoders take its
// decoded pictures scaled, neither mix is drawn, and the view draws the clip itself in both
// monitors, upright; taken off program, the clip leaves the program monitor in the next
// pictures. The recording decoded is upright throughout.
TEST_F(ViewPaceLive, ALoneClipIsDrawnByTheMonitorsThemselvesAndRecordedScaled)
{
    ASSERT_NO_FATAL_FAILURE(startProgram("standing.tqprj", kRate));
    RenderViewGL* view = nullptr;
    NormalRenderer* tiles = switcherTiles(&view);
    ASSERT_NE(tiles, nullptr);
    auto dir = tqtest::scratchDir();
    ASSERT_TRUE(hdClipOnProgram(*dir, 14));
    engine->setPreview(0, cameraSlot(), true);
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return engine->framesRendered() > 1 && !engine->isFading() && engine->programOpacity() >= 1.0; }, 20000))
        << "the start's fade-in ends";

    engine->addRecordingProfile(profile(dir->path()));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 20000));
    ASSERT_TRUE(apptest::waitUntil([&] { return engine->programSource() && engine->previewSource(); }, 5000))
        << "the clip stands for both mixes";
    const qint64 rendered = engine->framesRendered();
    const qint64 direct = engine->framesDirect();
    const qint64 mixed = engine->previewMixes();
    // Sixty frames on air (two seconds at the project's rate), however long a busy machine takes.
    EXPECT_TRUE(apptest::waitUntil([&] { return engine->framesRendered() - rendered >= 60; }, 20000))
        << "the engine draws on";
    EXPECT_GE(engine->framesDirect() - direct, engine->framesRendered() - rendered - 2)
        << "every frame went to the encoder scaled, straight from the decoded picture";
    EXPECT_GT(engine->previewMixes() - mixed, 20) << "the preview monitor is told of every new picture";

    QImage picture = view->grabPicture(5000);
    ASSERT_FALSE(picture.isNull());
    QString reason;
    EXPECT_TRUE(enginetest::quadrantsUpright(ImageOps::converted(picture.copy(tiles->programRect()), QImage::Format_RGB32),
                                             &reason))
        << "program monitor: " << reason.toStdString();
    NormalItem* preview = tiles->item(LayoutType::Preview, 0);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(enginetest::quadrantsUpright(
        ImageOps::converted(picture.copy(preview->previewRect()), QImage::Format_RGB32), &reason))
        << "preview monitor: " << reason.toStdString();

    // Both monitors whole to their edges (the program's a copy of the preview's picture where
    // both show the clip): the first and last columns have the colour a few pixels in, but
    // where the view's own frame lies over them (its two outer columns).
    for (const QRect& tile : {tiles->programRect(), preview->previewRect()}) {
        const int y = tile.top() + tile.height() * 3 / 10;
        const int first = std::max(tile.left(), 2), last = std::min(tile.right(), picture.width() - 3);
        for (const auto& [edge, inside] : {std::pair{first, first + 8}, std::pair{last, last - 8}}) {
            const QColor at = picture.pixelColor(edge, y), in = picture.pixelColor(inside, y);
            EXPECT_LE(std::abs(at.red() - in.red()) + std::abs(at.green() - in.green()) + std::abs(at.blue() - in.blue()), 30)
                << "column " << edge << " of the tile at " << tile.x() << ": (" << at.red() << "," << at.green() << ","
                << at.blue() << ") beside (" << in.red() << "," << in.green() << "," << in.blue() << ")";
        }
    }

    engine->setProgram(0, nullptr);
    bool gone = false;
    for (int i = 0; i < 4 && !gone; ++i) {
        const QImage next = view->grabPicture(5000);
        gone = !next.isNull()
               && !enginetest::quadrantsUpright(ImageOps::converted(next.copy(tiles->programRect()), QImage::Format_RGB32),
                                                nullptr);
    }
    EXPECT_TRUE(gone) << "the cut shows on the program monitor";
    EXPECT_EQ(engine->programSource(), nullptr);
    engine->stopRecording();

    const QStringList files = QDir(dir->path()).entryList({"pace*.mp4"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = dir->filePath(files.first());
    for (int n : {15, 45}) {
        SCOPED_TRACE(n);
        const QString raw = dir->filePath(QString("frame%1.rgb").arg(n));
        ASSERT_TRUE(tqtest::ffmpeg({"-i", file, "-vf",
                                    QString("select=eq(n\\,%1),scale=in_color_matrix=bt709:in_range=tv").arg(n),
                                    "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw}));
        QFile f(raw);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(enginetest::quadrantsUpright(f.readAll(), 320, 180, &reason)) << reason.toStdString();
    }
}

// A graphics layer keyed over the lone clip (a still picture of the canvas's size with alpha: an
// opaque yellow box over the red quadrant, a half-transparent white one over the blue) keeps the
// clip on the direct road: the monitors draw the layer over the clip themselves and the recording
// has it laid over the decoded pictures, in every frame. Both show it where it is, in its
// colours and the right way up.
TEST_F(ViewPaceLive, AStillLayerOverTheLoneClipIsDrawnByTheMonitorsAndRecordedWhereItLies)
{
    ASSERT_NO_FATAL_FAILURE(startProgram("layered.tqprj", kRate));
    RenderViewGL* view = nullptr;
    NormalRenderer* tiles = switcherTiles(&view);
    ASSERT_NE(tiles, nullptr);
    auto dir = tqtest::scratchDir();
    ASSERT_TRUE(hdClipOnProgram(*dir, 12));

    const QRect yellow(16, 8, 48, 32), veil(100, 110, 50, 50);
    const QString picture = dir->filePath("layer.png");
    ASSERT_TRUE(tqtest::ffmpeg(
        {"-f", "lavfi", "-i",
         QString("color=c=black@0.0:s=320x180,format=rgba[b];color=c=yellow:s=%1x%2,format=rgba[y];"
                 "color=c=white@0.5:s=%3x%4,format=rgba[w];[b][y]overlay=%5:%6:format=rgb[a];"
                 "[a][w]overlay=%7:%8:format=rgb,format=rgba[out0]")
             .arg(yellow.width()).arg(yellow.height()).arg(veil.width()).arg(veil.height())
             .arg(yellow.x()).arg(yellow.y()).arg(veil.x()).arg(veil.y()),
         "-frames:v", "1", picture}));
    constexpr int kLayerKind = 151; // a still picture's source, made by the engine's image source
    engine->registry()->setCreator(kLayerKind, [](MediaPreset& p) -> Media* { return new Image(p); });
    MediaPreset p(preset);
    p.mediaInfo()->kind = kLayerKind;
    p.mediaInfo()->id = picture;
    layer = engine->createMedia(&owner, p, false);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return layer->pictures() > 0; }, 20000)) << "the picture is loaded";
    engine->setPreview(1, layer, true);
    engine->startProgram(1, true);
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return engine->framesRendered() > 1 && !engine->isFading() && engine->programOpacity() >= 1.0; }, 20000))
        << "the start's fade-in ends";

    engine->addRecordingProfile(profile(dir->path()));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 20000));
    Media* layers[KinetEngine::kLayersMax];
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            QMutexLocker lock(engine->canvasChangeMutex());
            return engine->programSource() == cameraSlot()
                   && engine->programLayers(layers, KinetEngine::kLayersMax) == 1 && layers[0] == layer;
        },
        5000))
        << "the clip stands for the program, the layer over it";
    const qint64 rendered = engine->framesRendered();
    const qint64 direct = engine->framesDirect();
    // Sixty frames on air (two seconds at the project's rate), however long a busy machine takes.
    EXPECT_TRUE(apptest::waitUntil([&] { return engine->framesRendered() - rendered >= 60; }, 20000))
        << "the engine draws on";
    EXPECT_GE(engine->framesDirect() - direct, engine->framesRendered() - rendered - 2)
        << "every frame went to the encoder with the layer laid over the decoded picture";

    // The layer's colours where it is; where it would lie upside down, the clip's own.
    auto expectLayer = [&](const std::function<QColor(int, int)>& at, const char* what) {
        auto near = [](const QColor& c, int r, int g, int b) {
            return std::abs(c.red() - r) <= 40 && std::abs(c.green() - g) <= 40 && std::abs(c.blue() - b) <= 40;
        };
        auto describe = [](const QColor& c) { return QString("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString(); };
        const struct {
            QPoint at;
            int r, g, b;
            const char* name;
        } checks[] = {{yellow.center(), 255, 255, 0, "the yellow box"},
                      {veil.center(), 128, 128, 255, "the white veil over blue"},
                      {QPoint(yellow.center().x(), 179 - yellow.center().y()), 0, 0, 255, "blue below"},
                      {QPoint(veil.center().x(), 179 - veil.center().y()), 255, 0, 0, "red above"}};
        for (const auto& c : checks) {
            const QColor got = at(c.at.x(), c.at.y());
            EXPECT_TRUE(near(got, c.r, c.g, c.b)) << what << ": " << c.name << " is " << describe(got);
        }
    };
    const QImage shown = view->grabPicture(5000);
    ASSERT_FALSE(shown.isNull());
    const QRect tile = tiles->programRect();
    QString reason;
    EXPECT_TRUE(enginetest::quadrantsUpright(ImageOps::converted(shown.copy(tile), QImage::Format_RGB32), &reason))
        << "program monitor: " << reason.toStdString();
    expectLayer(
        [&](int x, int y) {
            return shown.pixelColor(tile.x() + x * tile.width() / 320, tile.y() + y * tile.height() / 180);
        },
        "program monitor");

    engine->stopRecording();
    const QStringList files = QDir(dir->path()).entryList({"pace*.mp4"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = dir->filePath(files.first());
    const QString raw = dir->filePath("all.rgb");
    ASSERT_TRUE(tqtest::ffmpeg({"-i", file, "-vf", "scale=in_color_matrix=bt709:in_range=tv", "-f", "rawvideo",
                                "-pix_fmt", "rgb24", raw}));
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    const int size = 320 * 180 * 3;
    const int decoded = all.size() / size;
    ASSERT_GT(decoded, 10) << "the recording's pictures";
    const double videoLength =
        streamLength(QJsonDocument::fromJson(tqtest::ffprobeJson(file).toUtf8()).object(), "video");
    EXPECT_NEAR(double(decoded) / kRate, videoLength, 2.0 / kRate) << "one picture per frame time";
    for (int n = 0; n < decoded; ++n) {
        SCOPED_TRACE(n);
        const QByteArray frame = all.mid(n * size, size);
        EXPECT_TRUE(enginetest::quadrantsUpright(frame, 320, 180, &reason)) << reason.toStdString();
        expectLayer(
            [&](int x, int y) {
                const int i = (y * 320 + x) * 3;
                return QColor(quint8(frame[i]), quint8(frame[i + 1]), quint8(frame[i + 2]));
            },
            "recording");
        if (HasFailure())
            break;
    }
}

// Between whole pictures the view draws again only the tiles whose picture or look changed: the
// program follows the clip, an empty slot's tile is kept, and a tile that changes (a new name
// on an empty slot) shows in the next picture; taking the clip off program shows at once.
TEST_F(ViewPaceLive, UnchangedTilesAreKeptAndAChangedTileShowsInTheNextPicture)
{
    ASSERT_NO_FATAL_FAILURE(startProgram("kept.tqprj", kRate));
    WindowManager* window = WindowManager::instance();
    RenderViewGL* view = window->renderer();
    ASSERT_NE(view, nullptr);
    auto* tiles = dynamic_cast<NormalRenderer*>(view->renderers().first());
    ASSERT_NE(tiles, nullptr);
    auto dir = tqtest::scratchDir();
    const QString clip = dir->filePath("quadrants.mp4");
    ASSERT_TRUE(makeClip(clip, 12));
    ASSERT_TRUE(clipOnProgram(clip));
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return engine->framesRendered() > 1 && !engine->isFading() && engine->programOpacity() >= 1.0; }, 20000))
        << "the start's fade-in ends";

    const qint64 composed = view->composedPictures();
    const qint64 drawn = tiles->tilesDrawn();
    const qint64 wholes = tiles->wholePictures();
    QElapsedTimer clock;
    clock.start();
    // Meanwhile the window is asked to paint again every 250 ms, as the window system asks one
    // that is uncovered: a paint takes the picture the window holds, not a whole one.
    qint64 nextPaint = 0;
    int paints = 0;
    apptest::waitUntil(
        [&] {
            if (clock.elapsed() >= nextPaint) {
                view->update();
                ++paints;
                nextPaint += 250;
            }
            return clock.elapsed() >= 3000;
        },
        5000);
    const double ran = double(clock.elapsed()) / 1000.0;
    const qint64 pictures = view->composedPictures() - composed;
    const int perPicture = tiles->items().size();
    ASSERT_GT(pictures, 5) << "the view follows the program";
    EXPECT_LE(tiles->wholePictures() - wholes, qint64(ran * 1000.0 / NormalRenderer::kWholeMs) + 2)
        << "a whole picture about once a second, with " << paints << " paints asked";
    EXPECT_LT(tiles->tilesDrawn() - drawn, pictures * perPicture / 2) << "the empty slots' tiles are kept";

    // The program tile shows the clip upright.
    const QRect program = tiles->programRect();
    QImage picture = view->grabPicture(5000);
    ASSERT_FALSE(picture.isNull());
    QString reason;
    EXPECT_TRUE(enginetest::quadrantsUpright(ImageOps::converted(picture.copy(program), QImage::Format_RGB32), &reason))
        << reason.toStdString();

    // An empty slot's tile, kept so far, takes its new name in the next picture and keeps it.
    NormalItem* empty = tiles->item(LayoutType::Cam, 1);
    ASSERT_NE(empty, nullptr);
    const QRect label = empty->textRect(1.0);
    ASSERT_FALSE(label.isEmpty());
    const QImage before = picture.copy(label);
    view->setTitle(LayoutType::Cam, 1, QStringLiteral("WWWWWWWWWWWW"));
    // A picture being composed as the name changed may still be the one grabbed: the name is in
    // the picture after it at the latest.
    QImage after = view->grabPicture(5000).copy(label);
    if (!after.isNull() && after == before)
        after = view->grabPicture(5000).copy(label);
    ASSERT_FALSE(after.isNull());
    EXPECT_NE(after, before) << "the new name is in the next picture";
    EXPECT_EQ(view->grabPicture(5000).copy(label), after) << "and stays while nothing changes";

    // Taken off program, the clip leaves the program tile within a few pictures.
    engine->setProgram(0, nullptr);
    bool gone = false;
    for (int i = 0; i < 6 && !gone; ++i) {
        const QImage next = view->grabPicture(5000);
        gone = !next.isNull() && !enginetest::quadrantsUpright(ImageOps::converted(next.copy(program), QImage::Format_RGB32), nullptr);
    }
    EXPECT_TRUE(gone) << "the cut shows on the program tile";
}

} // namespace

namespace {

// A 1920x1080 clip of seconds at 30 fps whose pictures show their number (the left half's grey
// its lower digit, the right half's its upper one, as tqtest::lowerGrey and upperGrey) with a
// red block in the top left corner and a blue one in the bottom right (a quarter of each side),
// in the HD matrix. Made at 64x36 and blown up without blending, so each region is even.
bool makeNumberedCorners(const QString& path, int seconds)
{
    const QString red = "lt(X,W/4)*lt(Y,H/4)", blue = "gte(X,3*W/4)*gte(Y,3*H/4)";
    const QString luma = QString("if(%1,63,if(%2,32,if(lt(X,W/2),16+8*mod(N,%3),16+8*mod(floor(N/%3),%3))))")
                             .arg(red, blue)
                             .arg(tqtest::kDigitLevels);
    return tqtest::ffmpeg({"-v", "error", "-f", "lavfi", "-i",
                           QString("color=black:s=64x36:r=30:d=%1,format=yuv444p,geq=lum='%2':cb='if(%3,102,if(%4,240,128))'"
                                   ":cr='if(%3,240,if(%4,118,128))',scale=1920:1080:flags=neighbor,format=yuv420p")
                               .arg(seconds)
                               .arg(luma, red, blue),
                           "-c:v", "libx264", "-preset", "ultrafast", "-g", "30", "-colorspace", "bt709",
                           "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv", path});
}

// The digit a full-range grey of the numbered clip stands for (-1: no grey of it).
int digitOf(const QColor& c)
{
    const double code = (c.red() + c.green() + c.blue()) / 3.0 * 219.0 / 255.0;
    const int digit = int(std::lround(code / 8.0));
    const bool grey = std::abs(c.red() - c.green()) < 20 && std::abs(c.green() - c.blue()) < 20;
    return grey && digit >= 0 && digit < tqtest::kDigitLevels ? digit : -1;
}

// The mean colour of the 3x3 pixels about the point at (fx, fy) of rect in picture.
QColor meanAt(const QImage& picture, const QRect& rect, double fx, double fy)
{
    const int cx = rect.left() + int(rect.width() * fx), cy = rect.top() + int(rect.height() * fy);
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (picture.rect().contains(x, y)) {
                const QRgb p = picture.pixel(x, y);
                r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
            }
    return n > 0 ? QColor(r / n, g / n, b / n) : QColor();
}

bool near(const QColor& c, int r, int g, int b)
{
    return std::abs(c.red() - r) <= 40 && std::abs(c.green() - g) <= 40 && std::abs(c.blue() - b) <= 40;
}

// The number rect of picture shows, where its corners are the clip's, upright (red top left,
// blue bottom right); -1 otherwise, with why.
long long numberShown(const QImage& picture, const QRect& rect, QString* why)
{
    const QColor topLeft = meanAt(picture, rect, 0.125, 0.125), bottomRight = meanAt(picture, rect, 0.875, 0.875);
    const int lower = digitOf(meanAt(picture, rect, 0.3, 0.5)), upper = digitOf(meanAt(picture, rect, 0.7, 0.5));
    if (!near(topLeft, 255, 0, 0) || !near(bottomRight, 0, 0, 255) || lower < 0 || upper < 0) {
        *why = QString("top left (%1,%2,%3), bottom right (%4,%5,%6), digits %7 %8")
                   .arg(topLeft.red()).arg(topLeft.green()).arg(topLeft.blue())
                   .arg(bottomRight.red()).arg(bottomRight.green()).arg(bottomRight.blue())
                   .arg(lower).arg(upper);
        return -1;
    }
    return upper * tqtest::kDigitLevels + lower;
}

// The same from the bottom quarter of rect alone (a source tile's label covers its top): the
// left half's grey from its left edge on, the right half's, and the blue corner.
long long numberInBottomRow(const QImage& picture, const QRect& rect, QString* why)
{
    const int edge = digitOf(meanAt(picture, rect, 0.08, 0.88)), lower = digitOf(meanAt(picture, rect, 0.35, 0.88));
    const int upper = digitOf(meanAt(picture, rect, 0.62, 0.88));
    const QColor corner = meanAt(picture, rect, 0.9, 0.9);
    if (edge < 0 || edge != lower || upper < 0 || !near(corner, 0, 0, 255)) {
        *why = QString("digits %1 %2 %3, bottom right (%4,%5,%6)")
                   .arg(edge).arg(lower).arg(upper).arg(corner.red()).arg(corner.green()).arg(corner.blue());
        return -1;
    }
    return upper * tqtest::kDigitLevels + lower;
}

// A reader of the sources' own pictures at their size, as a projector or the slot's settings
// preview is: on the engine's thread after the mix, once asked, it reads the texture of the
// source given and the number of the picture the texture took last.
struct WholePictureReader : IVideoRender {
    std::atomic<Media*> source{nullptr};
    void mixing() override
    {
        Media* media = source.load();
        GLTexture* texture = media ? media->texture() : nullptr;
        if (!texture || !texture->textureFbo())
            return;
        const QImage picture = GLTexture::pictureImage(texture->textureFbo());
        const long long frame = texture->pictureTime() < 0 ? -1 : std::llround(texture->pictureTime() * 30.0 / 1e6);
        QMutexLocker lock(&m_mutex);
        m_picture = picture;
        m_frame = frame;
    }
    void mixingFinished() override {}
    unsigned pictures() const override { return SourcePictures; }
    QImage picture(long long* frame) const
    {
        QMutexLocker lock(&m_mutex);
        *frame = m_frame;
        return m_picture;
    }

private:
    mutable QMutex m_mutex;
    QImage m_picture;
    long long m_frame = -1;
};

} // namespace

// A 1080p clip in CLIP 1 alone on program, recorded: the views draw it from a picture at their
// own size (the monitors' picture, well below the clip's), the program monitor and CLIP 1's tile
// each with the current picture, upright, its corners where they lie (the tile's bottom row,
// below its label); a reader of the clip's
// picture at its size opened meanwhile gets the whole picture, the current one, and once it
// goes the views take their own size again. The recording decoded holds the clip upright,
// picture after picture.
TEST_F(ViewPaceLive, TheMonitorsDrawTheLoneClipAtTheirSizeAndAWholeReaderGetsTheWholePicture)
{
    ASSERT_NO_FATAL_FAILURE(startProgram("monitorsize.tqprj", kRate, QSize(1920, 1080)));
    RenderViewGL* view = nullptr;
    NormalRenderer* tiles = switcherTiles(&view);
    ASSERT_NE(tiles, nullptr);
    NormalItem* clipTile = tiles->item(LayoutType::Clip, 0);
    ASSERT_NE(clipTile, nullptr);
    auto dir = tqtest::scratchDir();
    const QString clip = dir->filePath("numbered1080.mp4");
    ASSERT_TRUE(makeNumberedCorners(clip, 25));
    MediaGroup* slot = MediaManager::instance()->itemOfType(LayoutType::Clip, 0);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(clipOnProgram(clip, slot));
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return engine->framesRendered() > 1 && !engine->isFading() && engine->programOpacity() >= 1.0; }, 20000))
        << "the start's fade-in ends";
    CodecPreset* recording = profile(dir->path());
    recording->videoCodec()->width = 1920;
    recording->videoCodec()->height = 1080;
    recording->videoCodec()->bitRate = 4000;
    engine->addRecordingProfile(recording);
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 20000));

    // The monitors' picture, well below the clip's size, holds the newest picture.
    auto monitorSize = [&] {
        QMutexLocker canvas(engine->canvasChangeMutex());
        GLTexture* texture = movie->texture();
        return texture && texture->monitorCurrent() ? texture->monitorFbo()->size() : QSize();
    };
    ASSERT_TRUE(apptest::waitUntil([&] { return !monitorSize().isEmpty(); }, 10000))
        << "the views alone show the clip: it is taken at their size";
    const QSize monitor = monitorSize();
    EXPECT_LT(monitor.width(), 1920 * 3 / 4);
    EXPECT_GE(monitor.width(), tiles->programRect().width()) << "at least the program monitor's size";
    // The monitors' tiles have the clip's shape to within a pixel: the picture is taken at their
    // very size, which they draw pixel for pixel.
    EXPECT_EQ(monitor, tiles->programRect().size()) << "the program monitor's own size";
    const qint64 direct = engine->framesDirect(), rendered = engine->framesRendered();

    // Both tiles of one composed picture show one picture of the clip, the current one: between
    // the pictures the clip's texture took just before and after it was composed.
    auto clipFrame = [&] {
        QMutexLocker canvas(engine->canvasChangeMutex());
        GLTexture* texture = movie->texture();
        return texture && texture->pictureTime() >= 0 ? std::llround(texture->pictureTime() * 30.0 / 1e6) : -1ll;
    };
    QString why, tileWhy;
    long long program = -1, source = -1, before = -1, after = -1;
    EXPECT_TRUE(apptest::waitUntil(
        [&] {
            before = clipFrame();
            const QImage picture = ImageOps::converted(view->grabPicture(5000), QImage::Format_RGB32);
            after = clipFrame();
            if (picture.isNull())
                return false;
            program = numberShown(picture, tiles->programRect(), &why);
            source = numberInBottomRow(picture, clipTile->previewRect(), &tileWhy);
            return program >= 0 && program == source && program >= before - 3 && program <= after;
        },
        20000))
        << "program monitor " << program << " (" << why.toStdString() << "), CLIP 1's tile " << source << " ("
        << tileWhy.toStdString() << "), the clip's texture took pictures " << before << " to " << after;

    // A reader of the whole picture: the texture takes it again, whole and current.
    WholePictureReader reader;
    reader.source = movie;
    engine->addVideoRender(&reader);
    long long shown = -1, frame = -1;
    QSize whole;
    EXPECT_TRUE(apptest::waitUntil(
        [&] {
            const QImage picture = reader.picture(&frame);
            whole = picture.size();
            shown = picture.isNull() ? -1 : numberShown(ImageOps::converted(picture, QImage::Format_RGB32), picture.rect(), &why);
            return whole == QSize(1920, 1080) && shown >= 0 && std::abs(shown - frame) <= 1 && monitorSize().isEmpty();
        },
        10000))
        << "the reader got " << whole.width() << "x" << whole.height() << " showing " << shown << " (" << why.toStdString()
        << ") where the texture took picture " << frame;
    engine->removeVideoRender(&reader);
    EXPECT_TRUE(apptest::waitUntil([&] { return !monitorSize().isEmpty(); }, 10000))
        << "the reader gone, the views take their own size again";
    // Two seconds on air at the least, however long a busy machine takes.
    EXPECT_TRUE(apptest::waitUntil([&] { return engine->framesRendered() - rendered >= 60; }, 20000));
    EXPECT_GE(engine->framesDirect() - direct, engine->framesRendered() - rendered - 2)
        << "every frame went to the encoder straight from the decoded picture";
    engine->stopRecording();
    ASSERT_TRUE(apptest::waitUntil([&] { return !engine->isRecording(); }, 20000));

    const QStringList files = QDir(dir->path()).entryList({"pace*.mp4"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = dir->filePath(files.first());
    long long previous = -1;
    for (int n : {30, 31, 32}) {
        SCOPED_TRACE(n);
        const QString raw = dir->filePath(QString("frame%1.png").arg(n));
        ASSERT_TRUE(tqtest::ffmpeg({"-v", "error", "-i", file, "-vf",
                                    QString("select=eq(n\\,%1),scale=192:108:in_color_matrix=bt709:in_range=tv").arg(n),
                                    "-frames:v", "1", raw}));
        const QImage picture = ImageOps::converted(QImage(raw), QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        const long long number = numberShown(picture, picture.rect(), &why);
        EXPECT_GE(number, 0) << why.toStdString();
        if (previous >= 0) {
            EXPECT_EQ(number, previous + 1) << "picture after picture";
        }
        previous = number;
    }
}
