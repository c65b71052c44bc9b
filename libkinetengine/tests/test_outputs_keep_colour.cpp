// Every output keeps its own whole picture while the others start and stop: a clip of four
// coloured quadrants plays alone on program (the direct road) or through the mix (the read-back
// road) while recordings and a stream to a local RTMP server are started and stopped in the
// orders an operator uses. Each file and each received stream is decoded with the ffmpeg tool:
// every frame it ran for is there, and every frame keeps the source's colours in every quadrant.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/playback/player/MediaState.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/RtmpReceiver.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using enginetest::waitFor;

constexpr int kW = 320;
constexpr int kH = 180;
// The clip is HD (the direct road takes BT.709 pictures) and the road scales it to the canvas.
constexpr int kClipW = 1280;
constexpr int kClipH = 720;
constexpr int kSkippedAtStart = 2; // every encoder start lets the first two frames go

// What the operator does before a frame.
enum class Step { StartRecording, StopRecording, StartStream, StopStream };

struct Action {
    int frame;
    Step step;
};

// The recording entries of a case.
enum class Recordings { One, Two };

struct Order {
    const char* name;
    Recordings recordings;
    std::vector<Action> actions;
    int frames; // frames driven in all
    bool smallerStream = false; // the stream at half the canvas size, scaled by its encoder
};

void PrintTo(const Order& order, std::ostream* os)
{
    *os << order.name;
}

// The clip: red top left, green top right, blue bottom left, yellow bottom right, in BT.709
// video range as the engine reads it.
QString quadrantFilter(int seconds)
{
    QString inputs;
    const char* colours[] = {"red", "lime", "blue", "yellow"};
    for (int i = 0; i < 4; ++i)
        inputs += QString("color=c=%1:s=%2x%3:r=25:d=%4,format=gbrp[q%5];")
                      .arg(colours[i])
                      .arg(kClipW / 2)
                      .arg(kClipH / 2)
                      .arg(seconds)
                      .arg(i);
    return inputs
           + "[q0][q1]hstack[t];[q2][q3]hstack[b];[t][b]vstack,scale=out_color_matrix=bt709:out_range=tv,"
             "format=yuv420p";
}

// Points well inside each quadrant.
const QPoint kSamples[] = {{kW / 4, kH / 4}, {kW * 3 / 4, kH / 4}, {kW / 4, kH * 3 / 4}, {kW * 3 / 4, kH * 3 / 4}};

QColor at(const QByteArray& rgb, const QPoint& p)
{
    const int i = (p.y() * kW + p.x()) * 3;
    return QColor(quint8(rgb[i]), quint8(rgb[i + 1]), quint8(rgb[i + 2]));
}

std::string describe(const QByteArray& rgb)
{
    QString text;
    for (const QPoint& p : kSamples) {
        const QColor c = at(rgb, p);
        text += QString(" (%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    return text.toStdString();
}

// Every frame of a file as RGB at the canvas size; MJPEG files hold full-range BT.601, the
// others the engine's BT.709 video range (untagged).
std::vector<QByteArray> decodeAll(const QString& file, const QString& raw, bool fullRange601)
{
    std::vector<QByteArray> frames;
    // Decoded at the canvas size whatever the output's own.
    const QString filter = QString(fullRange601 ? "scale=%1:%2:in_color_matrix=bt601:in_range=pc"
                                                : "scale=%1:%2:in_color_matrix=bt709:in_range=tv")
                               .arg(kW)
                               .arg(kH);
    if (!tqtest::ffmpeg({"-v", "error", "-i", file, "-vf", filter, "-f", "rawvideo", "-pix_fmt", "rgb24", raw}, 120000))
        return frames;
    QFile f(raw);
    if (!f.open(QIODevice::ReadOnly))
        return frames;
    const QByteArray all = f.readAll();
    const int size = kW * kH * 3;
    for (int from = 0; from + size <= all.size(); from += size)
        frames.push_back(all.mid(from, size));
    QFile::remove(raw);
    return frames;
}

// One recorded or received file and the frames it must hold.
struct Output {
    QString file;
    bool mjpeg = false;
    int frames = 0;
};

class OutputColours : public tqtest::GLTest, public ::testing::WithParamInterface<std::tuple<Order, bool>> {
protected:
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        preset = enginetest::runProject(kW, kH, 25.0);
        enginetest::startEngine(
            engine, preset, kKind,
            [](MediaPreset& p) -> Media* { return new enginetest::SolidSource(p, Qt::black, kW, kH); }, view);
        if (HasFatalFailure())
            return;
        engine->setConversionPath(ConversionPath::Cpu); // the software renderer, where the direct road runs
        dir = tqtest::scratchDir();
        clip = dir->filePath("quadrants.mp4");
        const QString tone = "sine=frequency=1000:sample_rate=48000:duration=3";
        ASSERT_TRUE(tqtest::ffmpeg({"-v", "error", "-f", "lavfi", "-i", quadrantFilter(3), "-f", "lavfi", "-i", tone,
                                    "-c:v", "libx264", "-bf", "2", "-crf", "10", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                    clip},
                                   120000));
        source = decodeAll(clip, dir->filePath("source.rgb"), false);
        ASSERT_FALSE(source.empty());
        ASSERT_TRUE(receiver.start(dir->path()));
    }

    void TearDown() override
    {
        if (engine) {
            if (engine->isRecording())
                engine->stopRecording();
            if (engine->isStreaming())
                engine->stopStreaming();
            waitFor([&] { return !engine->isFinishingOutputs(); }, 30000);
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

    bool playClip()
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
        if (!tick() || !tick())
            return false;
        movie->play(false);
        return true;
    }

    CodecPreset* fileProfile(const QString& codec, const QString& container, const QString& tag)
    {
        CodecPreset* p = enginetest::mp4Profile(dir->path() + "/files", kW, kH, tag + " %C", 3000);
        *p->container() = container;
        p->videoCodec()->codec = codec;
        p->videoCodec()->preset = "veryfast";
        return p;
    }

    void startRecording(Recordings recordings)
    {
        QDir().mkpath(dir->path() + "/files");
        const QStringList before = QDir(dir->path() + "/files").entryList(QDir::Files);
        engine->addRecordingProfile(fileProfile("X264", "mp4", "x264"));
        if (recordings == Recordings::Two)
            engine->addRecordingProfile(fileProfile("MJPEG", "mov", "mjpeg"));
        ASSERT_TRUE(engine->startRecording());
        ASSERT_TRUE(waitFor([&] { return engine->isRecording(); }, 20000));
        recordingFrom = frame;
        recordingFiles = before;
    }

    void stopRecording()
    {
        ASSERT_TRUE(engine->stopRecording(OutputStop::InBackground)); // as the operator's button stops it
        ASSERT_TRUE(waitFor([&] { return !engine->isFinishingOutputs(); }, 30000));
        for (const QString& name : QDir(dir->path() + "/files").entryList(QDir::Files)) {
            if (recordingFiles.contains(name))
                continue;
            outputs.push_back({dir->path() + "/files/" + name, name.startsWith("mjpeg"), frame - recordingFrom - kSkippedAtStart});
        }
    }

    void startStream()
    {
        ++streams;
        const bool smaller = std::get<0>(GetParam()).smallerStream;
        CodecPreset* p = enginetest::mp4Profile(QString(), smaller ? kW / 2 : kW, smaller ? kH / 2 : kH, "stream", 3000);
        *p->container() = "flv";
        p->videoCodec()->codec = "X264";
        p->videoCodec()->preset = "veryfast";
        p->videoCodec()->tune = "zerolatency";
        p->local()->enabled = false;
        p->streaming()->enabled = true;
        p->streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(receiver.port);
        p->streaming()->key = QString("stream%1").arg(streams);
        engine->addStreamingProfile(p);
        ASSERT_TRUE(engine->startStreaming());
        ASSERT_TRUE(waitFor([&] { return engine->isStreaming(); }, 20000));
        streamFrom = frame;
    }

    void stopStream()
    {
        ASSERT_TRUE(engine->stopStreaming(OutputStop::InBackground));
        ASSERT_TRUE(waitFor([&] { return !engine->isFinishingOutputs(); }, 30000));
        const QString file = dir->path() + QString("/rec/stream%1.flv").arg(streams);
        outputs.push_back({file, false, frame - streamFrom - kSkippedAtStart});
    }

    // Every frame handed to a running output has been encoded: the facade's queue and each
    // output's are empty.
    bool outputsCaughtUp()
    {
        for (LibEncoder* facade : {engine->libEncoder(), engine->streamingEncoder()}) {
            if (!facade || !facade->isEncoding())
                continue;
            if (facade->queuedVideoFrames(0) > 0)
                return false;
            for (IEncoder* output : facade->encoders())
                if (auto* own = dynamic_cast<Encoder*>(output); own && own->heldFrames() > 0)
                    return false;
        }
        return true;
    }

    // One frame of the playing clip, taken by every running output before the next. The frame
    // is followed by the 40 ms of sound a device would take, and the decoder catches up with
    // it, as in real time.
    bool frameThrough()
    {
        if (!tick())
            return false;
        ++frame;
        std::vector<unsigned char> block(3840);
        KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        if (!waitFor([&] { return outputsCaughtUp(); }, 10000))
            return false;
        MpegDecoder* player = movie->movieDecoder();
        waitFor([&] {
            return !player || player->getStatus() != EnumType::Playing || !player->isEnableVideo()
                || player->getVideoData()->videoClock >= player->getAudioData()->audioClock - 0.045;
        },
                2000);
        return true;
    }

    // The frames of every output are all there and every one of them shows the source's
    // colours.
    void expectWholeColouredOutputs()
    {
        const QByteArray& reference = source[source.size() / 2];
        for (const Output& output : outputs) {
            SCOPED_TRACE(output.file.toStdString());
            if (output.file.endsWith(".flv")) {
                ASSERT_TRUE(waitFor([&] { return QFileInfo(output.file).size() > 0; }, 10000));
            }
            const std::vector<QByteArray> frames = decodeAll(output.file, dir->filePath("out.rgb"), output.mjpeg);
            EXPECT_EQ(int(frames.size()), output.frames) << "frames lost or added";
            int wrong = 0;
            for (size_t i = 0; i < frames.size(); ++i) {
                bool right = true;
                for (const QPoint& p : kSamples) {
                    const QColor want = at(reference, p), got = at(frames[i], p);
                    right = right && std::abs(want.red() - got.red()) <= 32 && std::abs(want.green() - got.green()) <= 32
                            && std::abs(want.blue() - got.blue()) <= 32;
                }
                if (!right && wrong++ < 3)
                    ADD_FAILURE() << "frame " << i << " of " << frames.size() << " lost its colours:" << describe(frames[i])
                                  << "; the source:" << describe(reference);
            }
            EXPECT_EQ(wrong, 0) << "frames out of colour";
        }
    }

    static constexpr int kKind = 150;
    ProjectPreset preset;
    std::unique_ptr<KinetEngine> engine;
    enginetest::ReadBackView view;
    enginetest::NullOwner owner;
    std::vector<Media*> sources;
    std::unique_ptr<QTemporaryDir> dir;
    enginetest::RtmpReceiver receiver;
    QString clip;
    std::vector<QByteArray> source;
    Movie* movie = nullptr;
    int frame = 0;
    int recordingFrom = 0;
    int streamFrom = 0;
    int streams = 0;
    QStringList recordingFiles;
    std::vector<Output> outputs;
};

TEST_P(OutputColours, EveryOutputKeepsEveryFrameInColourWhileTheOthersStartAndStop)
{
    const Order& order = std::get<0>(GetParam());
    const bool direct = std::get<1>(GetParam());
    engine->setDirectRoad(direct);
    ASSERT_TRUE(playClip());
    const qint64 directBefore = engine->framesDirect();
    // The frames an output at the canvas size ran for: the program is read back for them alone
    // (the direct road, where on) or with the smaller stream.
    int canvasFrames = 0;
    size_t next = 0;
    for (int i = 0; i < order.frames; ++i) {
        for (; next < order.actions.size() && order.actions[next].frame == i; ++next) {
            switch (order.actions[next].step) {
            case Step::StartRecording: startRecording(order.recordings); break;
            case Step::StopRecording: stopRecording(); break;
            case Step::StartStream: startStream(); break;
            case Step::StopStream: stopStream(); break;
            }
            ASSERT_FALSE(HasFatalFailure());
        }
        canvasFrames += engine->isRecording() || (engine->isStreaming() && !order.smallerStream) ? 1 : 0;
        ASSERT_TRUE(frameThrough()) << "frame " << i;
    }
    for (; next < order.actions.size(); ++next) {
        if (order.actions[next].step == Step::StopRecording)
            stopRecording();
        else if (order.actions[next].step == Step::StopStream)
            stopStream();
        ASSERT_FALSE(HasFatalFailure());
    }
    if (direct) {
        EXPECT_GE(engine->framesDirect() - directBefore, canvasFrames - 2) << "the clip went straight to the encoders";
    } else {
        EXPECT_EQ(engine->framesDirect(), directBefore) << "the mix was read back";
    }
    movie->pause();
    expectWholeColouredOutputs();
}

using S = Step;

const Order kOrders[] = {
    {"StreamThenRecordStopRecordingFirst", Recordings::One,
     {{0, S::StartStream}, {8, S::StartRecording}, {20, S::StopRecording}, {36, S::StopStream}}, 36},
    {"StreamThenRecordStopStreamFirst", Recordings::One,
     {{0, S::StartStream}, {8, S::StartRecording}, {20, S::StopStream}, {36, S::StopRecording}}, 36},
    {"RecordThenStreamStopRecordingFirst", Recordings::One,
     {{0, S::StartRecording}, {8, S::StartStream}, {20, S::StopRecording}, {36, S::StopStream}}, 36},
    {"RecordThenStreamStopStreamFirst", Recordings::One,
     {{0, S::StartRecording}, {8, S::StartStream}, {20, S::StopStream}, {36, S::StopRecording}}, 36},
    // The stream at a smaller size than the recording: while the recording runs, the stream's
    // encoder scales the larger read-back down; between the recordings it gets its own size.
    {"RecordingOnAndOffThriceWhileASmallerStreamRuns", Recordings::One,
     {{0, S::StartStream},
      {4, S::StartRecording}, {12, S::StopRecording},
      {16, S::StartRecording}, {24, S::StopRecording},
      {28, S::StartRecording}, {36, S::StopRecording},
      {44, S::StopStream}},
     44, true},
    {"StreamOnAndOffThriceWhileRecording", Recordings::One,
     {{0, S::StartRecording},
      {4, S::StartStream}, {12, S::StopStream},
      {16, S::StartStream}, {24, S::StopStream},
      {28, S::StartStream}, {36, S::StopStream},
      {44, S::StopRecording}},
     44},
    // MJPEG in MOV and X264 in MP4 recorded while a smaller stream runs; the recording stops.
    {"TwoRecordingsStopWhileASmallerStreamRuns", Recordings::Two,
     {{0, S::StartStream}, {6, S::StartRecording}, {18, S::StopRecording}, {34, S::StopStream}}, 34, true},
};

INSTANTIATE_TEST_SUITE_P(Orders, OutputColours, ::testing::Combine(::testing::ValuesIn(kOrders), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Order, bool>>& info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "_direct" : "_readback");
                         });

} // namespace
