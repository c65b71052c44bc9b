// Every output keeps its own whole picture while the others start and stop: a clip of coloured
// quadrants that carries its picture's number plays alone on program (the direct road) or
// through the mix (the read-back road) while recordings and a stream to a local RTMP server are
// started and stopped in the orders an operator uses, each stop landing while the engine draws
// a frame, as a click does. Each file and each received stream is decoded with the ffmpeg tool:
// every frame it ran for is there, every frame keeps the source's colours in every quadrant, and
// no picture is older than the one before it. And every output carries the program's colours
// on either road, alone or beside another: the chroma of each quadrant as coded in a stream
// alone, in a stream beside a recording and in that recording is the source's as the program
// shows it, also where the clip holds colours the program's RGB picture cannot show.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/playback/player/MediaState.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/RtmpReceiver.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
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

// The clip: red top left, green top right, blue bottom left; the bottom right is yellow in its
// upper half and carries the picture's number n in its lower half as two greys, 8 (n mod 32) on
// its left and 8 (n / 32) on its right. Video range, coded with `matrix`: "bt709" as the engine
// reads an HD picture; "bt601" (a tool's default), read so, puts the colours partly outside
// the RGB cube.
QString clipFilter(int seconds, const QString& matrix)
{
    const QString grey = "if(lt(X,3*W/4),8*mod(N,32),8*floor(N/32))";
    const QString lower = "lt(Y,3*H/4)"; // the yellow band: the upper half of the quadrant
    return QString("color=black:s=%1x%2:r=25:d=%3,format=gbrp,geq="
                   "r='if(lt(Y,H/2),if(lt(X,W/2),255,0),if(lt(X,W/2),0,if(%4,255,%5)))':"
                   "g='if(lt(Y,H/2),if(lt(X,W/2),0,255),if(lt(X,W/2),0,if(%4,255,%5)))':"
                   "b='if(lt(Y,H/2),0,if(lt(X,W/2),255,if(%4,0,%5)))',"
                   "scale=out_color_matrix=%6:out_range=tv,format=yuv420p")
        .arg(kClipW)
        .arg(kClipH)
        .arg(seconds)
        .arg(lower, grey, matrix);
}

// Where the colours are looked at, as parts of the picture's width and height: the middle of
// the red, green and blue quadrants and of the yellow band.
const QPointF kColourAt[] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.625}};
const char* const kColourNames[] = {"red", "green", "blue", "yellow"};
// The two greys of the number.
const QPointF kNumberAt[] = {{0.625, 0.875}, {0.875, 0.875}};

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

// One decoded picture: RGB at the canvas size, or the planes of a 4:2:0 picture as coded.
struct Picture {
    QByteArray bytes;
    int width = 0;
    int height = 0;
};

QColor at(const Picture& rgb, const QPointF& where)
{
    const int x = int(where.x() * rgb.width), y = int(where.y() * rgb.height);
    const int i = (y * rgb.width + x) * 3;
    return QColor(quint8(rgb.bytes[i]), quint8(rgb.bytes[i + 1]), quint8(rgb.bytes[i + 2]));
}

// The mean of a 5x5 patch of one 4:2:0 plane (0 luma, 1 Cb, 2 Cr) about `where`.
double planeMean(const Picture& yuv, int plane, const QPointF& where)
{
    const int w = plane == 0 ? yuv.width : yuv.width / 2, h = plane == 0 ? yuv.height : yuv.height / 2;
    const int offset = plane == 0 ? 0 : yuv.width * yuv.height + (plane - 1) * w * h;
    const int cx = int(where.x() * w), cy = int(where.y() * h);
    double sum = 0;
    int count = 0;
    for (int y = std::max(0, cy - 2); y <= std::min(h - 1, cy + 2); ++y)
        for (int x = std::max(0, cx - 2); x <= std::min(w - 1, cx + 2); ++x, ++count)
            sum += quint8(yuv.bytes[offset + y * w + x]);
    return count ? sum / count : 0.0;
}

// The picture's number from its two greys, or -1 when a coloured quadrant is not its colour.
int pictureNumber(const Picture& rgb)
{
    const QColor want[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)};
    for (int q = 0; q < 4; ++q) {
        const QColor c = at(rgb, kColourAt[q]);
        if (std::abs(c.red() - want[q].red()) > 48 || std::abs(c.green() - want[q].green()) > 48
            || std::abs(c.blue() - want[q].blue()) > 48)
            return -1;
    }
    auto grey = [&](const QPointF& where) {
        const QColor c = at(rgb, where);
        return int(std::lround((c.red() + c.green() + c.blue()) / 24.0));
    };
    return grey(kNumberAt[0]) + 32 * grey(kNumberAt[1]);
}

std::string describe(const Picture& rgb)
{
    QString text;
    for (const QPointF& p : kColourAt) {
        const QColor c = at(rgb, p);
        text += QString(" (%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    return text.toStdString();
}

// Every frame of a file as raw pictures: `filter` makes them, `pixels` names their layout.
std::vector<Picture> decodeFrames(const QString& file, const QString& raw, const QStringList& filter,
                                  const QString& pixels, int width, int height, int bytes)
{
    std::vector<Picture> frames;
    if (!tqtest::ffmpeg(QStringList{"-v", "error", "-i", file} + filter + QStringList{"-f", "rawvideo", "-pix_fmt", pixels, raw},
                        120000))
        return frames;
    QFile f(raw);
    if (!f.open(QIODevice::ReadOnly))
        return frames;
    const QByteArray all = f.readAll();
    for (int from = 0; from + bytes <= all.size(); from += bytes)
        frames.push_back({all.mid(from, bytes), width, height});
    QFile::remove(raw);
    return frames;
}

// Every frame as RGB at the canvas size; MJPEG files hold full-range BT.601, the others the
// engine's BT.709 video range (untagged).
std::vector<Picture> decodeRgb(const QString& file, const QString& raw, bool fullRange601)
{
    const QString filter = QString(fullRange601 ? "scale=%1:%2:in_color_matrix=bt601:in_range=pc"
                                                : "scale=%1:%2:in_color_matrix=bt709:in_range=tv")
                               .arg(kW)
                               .arg(kH);
    return decodeFrames(file, raw, {"-vf", filter}, "rgb24", kW, kH, kW * kH * 3);
}

// Every frame's 4:2:0 planes as they were coded (no conversion of size, matrix or range).
std::vector<Picture> decodePlanes(const QString& file, const QString& raw, int width, int height)
{
    return decodeFrames(file, raw, {}, "yuv420p", width, height, width * height * 3 / 2);
}

// The chroma of the four colours of a picture, Cb and Cr each.
struct Chroma {
    double cb[4];
    double cr[4];
    // The mean distance from grey: |Cb - 128| + |Cr - 128| over the four colours.
    double saturation() const
    {
        double sum = 0;
        for (int q = 0; q < 4; ++q)
            sum += std::abs(cb[q] - 128.0) + std::abs(cr[q] - 128.0);
        return sum / 4;
    }
};

Chroma chromaOf(const Picture& yuv)
{
    Chroma c{};
    for (int q = 0; q < 4; ++q) {
        c.cb[q] = planeMean(yuv, 1, kColourAt[q]);
        c.cr[q] = planeMean(yuv, 2, kColourAt[q]);
    }
    return c;
}

std::string describe(const Chroma& c)
{
    QString text;
    for (int q = 0; q < 4; ++q)
        text += QString(" %1 %2/%3").arg(kColourNames[q]).arg(c.cb[q], 0, 'f', 1).arg(c.cr[q], 0, 'f', 1);
    return (text + QString(", saturation %1").arg(c.saturation(), 0, 'f', 1)).toStdString();
}

// One recorded or received file and the frames it must hold.
struct Output {
    QString file;
    bool mjpeg = false;
    int frames = 0;
    int width = kW;
    int height = kH;
};

// The program's monitors draw a lone source themselves, as the program's window does; the view
// can hold one frame between its mix and its read-back requests until a condition holds, so an
// operator's click can land there.
class MonitorView : public enginetest::ReadBackView {
public:
    MonitorView()
    {
        setPictures(IVideoRender::ProgramPicture | IVideoRender::PreviewPicture | IVideoRender::SourcePictures
                    | IVideoRender::MixFromSource);
    }

    void mixing() override
    {
        ReadBackView::mixing();
        std::function<bool()> until;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            until = std::move(m_until);
            m_until = nullptr;
            m_held = bool(until);
        }
        if (!until)
            return;
        QElapsedTimer clock;
        clock.start();
        while (!until() && clock.elapsed() < 20000)
            QThread::msleep(1);
    }

    // The next frame stays between its mix and its read-back until `until` holds (at most 20 s).
    void holdNextFrameUntil(std::function<bool()> until)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_until = std::move(until);
        m_held = false;
    }

    bool held()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }

private:
    std::mutex m_mutex;
    std::function<bool()> m_until;
    bool m_held = false;
};

class ClipOutputs : public tqtest::GLTest {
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
        ASSERT_TRUE(tqtest::ffmpeg({"-v", "error", "-f", "lavfi", "-i", clipFilter(3, clipMatrix()), "-f", "lavfi", "-i", tone,
                                    "-c:v", "libx264", "-bf", "2", "-crf", "10", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                    clip},
                                   120000));
        source = decodeRgb(clip, dir->filePath("source.rgb"), false);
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

    // The matrix the clip is coded with (clipFilter).
    virtual QString clipMatrix() const { return "bt709"; }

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

    // An output stopped as the operator's button stops it (`click`), until its files are
    // finished; `during` lands the click while the engine draws the next frame, which goes to
    // the outputs still running. `last`: the frames driven before the stop.
    void stopOutput(bool during, const std::function<bool()>& running, const std::function<bool()>& click, int& last)
    {
        if (during) {
            ASSERT_TRUE(frameThrough([&] { return !running(); }, [&] { ASSERT_TRUE(click()); }));
        } else {
            ASSERT_TRUE(click());
        }
        ASSERT_TRUE(waitFor([&] { return !engine->isFinishingOutputs(); }, 30000));
        last = during ? frame - 1 : frame;
    }

    void stopRecording(bool during)
    {
        int last = 0;
        stopOutput(during, [&] { return engine->isRecording(); },
                   [&] { return engine->stopRecording(OutputStop::InBackground); }, last);
        ASSERT_FALSE(HasFatalFailure());
        for (const QString& name : QDir(dir->path() + "/files").entryList(QDir::Files)) {
            if (recordingFiles.contains(name))
                continue;
            outputs.push_back({dir->path() + "/files/" + name, name.startsWith("mjpeg"), last - recordingFrom - kSkippedAtStart});
        }
    }

    void startStream(bool smaller)
    {
        ++streams;
        streamSize = smaller ? QSize(kW / 2, kH / 2) : QSize(kW, kH);
        CodecPreset* p = enginetest::mp4Profile(QString(), streamSize.width(), streamSize.height(), "stream", 3000);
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

    void stopStream(bool during)
    {
        int last = 0;
        stopOutput(during, [&] { return engine->isStreaming(); },
                   [&] { return engine->stopStreaming(OutputStop::InBackground); }, last);
        ASSERT_FALSE(HasFatalFailure());
        const QString file = dir->path() + QString("/rec/stream%1.flv").arg(streams);
        outputs.push_back({file, false, last - streamFrom - kSkippedAtStart, streamSize.width(), streamSize.height()});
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
    // it, as in real time. With `click`, the frame waits between its mix and its read-back
    // until `until` holds, while `click` runs on this thread.
    bool frameThrough(const std::function<bool()>& until = {}, const std::function<void()>& click = {})
    {
        if (click) {
            const qint64 before = engine->framesRendered();
            const int finished = view.finished();
            view.holdNextFrameUntil(until);
            // A wake given before the processing thread waits is lost: given again until taken.
            if (!waitFor([&] {
                    if (!view.held())
                        engine->timerCallback();
                    return view.held();
                }))
                return false;
            click();
            if (!waitFor([&] { return engine->framesRendered() > before; }) || !view.waitFinished(finished + 1))
                return false;
        } else if (!tick()) {
            return false;
        }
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

    // A received stream is written by the server once its publisher has gone.
    void waitForFile(const Output& output)
    {
        if (output.file.endsWith(".flv")) {
            ASSERT_TRUE(waitFor([&] { return QFileInfo(output.file).size() > 0; }, 10000));
        }
    }

    static constexpr int kKind = 150;
    ProjectPreset preset;
    std::unique_ptr<KinetEngine> engine;
    MonitorView view;
    enginetest::NullOwner owner;
    std::vector<Media*> sources;
    std::unique_ptr<QTemporaryDir> dir;
    enginetest::RtmpReceiver receiver;
    QString clip;
    std::vector<Picture> source;
    Movie* movie = nullptr;
    int frame = 0;
    int recordingFrom = 0;
    int streamFrom = 0;
    int streams = 0;
    QSize streamSize;
    QStringList recordingFiles;
    std::vector<Output> outputs;
};

class OutputColours : public ClipOutputs, public ::testing::WithParamInterface<std::tuple<Order, bool>> {
protected:
    // The frames of every output are all there, every one of them shows the source's colours,
    // and none shows a picture older than the one before it.
    void expectWholeColouredOutputs()
    {
        const Picture& reference = source[source.size() / 2];
        for (const Output& output : outputs) {
            SCOPED_TRACE(output.file.toStdString());
            waitForFile(output);
            ASSERT_FALSE(HasFatalFailure());
            const std::vector<Picture> frames = decodeRgb(output.file, dir->filePath("out.rgb"), output.mjpeg);
            EXPECT_EQ(int(frames.size()), output.frames) << "frames lost or added";
            int wrong = 0;
            int older = 0;
            int last = -1;
            for (size_t i = 0; i < frames.size(); ++i) {
                bool right = true;
                for (const QPointF& p : kColourAt) {
                    const QColor want = at(reference, p), got = at(frames[i], p);
                    right = right && std::abs(want.red() - got.red()) <= 32 && std::abs(want.green() - got.green()) <= 32
                            && std::abs(want.blue() - got.blue()) <= 32;
                }
                if (!right && wrong++ < 3)
                    ADD_FAILURE() << "frame " << i << " of " << frames.size() << " lost its colours:" << describe(frames[i])
                                  << "; the source:" << describe(reference);
                const int number = pictureNumber(frames[i]);
                if (number >= 0 && number < last && older++ < 3)
                    ADD_FAILURE() << "frame " << i << " of " << frames.size() << " shows the clip's picture " << number
                                  << " after its picture " << last;
                last = std::max(last, number);
            }
            EXPECT_EQ(wrong, 0) << "frames out of colour";
            EXPECT_EQ(older, 0) << "pictures older than the one before them";
        }
    }
};

TEST_P(OutputColours, EveryOutputKeepsEveryFrameInColourAndInOrderWhileTheOthersStartAndStop)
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
        // A stop lands while the engine draws frame i; a start before it.
        bool stopped = false;
        for (; next < order.actions.size() && order.actions[next].frame == i; ++next) {
            ASSERT_FALSE(stopped) << "one stop a frame";
            switch (order.actions[next].step) {
            case Step::StartRecording: startRecording(order.recordings); break;
            case Step::StopRecording: stopRecording(true); stopped = true; break;
            case Step::StartStream: startStream(order.smallerStream); break;
            case Step::StopStream: stopStream(true); stopped = true; break;
            }
            ASSERT_FALSE(HasFatalFailure());
        }
        if (stopped)
            continue; // the stop's frame went through
        canvasFrames += engine->isRecording() || (engine->isStreaming() && !order.smallerStream) ? 1 : 0;
        ASSERT_TRUE(frameThrough()) << "frame " << i;
    }
    for (; next < order.actions.size(); ++next) {
        if (order.actions[next].step == Step::StopRecording)
            stopRecording(false);
        else if (order.actions[next].step == Step::StopStream)
            stopStream(false);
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

// A stream's chroma, alone and beside a recording.
struct ChromaCase {
    const char* name;
    bool direct; // the direct road allowed (for the clip alone on program), else the mix is read back
    bool besideRecording;
    bool smallerStream;
};

void PrintTo(const ChromaCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputChroma : public ClipOutputs, public ::testing::WithParamInterface<ChromaCase> {
protected:
    QString clipMatrix() const override { return "bt601"; }
};

TEST_P(OutputChroma, AStreamCarriesTheProgramsChromaAloneAndBesideARecording)
{
    const ChromaCase& c = GetParam();
    engine->setDirectRoad(c.direct);
    ASSERT_TRUE(playClip());
    startStream(c.smallerStream);
    ASSERT_FALSE(HasFatalFailure());
    if (c.besideRecording) {
        startRecording(Recordings::One);
        ASSERT_FALSE(HasFatalFailure());
    }
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(frameThrough()) << "frame " << i;
    stopStream(false);
    ASSERT_FALSE(HasFatalFailure());
    if (c.besideRecording)
        stopRecording(false);
    ASSERT_FALSE(HasFatalFailure());
    movie->pause();

    // The program's colours: the clip as the engine reads it (BT.709 video range) in RGB, every
    // channel held to the cube, and back.
    const std::vector<Picture> coded = decodePlanes(clip, dir->filePath("coded.yuv"), kClipW, kClipH);
    const std::vector<Picture> shown = decodeFrames(
        clip, dir->filePath("shown.yuv"),
        {"-vf", "scale=in_color_matrix=bt709:in_range=tv,format=gbrp,scale=out_color_matrix=bt709:out_range=tv"},
        "yuv420p", kClipW, kClipH, kClipW * kClipH * 3 / 2);
    ASSERT_FALSE(coded.empty());
    ASSERT_FALSE(shown.empty());
    const Chroma want = chromaOf(shown[shown.size() / 2]);
    const Chroma raw = chromaOf(coded[coded.size() / 2]);
    double outside = 0;
    for (int q = 0; q < 4; ++q)
        outside = std::max({outside, std::abs(raw.cb[q] - want.cb[q]), std::abs(raw.cr[q] - want.cr[q])});
    ASSERT_GT(outside, 6.0) << "the clip holds colours the program cannot show:" << describe(raw);
    std::printf("  the clip as coded:%s\n  as the program shows it:%s\n", describe(raw).c_str(), describe(want).c_str());
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.file.toStdString());
        waitForFile(output);
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<Picture> frames = decodePlanes(output.file, dir->filePath("out.yuv"), output.width, output.height);
        ASSERT_FALSE(frames.empty());
        std::printf("  %s:%s\n", qPrintable(QFileInfo(output.file).fileName()),
                    describe(chromaOf(frames[frames.size() / 2])).c_str());
        // Coding noise: a few code values about the program's.
        int wrong = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const Chroma got = chromaOf(frames[i]);
            bool right = true;
            for (int q = 0; q < 4; ++q)
                right = right && std::abs(got.cb[q] - want.cb[q]) <= 4 && std::abs(got.cr[q] - want.cr[q]) <= 4;
            if (!right && wrong++ < 2)
                ADD_FAILURE() << "frame " << i << " of " << frames.size() << ":" << describe(got)
                              << "; the program:" << describe(want);
        }
        EXPECT_EQ(wrong, 0) << "frames of other colours than the program's";
    }
}

const ChromaCase kChromaCases[] = {
    {"ClipStreamAlone", true, false, false},
    {"ClipStreamAloneSmaller", true, false, true},
    {"ClipStreamBesideARecording", true, true, false},
    {"ClipSmallerStreamBesideARecording", true, true, true},
    {"MixStreamAlone", false, false, false},
    {"MixStreamAloneSmaller", false, false, true},
    {"MixStreamBesideARecording", false, true, false},
    {"MixSmallerStreamBesideARecording", false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Roads, OutputChroma, ::testing::ValuesIn(kChromaCases),
                         [](const ::testing::TestParamInfo<ChromaCase>& info) { return std::string(info.param.name); });

} // namespace
