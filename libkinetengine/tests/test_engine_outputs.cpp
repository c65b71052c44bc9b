// Recording, streaming and device-output control through the engine, and a recording of the
// program end to end: the file and the stream are checked with ffprobe and decoded back to the
// source's four-colour picture, which shows it upright and unmirrored.

#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/readback/DownloadManager.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/RtmpReceiver.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <thread>

using enginetest::EngineRunTest;
using enginetest::RtmpReceiver;
using enginetest::waitFor;

namespace {

CodecPreset* recordingPreset(const QString& folder, int width, int height)
{
    return enginetest::mp4Profile(folder, width, height, "rec %C");
}

QStringList filesIn(const QString& folder)
{
    QStringList out;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files))
        out << info.absoluteFilePath();
    return out;
}

class EngineOutputs : public EngineRunTest {};

} // namespace

TEST_F(EngineOutputs, ControlsAnswerByWhatExists)
{
    // No device backend in this build: an output list is refused and nothing is kept.
    EXPECT_FALSE(engine->startOutput({}));
    OutputInfo info;
    info.usage = 10;
    EXPECT_FALSE(engine->startOutput({info}));
    EXPECT_EQ(engine->deviceOutputs(), nullptr);
    EXPECT_FALSE(engine->isExternal());
    EXPECT_FALSE(engine->stopOutput());

    struct Case {
        const char* name;
        std::function<void(CodecPreset*)> add;
        std::function<bool()> start, stop, running;
        std::function<LibEncoder*()> encoder;
    } cases[] = {
        {"recording", [&](CodecPreset* p) { engine->addRecordingProfile(p); }, [&] { return engine->startRecording(); },
         [&] { return engine->stopRecording(); }, [&] { return engine->isRecording(); },
         [&] { return engine->libEncoder(); }},
        {"streaming", [&](CodecPreset* p) { engine->addStreamingProfile(p); }, [&] { return engine->startStreaming(); },
         [&] { return engine->stopStreaming(); }, [&] { return engine->isStreaming(); },
         [&] { return engine->streamingEncoder(); }},
    };
    auto dir = tqtest::scratchDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.start()) << "no profile yet";
        EXPECT_FALSE(c.stop()) << "nothing runs";
        c.add(nullptr); // ignored
        EXPECT_EQ(c.encoder(), nullptr);
        c.add(recordingPreset(dir->path(), 160, 90));
        ASSERT_NE(c.encoder(), nullptr);
        EXPECT_FALSE(c.running()) << "made, not started";
        ASSERT_TRUE(c.start());
        EXPECT_TRUE(waitFor(c.running));
        EXPECT_TRUE(c.stop());
        EXPECT_EQ(c.encoder(), nullptr);
        EXPECT_FALSE(c.running());
        EXPECT_FALSE(c.start()) << "profiles go with the stopped encoder";
    }
    EXPECT_FALSE(engine->isOutputDelay());
    EXPECT_FALSE(engine->isWebrtcStream());
}

TEST_F(EngineOutputs, RecordsTheProgramToAFile)
{
    auto dir = tqtest::scratchDir();
    programSource(QColor(255, 0, 0))->setQuadrants(true);
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    QString why;
    EXPECT_TRUE(enginetest::quadrantsUpright(view.image(0), &why)) << "the program as a view shows it: "
                                                                    << why.toStdString();

    std::atomic<int> result{-99};
    QObject::connect(engine.get(), &KinetEngine::recordingResult, engine.get(), [&](int code) { result = code; },
                     Qt::DirectConnection);
    engine->addRecordingProfile(recordingPreset(dir->path(), kW, kH));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(waitFor([&] { return engine->isRecording(); }));
    EXPECT_TRUE(waitFor([&] { return result.load() == 0; })) << result.load();

    const int frames = 30;
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(tick());
        // Let the encoder keep up, so no frame is dropped for want of time.
        waitFor([&] { return engine->libEncoder()->queuedVideoFrames(0) == 0; }, 5000);
    }
    // Only the program was read back for the recording, at the profile's size and in NV12.
    DownloadManager* nv12 = engine->downloadManagers().value(0);
    ASSERT_NE(nv12, nullptr);
    EXPECT_EQ(nv12->width(), kW);
    ASSERT_TRUE(engine->stopRecording());

    const QStringList files = filesIn(dir->path());
    ASSERT_EQ(files.size(), 1) << files.join(",").toStdString();
    const QJsonObject probe = QJsonDocument::fromJson(tqtest::ffprobeJson(files[0]).toUtf8()).object();
    const QJsonArray streams = probe.value("streams").toArray();
    ASSERT_EQ(streams.size(), 1);
    const QJsonObject video = streams.at(0).toObject();
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("width").toInt(), kW);
    EXPECT_EQ(video.value("height").toInt(), kH);
    // Two frames are skipped at the start; a few may be lost at the edges of the run.
    const int written = video.value("nb_frames").toString().toInt();
    EXPECT_GE(written, frames - 8);
    EXPECT_LE(written, frames);

    const QString raw = dir->path() + "/frame.rgb";
    // The read-back converts with the BT.709 matrix in limited range (the file does not say so).
    ASSERT_TRUE(tqtest::ffmpeg({"-i", files[0], "-vf", "select=eq(n\\,10),scale=in_color_matrix=bt709:in_range=tv",
                                "-frames:v", "1", "-f", "rawvideo",
                                "-pix_fmt", "rgb24", raw}));
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), kW * kH * 3);
    // The decoded picture is upright and unmirrored, in the source's colours.
    EXPECT_TRUE(enginetest::quadrantsUpright(bytes, kW, kH, &why, 24)) << why.toStdString();
}

// The operator's stop: the recording ends at the call, its file is finished on a thread of its
// own, and a recording started meanwhile is a file of its own; the engine's shutdown waits for a
// file still being finished.
TEST_F(EngineOutputs, StoppedInTheBackgroundARecordingEndsAtTheStopAndItsFileComesOutWhole)
{
    auto first = tqtest::scratchDir();
    auto second = tqtest::scratchDir();
    programSource(QColor(0, 255, 0));
    ASSERT_TRUE(tick());
    const auto recordFrames = [&](const QString& folder, int frames) {
        engine->addRecordingProfile(recordingPreset(folder, kW, kH));
        ASSERT_TRUE(engine->startRecording());
        ASSERT_TRUE(waitFor([&] { return engine->isRecording(); }));
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(tick());
            waitFor([&] { return engine->libEncoder()->queuedVideoFrames(0) == 0; }, 5000);
        }
    };
    const auto framesOf = [](const QString& folder) {
        const QStringList files = filesIn(folder);
        if (files.size() != 1)
            return -1;
        const QJsonObject probe = QJsonDocument::fromJson(tqtest::ffprobeJson(files[0]).toUtf8()).object();
        return probe.value("streams").toArray().at(0).toObject().value("nb_frames").toString().toInt();
    };
    int finished = 0;
    QObject::connect(engine.get(), &KinetEngine::outputsFinished, engine.get(), [&finished] { ++finished; });

    recordFrames(first->path(), 30);
    ASSERT_TRUE(engine->stopRecording(OutputStop::InBackground));
    EXPECT_FALSE(engine->isRecording());
    EXPECT_TRUE(engine->isFinishingOutputs()) << "the file is finished after the call has returned";
    recordFrames(second->path(), 40); // the first file's frames end at the stop
    ASSERT_TRUE(waitFor([&] { return !engine->isFinishingOutputs(); }, 30000));
    EXPECT_EQ(finished, 1);
    const int written = framesOf(first->path());
    EXPECT_GE(written, 30 - 8);
    EXPECT_LE(written, 30);

    ASSERT_TRUE(engine->stopRecording(OutputStop::InBackground));
    enginetest::shutDownEngine(engine, view, owner, sources); // while the second file is being finished
    EXPECT_GE(framesOf(second->path()), 40 - 8) << "the shutdown waited for the file";
    EXPECT_LE(framesOf(second->path()), 40);
}

TEST_F(EngineOutputs, StoppingWhileFramesFlowNeverDeletesAnEncoderInUse)
{
    auto dir = tqtest::scratchDir();
    programSource(QColor(0, 0, 255));
    std::atomic<bool> run{true};
    std::thread pulse([&] {
        while (run.load()) {
            engine->timerCallback();
            QThread::msleep(3);
        }
    });
    for (int round = 0; round < 3; ++round) {
        engine->addRecordingProfile(recordingPreset(dir->path(), 160, 90));
        engine->addStreamingProfile(recordingPreset(dir->path(), 160, 90));
        ASSERT_TRUE(engine->startRecording());
        ASSERT_TRUE(engine->startStreaming());
        waitFor([&] { return engine->isRecording() && engine->isStreaming(); });
        const qint64 frames = engine->framesRendered();
        waitFor([&] { return engine->framesRendered() > frames + 5; });
        EXPECT_TRUE(engine->stopRecording());
        EXPECT_TRUE(engine->stopStreaming());
    }
    const qint64 frames = engine->framesRendered();
    EXPECT_TRUE(waitFor([&] { return engine->framesRendered() > frames + 3; })) << "frames go on";
    run = false;
    pulse.join();
    // Left running: the engine's shutdown deletes it only after its threads have ended.
    engine->addRecordingProfile(recordingPreset(dir->path(), 160, 90));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(waitFor([&] { return engine->isRecording(); }));
    ASSERT_TRUE(tick());
}

TEST_F(EngineOutputs, StreamsTheProgramToALocalRtmpServer)
{
    auto dir = tqtest::scratchDir();
    RtmpReceiver receiver;
    ASSERT_TRUE(receiver.start(dir->path()));
    programSource(QColor(0, 255, 0))->setQuadrants(true);
    ASSERT_TRUE(tick());

    CodecPreset* profile = recordingPreset(QString(), kW, kH);
    *profile->container() = "flv";
    profile->local()->enabled = false;
    profile->streaming()->enabled = true;
    profile->streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(receiver.port);
    profile->streaming()->key = "engine";
    std::atomic<int> result{-99};
    QObject::connect(engine.get(), &KinetEngine::streamingResult, engine.get(), [&](int code) { result = code; },
                     Qt::DirectConnection);
    engine->addStreamingProfile(profile);
    ASSERT_TRUE(engine->startStreaming());
    ASSERT_TRUE(waitFor([&] { return result.load() != -99; }, 20000));
    ASSERT_EQ(result.load(), 0);
    ASSERT_TRUE(waitFor([&] { return engine->isStreaming(); }));
    EXPECT_FALSE(engine->isRecording());
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(tick());
        waitFor([&] { return engine->streamingEncoder()->queuedVideoFrames(0) == 0; }, 5000);
    }
    ASSERT_TRUE(engine->stopStreaming());

    const QString file = dir->path() + "/rec/engine.flv";
    ASSERT_TRUE(waitFor([&] { return QFileInfo(file).size() > 0; }, 5000));
    QThread::msleep(300); // nginx closes the recording once the publisher has gone
    const QJsonObject probe = QJsonDocument::fromJson(tqtest::ffprobeJson(file).toUtf8()).object();
    const QJsonArray streams = probe.value("streams").toArray();
    ASSERT_GE(streams.size(), 1) << tqtest::ffprobeJson(file).toStdString();
    const QJsonObject video = streams.at(0).toObject();
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("width").toInt(), kW);
    EXPECT_EQ(video.value("height").toInt(), kH);

    const QString raw = dir->path() + "/frame.rgb";
    ASSERT_TRUE(tqtest::ffmpeg({"-i", file, "-vf", "select=eq(n\\,20),scale=in_color_matrix=bt709:in_range=tv",
                                "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw}));
    QFile picture(raw);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    const QByteArray bytes = picture.readAll();
    ASSERT_EQ(bytes.size(), kW * kH * 3);
    // What the server received is upright and unmirrored.
    QString why;
    EXPECT_TRUE(enginetest::quadrantsUpright(bytes, kW, kH, &why, 24)) << why.toStdString();
}
