// The program records for as long as it runs: a blank project with the main window shown, on
// the engine's own pulse, a clip with a 1 kHz tone playing on program (or an RTMP camera
// sending bars and the tone through a local server), recorded for 10 s at 25, 30 and 50 frames
// a second, on every core and with the whole program held to one. The file decoded: one frame
// per project frame (at least 98 % of them), as long as the recording ran, and the tone
// without a hole but where the program's sound stood (a loaded machine held the sound output
// past its catch-up: nothing was mixed for that time, which the recording holds as silence).
#include "app/inputs/MediaGroup.h"
#include "app/tests/PulsedProgramFixture.h"
#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/audio/linux/AudioRenderSDL.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "testsupport/CoreClaim.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/RtmpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Every thread of this process (and what they start later) on one CPU no other test process
// holds its work to; the old sets come back when the object goes.
class CpuHold {
public:
    explicit CpuHold(bool oneCore)
    {
        if (!oneCore)
            return;
        m_core = std::make_unique<tqtest::CoreClaim>(1);
        if (!m_core->claimed())
            return;
        const cpu_set_t one = m_core->set();
        for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const pid_t tid = pid_t(task.toInt());
            cpu_set_t old;
            if (sched_getaffinity(tid, sizeof(old), &old) == 0 && sched_setaffinity(tid, sizeof(one), &one) == 0)
                m_saved.push_back({tid, old});
        }
    }
    // Threads started while held get every CPU again too.
    ~CpuHold()
    {
        if (m_saved.empty())
            return;
        const cpu_set_t all = m_saved.front().set;
        for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            sched_setaffinity(pid_t(task.toInt()), sizeof(all), &all);
    }
    bool held() const { return !m_saved.empty(); }

private:
    struct Saved {
        pid_t tid;
        cpu_set_t set;
    };
    std::unique_ptr<tqtest::CoreClaim> m_core;
    std::vector<Saved> m_saved;
};

struct Case {
    int rate;
    bool oneCore;
    bool camera = false; // an RTMP camera on program instead of the clip
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::to_string(info.param.rate) + "fps" + (info.param.camera ? "RtmpCamera" : "") +
           (info.param.oneCore ? "OnOneCore" : "OnEveryCore");
}

class RecordingTime : public apptest::PulsedProgramTest, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        if (engine && movie) {
            engine->setProgram(0, nullptr);
            cameraSlot()->setMedia(nullptr);
            engine->deleteMedia(&owner, movie);
            movie = nullptr;
        }
        if (sender.state() != QProcess::NotRunning) {
            sender.kill();
            sender.waitForFinished(5000);
        }
        apptest::PulsedProgramTest::TearDown();
    }

    // Bars and the tone sent in real time to a local RTMP server; its address, empty when the
    // server or the sender did not start.
    QString cameraSending(const QString& folder, int rate, int seconds)
    {
        if (!rtmp.start(folder + "/rtmp", QStringLiteral("live"), false))
            return QString();
        const QString url = QString("rtmp://127.0.0.1:%1/live/camera").arg(rtmp.port);
        sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sender.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                                QString("testsrc2=size=320x180:rate=%1").arg(rate), "-f", "lavfi", "-i",
                                "sine=frequency=1000:sample_rate=48000", "-t", QString::number(seconds), "-c:v",
                                "libx264", "-preset", "ultrafast", "-tune", "zerolatency", "-g",
                                QString::number(rate), "-pix_fmt", "yuv420p", "-c:a", "aac", "-f", "flv", url});
        return sender.waitForStarted(10000) ? url : QString();
    }

    // The clip or camera (with its tone) opened in the first camera slot, playing on program.
    bool clipOnProgram(const QString& clip, bool live = false)
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaStream;
        p.mediaInfo()->url = clip;
        p.mediaInfo()->live = live;
        movie = engine->createMedia(&owner, p, false);
        auto* player = dynamic_cast<Movie*>(movie);
        if (!player)
            return false;
        player->createThread();
        if (!apptest::waitUntil([&] { return player->isReady(); }, 20000))
            return false;
        cameraSlot()->setMedia(movie);
        engine->setProgram(0, cameraSlot());
        player->play(false);
        return true;
    }

    // H.264 in MP4 with AAC sound at the project's size and rate, as the recording dialog
    // hands it over (the project's settings copied in).
    CodecPreset* profile(const QString& folder, int rate)
    {
        auto* p = new CodecPreset;
        *p->container() = "mp4";
        p->videoCodec()->codec = "H264";
        p->videoCodec()->width = 320;
        p->videoCodec()->height = 180;
        p->videoCodec()->frameRate = rate;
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
        p->local()->fileTag = "time %C";
        p->presetName = "Time";
        return p;
    }

    Media* movie = nullptr;
    tqtest::RtmpServer rtmp;
    QProcess sender;
};

// The stream of a kind in ffprobe's description, or an empty object.
QJsonObject streamOf(const QJsonObject& probe, const QString& kind)
{
    for (const QJsonValue& s : probe.value("streams").toArray())
        if (s.toObject().value("codec_type").toString() == kind)
            return s.toObject();
    return {};
}

// Frames of the video stream, counted by decoding.
int decodedFrames(const QString& file)
{
    QString out;
    if (!tqtest::runTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                      "stream=nb_read_frames", "-of", "default=nokey=1:noprint_wrappers=1", file},
                         120000, &out))
        return -1;
    return out.trimmed().toInt();
}

TEST_P(RecordingTime, TheFileHoldsOneFramePerProjectFrameForTheTimeItRanWithTheToneWhole)
{
    const Case c = GetParam();
    constexpr int kSeconds = 10;
    ASSERT_NO_FATAL_FAILURE(startProgram(QString("time%1.tqprj").arg(c.rate), c.rate));
    auto dir = tqtest::scratchDir();
    QString clip = dir->filePath("tone.mp4");
    if (c.camera) {
        clip = cameraSending(dir->path(), c.rate, kSeconds + 30);
        ASSERT_FALSE(clip.isEmpty()) << "no local RTMP server or sender";
    } else {
        ASSERT_TRUE(tqtest::makeTestClip(clip, kSeconds + 8, 320, 180, c.rate, true));
    }

    QString file;
    double ran = 0.0;
    qint64 timeZero = -1; // the tick of the file's first frame
    {
        CpuHold hold(c.oneCore);
        if (c.oneCore) {
            ASSERT_TRUE(hold.held()) << "the threads could not be held to one core";
        }
        ASSERT_TRUE(clipOnProgram(clip, c.camera));
        if (c.camera) {
            // The camera's feed plays on for a second of engine frames before the recording.
            const qint64 from = engine->framesRendered();
            ASSERT_TRUE(apptest::waitUntil([&] { return engine->framesRendered() >= from + c.rate; }, 20000));
        }
        ASSERT_TRUE(apptest::waitUntil(
            [&] { return engine->framesRendered() > 1 && !engine->isFading() && engine->programOpacity() >= 1.0; },
            20000))
            << "the start's fade-in ends";

        engine->addRecordingProfile(profile(dir->path(), c.rate));
        ASSERT_TRUE(engine->startRecording());
        ASSERT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 20000));
        QElapsedTimer clock;
        clock.start();
        apptest::waitUntil([&] { return clock.elapsed() >= kSeconds * 1000; }, kSeconds * 1000 + 2000);
        const AVSync sync = *engine->libEncoder()->syncInfo();
        timeZero = engine->libEncoder()->firstFrameMicros();
        IEncoder* output = engine->libEncoder()->encoders().value(0);
        const int outputDrops = output ? output->getSyncInfo()->outputDrops : -1;
        ran = double(clock.elapsed()) / 1000.0;
        QElapsedTimer stopping;
        stopping.start();
        engine->stopRecording();
        const qint64 stopMs = stopping.elapsed();
        const QStringList files = QDir(dir->path()).entryList({"time*.mp4"}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        file = dir->filePath(files.first());
        std::printf("  %d fps%s: facade frames in %llu (%llu repeated), output drops %d (the file's queue %d), "
                    "sound in %.2f s, stop %lld ms\n",
                    c.rate, c.oneCore ? " on one core" : "", (unsigned long long)sync.videoFramesIn,
                    (unsigned long long)sync.repeatedFrames, sync.outputDrops, outputDrops,
                    double(sync.audioBytesIn) / 192000.0, (long long)stopMs);
    }

    const QJsonObject probe = QJsonDocument::fromJson(tqtest::ffprobeJson(file).toUtf8()).object();
    const QJsonObject video = streamOf(probe, "video");
    const QJsonObject audio = streamOf(probe, "audio");
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(audio.isEmpty());
    const int frames = decodedFrames(file);
    const double videoLength = video.value("duration").toString().toDouble();
    const double audioLength = audio.value("duration").toString().toDouble();
    const double fileLength = probe.value("format").toObject().value("duration").toString().toDouble();
    std::printf("  ran %.2f s: %d frames, video %.2f s, sound %.2f s, file %.2f s\n", ran, frames, videoLength,
                audioLength, fileLength);
    EXPECT_GE(frames, int(0.98 * c.rate * ran)) << "one frame per project frame";
    EXPECT_NEAR(videoLength, ran, 0.5) << "the picture lasts as long as the recording ran";
    EXPECT_NEAR(audioLength, ran, 0.5) << "the sound lasts as long as the recording ran";
    EXPECT_NEAR(fileLength, ran, 0.5);
    EXPECT_NEAR(double(frames) / c.rate, videoLength, 2.0 / c.rate) << "every frame one frame time";

    // The tone plays from the start to the end (the sound may lack a few blocks at either
    // end), without a hole, but where the sound output stood: each silence within the file lies
    // where the output mixed nothing for as long, by its own record of the spans it stood, on
    // the file's time (its first frame's tick, within a period of its sound's time 0; the
    // silence's edges within the measure's and the codec's few tens of milliseconds).
    constexpr double kEdge = 0.1;
    std::vector<AudioRenderSDL::Stand> stands;
    if (engine->audioOutput())
        stands = engine->audioOutput()->stands();
    double stoodInFile = 0.0;
    const auto fileTime = [&](qint64 micros) { return double(micros - timeZero) / 1e6; };
    for (const AudioRenderSDL::Stand& stand : stands)
        stoodInFile += std::max(0.0, std::min(fileTime(stand.toMicros), audioLength) - std::max(fileTime(stand.fromMicros), 0.0));
    std::printf("  the sound output stood %.2f s of the file's time in %zu span(s)\n", stoodInFile, stands.size());
    ASSERT_GE(timeZero, 0);
    for (const auto& s : tqtest::silences(file)) {
        const bool atStart = s.first <= 0.05 && s.second <= 0.3;
        const bool atEnd = s.second >= audioLength - 0.05 && s.first >= audioLength - 0.3;
        if (atStart || atEnd)
            continue;
        double stood = 0.0;
        QString spans;
        for (const AudioRenderSDL::Stand& stand : stands) {
            const double from = fileTime(stand.fromMicros), to = fileTime(stand.toMicros);
            const double overlap = std::min(to, s.second + kEdge) - std::max(from, s.first - kEdge);
            if (overlap > 0.0) {
                stood += overlap;
                spans += QString(" %1-%2").arg(from, 0, 'f', 3).arg(to, 0, 'f', 3);
            }
        }
        EXPECT_GE(stood, s.second - s.first - kEdge)
            << "a silence from " << s.first << " s to " << s.second << " s where the sound output stood only "
            << stood << " s:" << spans.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, RecordingTime,
                         ::testing::Values(Case{25, false}, Case{30, false}, Case{50, false}, Case{25, true},
                                           Case{30, true}, Case{50, true}, Case{25, false, true},
                                           Case{30, false, true}, Case{25, true, true}),
                         caseName);

} // namespace
