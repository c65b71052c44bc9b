// The program's first recording of a run against its later ones: a blank project with the main
// window, on the engine's own pulse, a clip whose frames show their number (as a grey) with a
// tone on program, recorded three times in a row (H.264 in MP4 and MJPEG in MOV, with sound).
// Each file decoded is one run of the frames the engine drew (read back from program each frame)
// and opens with the clip's pictures one after the other, where the engine drew every frame in
// time; and the engine's frames go on through the first start as through a later one (the
// longest pause between two frames in the second after the click).
#include "app/inputs/MediaGroup.h"
#include "app/tests/ProgramFrames.h"
#include "app/tests/PulsedProgramFixture.h"
#include "libcommon/presets/CodecPreset.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/FrameTimes.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLevels = 28; // greys 8 apart in video range: a number names a frame within 14
// A first start may pause the engine this many periods longer than a later one: the costs of a
// first start are tenths of a second, a loaded machine's turns a period or two.
constexpr double kPauseSlack = 2.5;

// The clip's number a frame of program shows, from its middle (-1 for a grey that is none of the
// clip's): the engine keeps the clip's video range, its grey 16 + 8n.
int programNumber(const QImage& program)
{
    if (program.isNull())
        return -1;
    const double n = (qGreen(program.pixel(program.width() / 2, program.height() / 2)) - 16) / 8.0;
    if (std::abs(n - std::round(n)) < 0.3 && n > -0.5 && n < kLevels - 0.5)
        return int(std::round(n));
    return -1;
}

struct Case {
    const char* name;
    const char* container;
    const char* codec;
};

class FirstProgramRecording : public apptest::PulsedProgramTest, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        if (engine) {
            engine->removeVideoRender(&times);
            if (movie) {
                engine->setProgram(0, nullptr);
                cameraSlot()->setMedia(nullptr);
                engine->deleteMedia(&owner, movie);
                movie = nullptr;
            }
        }
        apptest::PulsedProgramTest::TearDown();
    }
    Media* movie = nullptr;
    enginetest::FrameTimes times;
};

std::vector<int> rawGreys(const QString& file, const QString& raw)
{
    if (!tqtest::ffmpeg({"-i", file, "-fps_mode", "passthrough", "-vf", "scale=1:1", "-f", "rawvideo", "-pix_fmt",
                         "gray", raw}))
        return {};
    QFile f(raw);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<int> g;
    for (char c : f.readAll())
        g.push_back(uchar(c));
    return g;
}

// Each picture's number: the nearest of the clip's first kLevels greys.
std::vector<int> greys(const QString& file, const QString& raw, const std::vector<int>& reference)
{
    std::vector<int> numbers;
    for (int g : rawGreys(file, raw)) {
        int best = -1, distance = 4;
        for (int n = 0; n < kLevels && n < int(reference.size()); ++n)
            if (std::abs(g - reference[size_t(n)]) < distance) {
                distance = std::abs(g - reference[size_t(n)]);
                best = n;
            }
        numbers.push_back(best);
    }
    return numbers;
}

TEST_P(FirstProgramRecording, HoldsEveryPictureOnceAndCostsTheProgramNoMoreThanALaterOne)
{
    const Case c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startProgram("first.tqprj", 25));
    auto dir = tqtest::scratchDir();
    const QString clip = dir->filePath("numbered.mp4");
    ASSERT_TRUE(tqtest::ffmpeg({"-v", "error", "-f", "lavfi", "-i",
                                "color=black:s=320x180:r=25:d=60,format=gray,geq=lum='16+8*mod(N,28)'", "-f", "lavfi",
                                "-i", "sine=frequency=1000:sample_rate=48000:duration=60", "-c:v", "libx264", "-crf",
                                "4", "-g", "25", "-pix_fmt", "yuv420p", "-color_range", "tv", "-c:a", "aac", clip},
                               120000));
    const std::vector<int> reference = rawGreys(clip, dir->filePath("clip.raw"));
    ASSERT_GE(reference.size(), size_t(kLevels));
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaStream;
    p.mediaInfo()->url = clip;
    movie = engine->createMedia(&owner, p, false);
    auto* player = dynamic_cast<Movie*>(movie);
    ASSERT_NE(player, nullptr);
    player->createThread();
    ASSERT_TRUE(apptest::waitUntil([&] { return player->isReady(); }, 20000));
    cameraSlot()->setMedia(movie);
    engine->setProgram(0, cameraSlot());
    player->play(false);
    engine->addVideoRender(&times);
    // every frame's program, read back as the engine draws it
    apptest::ProgramFrames<int> drawn(engine, programNumber);
    const auto playing = [&] {
        return engine->framesRendered() > 50 && !engine->isFading() && engine->programOpacity() >= 1.0;
    };
    ASSERT_TRUE(apptest::waitUntil(playing, 20000)) << "the start's fade-in ends";
    double pauses[3] = {0, 0, 0};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        auto folder = tqtest::scratchDir();
        // every frame a key frame at a high rate: each decoded grey is the one drawn
        auto* profile = new CodecPreset;
        *profile->container() = c.container;
        profile->videoCodec()->codec = c.codec;
        profile->videoCodec()->width = 320;
        profile->videoCodec()->height = 180;
        profile->videoCodec()->frameRate = 25;
        profile->videoCodec()->bitRate = 8000;
        profile->videoCodec()->keyFrame = 1;
        profile->audioCodec()->enabled = true;
        profile->audioCodec()->codec = "AAC";
        profile->audioCodec()->bitRate = 128;
        profile->audioCodec()->sampleRate = 48000;
        *profile->processing() = *engine->projectPreset()->processing();
        *profile->videoOutput() = *engine->projectPreset()->videoOutput();
        *profile->audioOutput() = *engine->projectPreset()->audioOutput();
        profile->local()->enabled = true;
        profile->local()->path = folder->path();
        profile->local()->fileTag = QString("first%1 %C").arg(s);
        profile->presetName = "First";
        engine->addRecordingProfile(profile);
        const qint64 clicked = MonotonicClock::system().nowMicros();
        const size_t drawnBefore = drawn.count();
        ASSERT_TRUE(engine->startRecording());
        ASSERT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 20000));
        ASSERT_TRUE(apptest::waitUntil([&] { return engine->libEncoder()->syncInfo()->videoFramesIn >= 75; }, 30000));
        engine->stopRecording();
        pauses[s] = times.longestPause(clicked, 1000000, 40000.0);
        const QStringList files = QDir(folder->path()).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const std::vector<int> n = greys(folder->filePath(files.first()), folder->filePath("g.raw"), reference);
        ASSERT_GE(n.size(), 60u);
        // The file is the engine's program from the click on: one run of the frames it drew,
        // each once, from the first one the outputs took to the stop.
        const std::vector<int> d = drawn.frames();
        const std::vector<int> drawnSince(d.begin() + std::ptrdiff_t(std::min(drawnBefore, d.size())), d.end());
        const auto run = std::search(drawnSince.begin(), drawnSince.end(), n.begin(), n.end());
        const auto numbers = [](std::vector<int>::const_iterator from, std::vector<int>::const_iterator to) {
            QString text;
            for (auto i = from; i != to; ++i)
                text += QString(" %1").arg(*i);
            return text.toStdString();
        };
        EXPECT_TRUE(run != drawnSince.end()) << "the file's pictures" << numbers(n.begin(), n.end())
                                             << "\nare no run of the engine's frames since the click"
                                             << numbers(drawnSince.begin(), drawnSince.end());
        // The places of the first second each hold the picture after the one before, where the
        // engine drew every frame in time meanwhile (a loaded machine that holds the engine up
        // makes the clip, which plays by its clock, move on meanwhile: that is judged by the pause).
        // No picture is missing. The file shows a picture twice only where the engine drew it
        // twice: a clip keeps its pictures with its sound, each waiting for the sound the mix has
        // taken, and on a loaded machine the mix's pull now and then comes just after the frame
        // that was to show the picture, at any time of the play and at a first start no more
        // than at a later one: one such is let pass.
        QString shown, wrong, repeated;
        for (size_t i = 0; i < 25; ++i) {
            shown += QString(" %1").arg(n[i]);
            if (i == 0)
                continue;
            const QString place = QString(" %1:%2->%3").arg(i).arg(n[i - 1]).arg(n[i]);
            if (n[i] >= 0 && n[i] == n[i - 1])
                repeated += place;
            else if (n[i] < 0 || n[i - 1] < 0 || (n[i] - n[i - 1] + kLevels) % kLevels != 1)
                wrong += place;
        }
        std::printf("  start %d: first pictures%s, longest pause %.2f periods\n", s, qPrintable(shown), pauses[s]);
        if (pauses[s] < 1.5) {
            EXPECT_TRUE(wrong.isEmpty()) << "places not one picture on (place:before->shown):" << wrong.toStdString()
                                         << "; first pictures" << shown.toStdString();
            EXPECT_LE(repeated.count(':'), 1) << "pictures shown again (place:before->shown):"
                                              << repeated.toStdString() << "; first pictures" << shown.toStdString();
        }
    }
    const double later = std::max(pauses[1], pauses[2]);
    EXPECT_LE(pauses[0], later + kPauseSlack)
        << "the first start holds the program " << pauses[0] << " periods, a later one " << later;
}

INSTANTIATE_TEST_SUITE_P(Files, FirstProgramRecording,
                         ::testing::Values(Case{"H264InMp4", "mp4", "H264"}, Case{"MjpegInMov", "mov", "MJPEG"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
