// A clip filling the canvas alone on program is recorded straight from its decoded pictures
// on the software renderer (no mix, read-back or packing), and through the mix the moment
// anything is drawn over it. The recordings are decoded with the ffmpeg tool: every picture
// upright, in its order, none lost or shown twice but for one at each change of road (and where
// the clip itself had no new picture for a frame), and the x264 helper keeps every frame with
// either tune.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/GpuPasses.h"
#include "libkinetengine/playback/player/MediaState.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/MovieEngineFixture.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <vector>

namespace {

using enginetest::waitFor;

constexpr int kW = 1280;
constexpr int kH = 720;
constexpr int kKeyKind = 150;

// The clip: red top left, green top right, blue bottom left; the bottom right carries the
// picture's number n as two greys, 8 (n mod 32) on its left half and 8 (n / 32) on its right.
QString clipFilter(int seconds, int w = kW, int h = kH)
{
    return QString("color=black:s=%1x%2:r=25:d=%3,format=gbrp,"
                   "geq=r='if(lt(Y,H/2),if(lt(X,W/2),255,0),if(lt(X,W/2),0,if(lt(X,3*W/4),8*mod(N,32),8*floor(N/32))))':"
                   "g='if(lt(Y,H/2),if(lt(X,W/2),0,255),if(lt(X,W/2),0,if(lt(X,3*W/4),8*mod(N,32),8*floor(N/32))))':"
                   "b='if(lt(Y,H/2),0,if(lt(X,W/2),255,if(lt(X,3*W/4),8*mod(N,32),8*floor(N/32))))',scale=out_color_matrix=bt709:out_range=tv,format=yuv420p")
        .arg(w)
        .arg(h)
        .arg(seconds);
}

QColor at(const QByteArray& rgb, int x, int y)
{
    const int i = (y * kW + x) * 3;
    return QColor(quint8(rgb[i]), quint8(rgb[i + 1]), quint8(rgb[i + 2]));
}

bool close(const QColor& c, int r, int g, int b)
{
    return std::abs(c.red() - r) <= 40 && std::abs(c.green() - g) <= 40 && std::abs(c.blue() - b) <= 40;
}

// The picture's number, or -1 when the three fixed quadrants are not where they belong.
int pictureNumber(const QByteArray& rgb)
{
    if (!close(at(rgb, kW / 4, kH / 4), 255, 0, 0) || !close(at(rgb, kW * 3 / 4, kH / 4), 0, 255, 0)
        || !close(at(rgb, kW / 4, kH * 3 / 4), 0, 0, 255))
        return -1;
    auto grey = [&](int x) {
        const QColor c = at(rgb, x, kH * 7 / 8);
        return int(std::lround((c.red() + c.green() + c.blue()) / 24.0));
    };
    return grey(kW * 5 / 8) + 32 * grey(kW * 7 / 8);
}

std::string describe(const QByteArray& rgb)
{
    QString text;
    for (const QPoint& p : {QPoint(kW / 4, kH / 4), QPoint(kW * 3 / 4, kH / 4), QPoint(kW / 4, kH * 3 / 4),
                            QPoint(kW * 5 / 8, kH * 7 / 8), QPoint(kW * 7 / 8, kH * 7 / 8)}) {
        const QColor c = at(rgb, p.x(), p.y());
        text += QString(" (%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    return text.toStdString();
}

// The blue key across the middle of the canvas, over the red and the green quadrant.
bool keyed(const QByteArray& rgb)
{
    return close(at(rgb, kW / 8, kH / 2 - 12), 0, 0, 255) && close(at(rgb, kW * 5 / 8, kH / 2 - 12), 0, 0, 255);
}

std::vector<QByteArray> decodeAll(const QString& file, const QString& raw)
{
    std::vector<QByteArray> frames;
    if (!tqtest::ffmpeg({"-v", "error", "-i", file, "-vf", "scale=in_color_matrix=bt709:in_range=tv", "-f", "rawvideo",
                         "-pix_fmt", "rgb24", raw},
                        120000))
        return frames;
    QFile f(raw);
    if (!f.open(QIODevice::ReadOnly))
        return frames;
    const QByteArray all = f.readAll();
    const int size = kW * kH * 3;
    for (int from = 0; from + size <= all.size(); from += size)
        frames.push_back(all.mid(from, size));
    return frames;
}

// The numbers' first and last and each step that is not +1, for a failure's message.
std::string sequence(const std::vector<int>& n)
{
    if (n.empty())
        return "no pictures";
    QString text = QString("from %1 to %2").arg(n.front()).arg(n.back());
    for (size_t i = 1; i < n.size(); ++i) {
        if (n[i] - n[i - 1] != 1)
            text += QString(", picture %1 shows %2 after %3").arg(i).arg(n[i]).arg(n[i - 1]);
    }
    return text.toStdString();
}

// Pictures of a run shown again right after themselves.
int repeats(const std::vector<int>& n)
{
    int count = 0;
    for (size_t i = 1; i < n.size(); ++i)
        count += n[i] == n[i - 1] ? 1 : 0;
    return count;
}

class DirectRoad : public tqtest::GLTest {
protected:
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        preset = enginetest::runProject(kW, kH, 25.0);
        enginetest::startEngine(
            engine, preset, kKeyKind,
            [this](MediaPreset& p) -> Media* { return new enginetest::SolidSource(p, QColor(0, 0, 255), kW, kH / 10); },
            view);
        if (HasFatalFailure())
            return;
        engine->setConversionPath(ConversionPath::Cpu);
        dir = tqtest::scratchDir();
        clip = makeClip("numbered.mp4", kW, kH);
        ASSERT_FALSE(clip.isEmpty());
    }

    // The numbered clip at w x h with a tone; empty when the tool failed.
    QString makeClip(const QString& name, int w, int h, int seconds = 4)
    {
        const QString path = dir->filePath(name);
        const QString tone = QString("sine=frequency=1000:sample_rate=48000:duration=%1").arg(seconds);
        const bool made = tqtest::ffmpeg({"-v", "error", "-f", "lavfi", "-i", clipFilter(seconds, w, h), "-f", "lavfi",
                                          "-i", tone, "-c:v", "libx264", "-bf",
                                          "2", "-crf", "8", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", path},
                                         120000);
        return made ? path : QString();
    }

    void TearDown() override
    {
        if (engine && !pictures.empty()) {
            for (int bus = 1; bus < engine->transitions().size(); ++bus) {
                engine->setProgram(bus, nullptr);
                engine->setPreview(bus, nullptr, false);
            }
            tick();
            for (Media* picture : pictures)
                engine->deleteMedia(&owner, picture);
            pictures.clear();
        }
        if (engine && movie) {
            engine->setProgram(0, nullptr);
            tick();
            engine->deleteMedia(&owner, movie);
            movie = nullptr;
        }
        enginetest::shutDownEngine(engine, view, owner, sources);
        tqtest::GLTest::TearDown();
    }

    bool tick() { return enginetest::tickEngine(*engine, view); }

    bool openClip()
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaStream;
        p.mediaInfo()->url = clip;
        movie = dynamic_cast<Movie*>(engine->createMedia(&owner, p, false));
        if (!movie)
            return false;
        movie->createThread();
        if (!waitFor([&] { return movie->isReady(); }))
            return false;
        engine->setProgram(0, movie);
        engine->fadeToBlack(false, 0.04);
        return tick() && tick();
    }

    Media* makeKey()
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = kKeyKind;
        p.mediaInfo()->url = "key";
        auto* key = static_cast<enginetest::SolidSource*>(engine->createMedia(&owner, p, false));
        if (key) {
            key->setAlways(true);
            sources.push_back(key);
        }
        return key;
    }

    // A picture source of the canvas's size, loaded and drawn into its texture, from the ffmpeg
    // tool's filter graph (its first picture, or every picture for an animation); null on failure.
    Media* makeLayer(const QString& graph, const QString& name = QStringLiteral("layer.png"), bool animated = false)
    {
        const QString picture = dir->filePath(name);
        QStringList args = {"-v", "error", "-f", "lavfi", "-i", graph};
        if (animated)
            args << "-plays" << "0" << "-t" << "4";
        else
            args << "-frames:v" << "1";
        if (!tqtest::ffmpeg(args << picture))
            return nullptr;
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaImage;
        p.mediaInfo()->id = picture;
        Media* layer = engine->createMedia(&owner, p, false);
        if (!layer)
            return nullptr;
        pictures.push_back(layer);
        if (!waitFor([&] {
                tick();
                return layer->texture() && layer->texture()->enableTexture() && layer->pictures() > 0;
            }))
            return nullptr;
        return layer;
    }

    // Records `frames` hand-driven frames of the playing clip; before frame i, at(i) runs. Each
    // frame is followed by the 40 ms of sound a device would take, and the decoder catches up
    // with it, as in real time. The number of the picture the clip has handed over before each
    // frame lands in `handed`. Empty on failure, which is reported with the step that failed.
    // The start and each frame may take many seconds on a machine loaded past its cores (the
    // sanitizer build beside another run of the tests): their bound is for an engine that
    // stopped.
    QString record(CodecPreset* profile, int frames, const std::function<void(int)>& before = {})
    {
        constexpr int kStoppedMs = 60000;
        QDir().mkpath(dir->path() + "/rec");
        engine->addRecordingProfile(profile);
        if (!engine->startRecording()) {
            ADD_FAILURE() << "the recording was refused";
            return QString();
        }
        if (!waitFor([&] { return engine->isRecording(); }, kStoppedMs)) {
            ADD_FAILURE() << "the recording did not start within " << kStoppedMs << " ms";
            return QString();
        }
        movie->play(false);
        handed.clear();
        std::vector<unsigned char> block(3840);
        for (int i = 0; i < frames; ++i) {
            if (before)
                before(i);
            MpegDecoder* decoder = movie->movieDecoder();
            handed.push_back(decoder ? int(std::lround(decoder->getVideoData()->videoClock * 25.0)) : -1);
            if (!enginetest::tickEngine(*engine, view, kStoppedMs)) {
                ADD_FAILURE() << "frame " << i << " of the recording was not drawn within " << kStoppedMs << " ms";
                return QString();
            }
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            waitFor([&] { return engine->libEncoder()->queuedVideoFrames(0) == 0; }, 5000);
            enginetest::waitForDecoding(*movie);
        }
        movie->pause();
        engine->stopRecording();
        const QStringList files = QDir(dir->path() + "/rec").entryList(QDir::Files);
        if (files.size() != 1) {
            ADD_FAILURE() << "the recording left " << files.size() << " files: " << files.join(", ").toStdString();
            return QString();
        }
        return dir->path() + "/rec/" + files[0];
    }

    CodecPreset* profile(const QString& codec = "H264", const QString& tune = QString())
    {
        CodecPreset* p = enginetest::soundRecordingPreset(dir->path() + "/rec", kW, kH);
        p->videoCodec()->codec = codec;
        if (codec == "X264") {
            p->videoCodec()->preset = "veryfast";
            p->videoCodec()->tune = tune;
        }
        return p;
    }

    // The recording keeps the pictures as the clip handed them over: each one once, in order,
    // but where the clip had no new one for a frame (its decoding waits while it is ahead of
    // the sound), which repeats the picture before.
    void expectPicturesAsHanded(const std::vector<int>& n)
    {
        int jumps = 0;
        for (size_t i = 1; i < n.size(); ++i)
            jumps += n[i] - n[i - 1] != 1 && n[i] != n[i - 1] ? 1 : 0;
        EXPECT_EQ(jumps, 0) << "pictures lost or out of order: " << sequence(n);
        EXPECT_LE(repeats(n), repeats(handed))
            << "pictures recorded twice where the clip had a new one: " << sequence(n) << "; handed over "
            << sequence(handed);
    }

    // The numbers of the decoded pictures; every picture must be upright.
    std::vector<int> numbers(const std::vector<QByteArray>& frames)
    {
        std::vector<int> out;
        for (size_t i = 0; i < frames.size(); ++i) {
            const int n = pictureNumber(frames[i]);
            EXPECT_GE(n, 0) << "picture " << i << " is not upright: " << describe(frames[i]);
            out.push_back(n);
        }
        return out;
    }

    ProjectPreset preset;
    std::unique_ptr<KinetEngine> engine;
    enginetest::ReadBackView view;
    enginetest::NullOwner owner;
    std::vector<Media*> sources; // the solid sources
    std::vector<Media*> pictures; // the picture files' sources
    std::unique_ptr<QTemporaryDir> dir;
    QString clip;
    Movie* movie = nullptr;
    std::vector<int> handed;
};

// Steps between the numbers of successive pictures that are not +1 (a lost or repeated picture).
int irregularSteps(const std::vector<int>& n, size_t from, size_t to)
{
    int irregular = 0;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, n.size()); ++i)
        irregular += n[i] - n[i - 1] != 1 ? 1 : 0;
    return irregular;
}

// Steps between successive pictures that are neither +1 nor 0 (a lost picture, or one out of
// order), and those that are 0 (a picture shown twice).
int lostSteps(const std::vector<int>& n, size_t from, size_t to)
{
    int lost = 0;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, n.size()); ++i)
        lost += n[i] - n[i - 1] != 1 && n[i] != n[i - 1] ? 1 : 0;
    return lost;
}

int repeatedSteps(const std::vector<int>& n, size_t from, size_t to)
{
    return irregularSteps(n, from, to) - lostSteps(n, from, to);
}

class DirectRoadBothWays : public DirectRoad, public ::testing::WithParamInterface<bool> {
protected:
    static constexpr int kFrames = 40;

    // Records kFrames of the open clip on the road the parameter chooses and decodes the file:
    // on the direct road the pictures went straight on (why), on the mixed one none did; every
    // picture is there, in order.
    std::vector<QByteArray> recordInOrder(const char* why)
    {
        const qint64 directBefore = engine->framesDirect();
        const QString file = record(profile(), kFrames);
        EXPECT_FALSE(file.isEmpty());
        if (GetParam()) {
            EXPECT_GE(engine->framesDirect() - directBefore, kFrames - 2) << why;
        } else {
            EXPECT_EQ(engine->framesDirect(), directBefore);
        }
        std::vector<QByteArray> frames = file.isEmpty() ? std::vector<QByteArray>()
                                                        : decodeAll(file, dir->filePath("all.rgb"));
        const std::vector<int> n = numbers(frames);
        EXPECT_GE(n.size(), size_t(kFrames - 3));
        if (!n.empty()) {
            expectPicturesAsHanded(n);
        }
        return frames;
    }
};

TEST_P(DirectRoadBothWays, LoneClipRecordingIsUprightAndWhole)
{
    engine->setDirectRoad(GetParam());
    ASSERT_TRUE(openClip());
    recordInOrder("the decoded pictures went straight on");
}

// A 1080p clip on the 720p canvas fills it scaled: the direct road scales its decoded pictures
// to the canvas, as the mix would draw them.
TEST_P(DirectRoadBothWays, LargerClipRecordingIsScaledUprightAndWhole)
{
    engine->setDirectRoad(GetParam());
    clip = makeClip("larger.mp4", 1920, 1080, 2);
    ASSERT_FALSE(clip.isEmpty());
    ASSERT_TRUE(openClip());
    const std::vector<QByteArray> frames = recordInOrder("the scaled pictures went straight on");
    ASSERT_GE(frames.size(), size_t(kFrames - 3));
    // Scaled, not placed: the red quadrant reaches the canvas's top left corner and the green
    // its top right one.
    EXPECT_TRUE(close(at(frames[10], 4, 4), 255, 0, 0)) << describe(frames[10]);
    EXPECT_TRUE(close(at(frames[10], kW - 5, 4), 0, 255, 0)) << describe(frames[10]);
}

// The layer keyed over the clip: translucent white over the red quadrant's upper left, opaque
// magenta over the green quadrant's lower right, nothing over the quadrants' centres and the
// picture's number.
const QRect kVeil(40, 40, 200, 100);
const QRect kMark(1000, 220, 200, 100);

bool layered(const QByteArray& rgb)
{
    return close(at(rgb, kVeil.center().x(), kVeil.center().y()), 255, 128, 128)
           && close(at(rgb, kMark.center().x(), kMark.center().y()), 255, 0, 255);
}

// Where the layer's boxes would lie were it drawn upside down: the clip's own colours.
bool upright(const QByteArray& rgb)
{
    return close(at(rgb, kVeil.center().x(), kH - 1 - kVeil.center().y()), 0, 0, 255)
           && !close(at(rgb, kMark.center().x(), kH - 1 - kMark.center().y()), 255, 0, 255);
}

// The layer as the ffmpeg tool's graph: transparent but for its two boxes.
QString stillLayerFilter()
{
    return QString("color=c=black@0.0:s=%1x%2,format=rgba[b];color=c=white@0.5:s=%3x%4,format=rgba[v];"
                   "color=c=0xFF00FF:s=%5x%6,format=rgba[m];[b][v]overlay=%7:%8:format=rgb[a];"
                   "[a][m]overlay=%9:%10:format=rgb,format=rgba[out0]")
        .arg(kW).arg(kH).arg(kVeil.width()).arg(kVeil.height()).arg(kMark.width()).arg(kMark.height())
        .arg(kVeil.x()).arg(kVeil.y()).arg(kMark.x()).arg(kMark.y());
}

// A still graphics layer keyed over the clip (a picture of the canvas's size with alpha) is laid
// over the decoded pictures on the direct road, and drawn by the mix on the other: the decoded
// file shows it where it is, in its colours, the right way up, in every picture, which are all
// there in their order.
TEST_P(DirectRoadBothWays, StillLayerOverTheClipIsRecordedWhereItLies)
{
    engine->setDirectRoad(GetParam());
    ASSERT_TRUE(openClip());
    Media* layer = makeLayer(stillLayerFilter());
    ASSERT_NE(layer, nullptr);
    engine->setPreview(1, layer, true);
    engine->startProgram(1, true); // the layer on air
    ASSERT_TRUE(tick() && tick());
    const std::vector<QByteArray> frames = recordInOrder("the layer went straight on with the decoded pictures");
    ASSERT_GE(frames.size(), size_t(kFrames - 3));
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(layered(frames[i])) << "picture " << i << " lacks the layer:" << describe(frames[i]);
        EXPECT_TRUE(upright(frames[i])) << "picture " << i << " holds the layer upside down";
    }
}

// While every view of the program draws the lone source itself, it draws the still layer over
// it as well: the engine offers both, with the part of the canvas the layer covers, and neither
// mix is drawn, copied, read or packed; the recording holds the layer.
TEST_F(DirectRoad, ViewsDrawTheStillLayerOverTheSourceAndTheMixStaysUndrawn)
{
    view.setPictures(IVideoRender::ProgramPicture | IVideoRender::SourcePictures | IVideoRender::MixFromSource);
    ASSERT_TRUE(openClip());
    Media* layer = makeLayer(stillLayerFilter());
    ASSERT_NE(layer, nullptr);
    engine->setPreview(1, layer, true);
    engine->startProgram(1, true);
    GpuPasses::Totals passes;
    Media* standing = nullptr;
    Media* layers[KinetEngine::kLayersMax] = {};
    QRect covers[KinetEngine::kLayersMax];
    int count = 0;
    const qint64 directBefore = engine->framesDirect();
    constexpr int kFrames = 30;
    const QString file = record(profile(), kFrames, [&](int i) {
        if (i == 10)
            passes = GpuPasses::totals();
        if (i == 20) {
            passes = GpuPasses::totals() - passes;
            standing = engine->programSource();
            count = engine->programLayers(layers, KinetEngine::kLayersMax, covers);
        }
    });
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(standing, movie) << "the clip stands for the program";
    ASSERT_EQ(count, 1) << "with the layer over it";
    EXPECT_EQ(layers[0], layer);
    // Both boxes, in whole 2x2 blocks, top line first.
    EXPECT_EQ(covers[0], kVeil.united(kMark)) << "the part of the canvas the layer covers";
    EXPECT_EQ(passes.draws + passes.blits + passes.clears + passes.packs, 0u)
        << passes.draws << " draws, " << passes.blits << " blits, " << passes.clears << " clears, " << passes.packs
        << " packs";
    EXPECT_GE(engine->framesDirect() - directBefore, kFrames - 2);
    const std::vector<QByteArray> frames = decodeAll(file, dir->filePath("all.rgb"));
    const std::vector<int> n = numbers(frames);
    ASSERT_GE(n.size(), size_t(kFrames - 3));
    expectPicturesAsHanded(n);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(layered(frames[i]) && upright(frames[i])) << "picture " << i << ":" << describe(frames[i]);

    // Taken off air, the layer leaves what the views are offered at the next frame.
    engine->setProgram(1, nullptr);
    ASSERT_TRUE(tick() && tick());
    EXPECT_EQ(engine->programLayers(layers, KinetEngine::kLayersMax), 0);
}

// A layer whose picture changes now and then stays on the direct road, read again when it
// changes; one whose picture changes frame after frame is left to the mix, and comes back once
// it has stood still a while. The recording shows each picture of it from the frame it came.
TEST_F(DirectRoad, ALayerChangingNowAndThenStaysOnTheRoadAndAMovingOneGoesToTheMix)
{
    ASSERT_TRUE(openClip());
    constexpr int kLayerKind = kKeyKind + 1;
    engine->registry()->setCreator(kLayerKind, [](MediaPreset& p) -> Media* {
        return new enginetest::SolidSource(p, QColor(255, 255, 0), kW, kH);
    });
    MediaPreset p(preset);
    p.mediaInfo()->kind = kLayerKind;
    p.mediaInfo()->url = "layer";
    auto* layer = static_cast<enginetest::SolidSource*>(engine->createMedia(&owner, p, false));
    ASSERT_NE(layer, nullptr);
    sources.push_back(layer);
    ASSERT_TRUE(tick() && tick()); // its first picture
    layer->setDecodeResult(false);  // standing still
    engine->setPreview(1, layer, true);
    engine->startProgram(1, true);
    ASSERT_TRUE(tick() && tick());
    constexpr int kFrames = 60;
    std::vector<qint64> direct(kFrames);
    const QString file = record(profile(), kFrames, [&](int i) {
        direct[size_t(i)] = engine->framesDirect();
        if (i == 10) { // one new picture
            layer->setColour(QColor(0, 255, 255));
            layer->setDecodeResult(true);
        }
        if (i == 11)
            layer->setDecodeResult(false);
        if (i >= 20 && i < 35) { // a new picture every frame, the last one white
            layer->setColour(i % 2 ? QColor(255, 0, 255) : QColor(255, 255, 255));
            layer->setDecodeResult(true);
        }
        if (i == 35)
            layer->setDecodeResult(false);
    });
    ASSERT_FALSE(file.isEmpty());
    EXPECT_GE(direct[20] - direct[2], 17) << "standing still, and changed once: on the direct road";
    EXPECT_LE(direct[35] - direct[24], 1) << "moving: the mix draws it";
    EXPECT_GE(engine->framesDirect() - direct[52], 7) << "standing still again: back on the direct road";
    const std::vector<QByteArray> frames = decodeAll(file, dir->filePath("all.rgb"));
    ASSERT_GE(frames.size(), size_t(kFrames - 3));
    auto shows = [&](size_t from, size_t to, int r, int g, int b) {
        for (size_t i = from; i < to; ++i)
            EXPECT_TRUE(close(at(frames[i], kW / 2, kH / 2), r, g, b)) << "picture " << i << ":" << describe(frames[i]);
    };
    shows(2, 7, 255, 255, 0);
    shows(13, 18, 0, 255, 255);
    shows(40, frames.size(), 255, 255, 255);
}

INSTANTIATE_TEST_SUITE_P(Roads, DirectRoadBothWays, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "direct" : "mixed");
                         });

TEST_F(DirectRoad, KeyTakenAndRemovedMidRecordingLosesNoPicture)
{
    ASSERT_TRUE(openClip());
    Media* key = makeKey();
    ASSERT_NE(key, nullptr);
    engine->setPreview(1, key, true);
    constexpr int kOn = 20, kOff = 40, kFrames = 60;
    qint64 directAt[3] = {0, 0, 0};
    const QString file = record(profile(), kFrames, [&](int i) {
        if (i == kOn || i == kOff) {
            directAt[i == kOn ? 0 : 1] = engine->framesDirect();
            engine->startProgram(1, true); // the key on air, then off
        }
    });
    directAt[2] = engine->framesDirect();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_LE(directAt[1] - directAt[0], 1) << "the mix draws the key";
    EXPECT_GE(directAt[2] - directAt[1], kFrames - kOff - 2) << "straight on again once the key is off";

    const std::vector<QByteArray> frames = decodeAll(file, dir->filePath("all.rgb"));
    const std::vector<int> n = numbers(frames);
    ASSERT_GE(n.size(), size_t(kFrames - 3));
    // The key is on air in one run of pictures in the middle.
    size_t first = frames.size(), last = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (keyed(frames[i])) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, frames.size()) << "the key never reached the recording";
    EXPECT_NEAR(double(last - first + 1), double(kOff - kOn), 2.0);
    for (size_t i = first; i <= last; ++i)
        EXPECT_TRUE(keyed(frames[i])) << "picture " << i << " lost the key";
    // At most one picture lost or repeated at each change of road; elsewhere none lost or out of
    // order, and one shown twice only where the clip had no new picture for a frame.
    EXPECT_LE(irregularSteps(n, first - 1, first + 2), 1) << sequence(n);
    EXPECT_LE(irregularSteps(n, last, last + 3), 1) << sequence(n);
    EXPECT_EQ(lostSteps(n, 0, first - 1) + lostSteps(n, first + 2, last) + lostSteps(n, last + 3, n.size()), 0)
        << sequence(n);
    EXPECT_LE(repeatedSteps(n, 0, first - 1) + repeatedSteps(n, first + 2, last) + repeatedSteps(n, last + 3, n.size()),
              repeats(handed))
        << "pictures recorded twice where the clip had a new one: " << sequence(n) << "; handed over "
        << sequence(handed);
}

// While every view of the program and the preview draws a lone source itself, neither mix is
// drawn: the engine offers the source for both, and the recording goes straight on. A view that
// reads the mixes brings them back on the next frame, and the recording never notices.
TEST_F(DirectRoad, ViewsDrawingTheSourceLeaveTheMixesUndrawnUntilAViewReadsThem)
{
    const unsigned drawsSource = IVideoRender::ProgramPicture | IVideoRender::PreviewPicture
                                 | IVideoRender::SourcePictures | IVideoRender::MixFromSource;
    view.setPictures(drawsSource);
    ASSERT_TRUE(openClip());
    engine->setPreview(0, movie, true);
    constexpr int kSwitch = 20, kFrames = 40;
    GpuPasses::Totals passes[2];
    Media* standing[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    const qint64 directBefore = engine->framesDirect();
    const QString file = record(profile(), kFrames, [&](int i) {
        if (i == kSwitch - 10)
            passes[0] = GpuPasses::totals();
        if (i == kSwitch) {
            passes[0] = GpuPasses::totals() - passes[0];
            standing[0][0] = engine->programSource();
            standing[0][1] = engine->previewSource();
            view.setPictures(IVideoRender::AllPictures);
        }
        if (i == kSwitch + 2)
            passes[1] = GpuPasses::totals();
        if (i == kSwitch + 12) {
            passes[1] = GpuPasses::totals() - passes[1];
            standing[1][0] = engine->programSource();
            standing[1][1] = engine->previewSource();
        }
    });
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(standing[0][0], movie) << "the clip stands for the program";
    EXPECT_EQ(standing[0][1], movie) << "and for the preview";
    EXPECT_EQ(passes[0].draws + passes[0].blits + passes[0].clears + passes[0].packs, 0u)
        << "no mix drawn, copied, read or packed while the views draw the clip (the switched-off delay's "
        << "picture among them): " << passes[0].draws << " draws, " << passes[0].blits << " blits, "
        << passes[0].clears << " clears, " << passes[0].packs << " packs";
    EXPECT_EQ(standing[1][0], nullptr) << "a view reading the mixes has them drawn";
    EXPECT_EQ(standing[1][1], nullptr);
    EXPECT_GE(passes[1].draws + passes[1].blits, 10u);
    EXPECT_GE(engine->framesDirect() - directBefore, kFrames - 2) << "the recording stays on the direct road";
    const std::vector<int> n = numbers(decodeAll(file, dir->filePath("all.rgb")));
    ASSERT_GE(n.size(), size_t(kFrames - 3));
    expectPicturesAsHanded(n);

    // Taken off the buses, the clip stands for nothing from the next frame.
    view.setPictures(drawsSource);
    ASSERT_TRUE(tick() && tick());
    ASSERT_EQ(engine->previewSource(), movie);
    engine->setProgram(0, nullptr);
    engine->setPreview(0, nullptr, true);
    ASSERT_TRUE(tick());
    EXPECT_EQ(engine->programSource(), nullptr);
    EXPECT_EQ(engine->previewSource(), nullptr);
}

// The length of one stream of a file in seconds, from its packets.
double streamSeconds(const QString& file, const QString& stream)
{
    QString out;
    if (!tqtest::runTool("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries", "packet=pts_time,duration_time",
                                     "-of", "csv=p=0", file},
                         60000, &out))
        return -1;
    double end = 0;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList v = line.split(',');
        if (v.size() >= 2)
            end = std::max(end, v[0].toDouble() + v[1].toDouble());
    }
    return end;
}

class DirectRoadTunes : public DirectRoad, public ::testing::WithParamInterface<const char*> {};

TEST_P(DirectRoadTunes, X264KeepsEveryFrame)
{
    ASSERT_TRUE(openClip());
    constexpr int kFrames = 50;
    const qint64 directBefore = engine->framesDirect();
    const QString file = record(profile("X264", GetParam()), kFrames);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_GE(engine->framesDirect() - directBefore, kFrames - 2);
    QString counted;
    ASSERT_TRUE(tqtest::runTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                            "stream=nb_read_frames", "-of", "csv=p=0", file},
                                60000, &counted));
    constexpr int kSkippedAtStart = 2;
    EXPECT_EQ(counted.trimmed().toInt(), kFrames - kSkippedAtStart) << counted.toStdString();
    const std::vector<int> n = numbers(decodeAll(file, dir->filePath("all.rgb")));
    expectPicturesAsHanded(n);
    // The sound lasts as long as the picture, and the tone runs to its end.
    const double video = streamSeconds(file, "v:0");
    const double sound = streamSeconds(file, "a:0");
    EXPECT_NEAR(sound, video, 0.1);
    const QString raw = dir->filePath("sound.raw");
    ASSERT_TRUE(tqtest::ffmpeg({"-v", "error", "-i", file, "-map", "a:0", "-ac", "1", "-ar", "48000", "-f", "s16le", raw}));
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pcm = f.readAll();
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    const int count = int(pcm.size() / 2);
    constexpr int kWindow = 960; // 20 ms
    int quiet = 0;
    for (int from = 9600; from + kWindow <= count - 2400; from += kWindow) {
        double energy = 0;
        for (int i = from; i < from + kWindow; ++i)
            energy += double(samples[i]) * double(samples[i]);
        quiet += std::sqrt(energy / kWindow) < 1000.0 ? 1 : 0;
    }
    EXPECT_EQ(quiet, 0) << "20 ms windows without the tone";
}

INSTANTIATE_TEST_SUITE_P(Tunes, DirectRoadTunes, ::testing::Values("zerolatency", ""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? info.param : "none");
                         });

} // namespace
