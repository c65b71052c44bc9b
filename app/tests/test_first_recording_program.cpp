// The program's first recording of a run against its later ones, at the project's own size: a
// blank 1080p project at 30 frames a second with the main window, on the engine's own pulse, a
// 1080p clip whose pictures carry their own number, with a tone, on program, recorded three
// times in a row, each time at the same moment of the clip played from its start, into two
// files at once (MJPEG with PCM sound in MOV, the x264 helper's H.264 with AAC in MP4). Each
// file, a first start's as a later one's, opens with the first frame the engine drew after the
// click, however long its outputs took to open, and holds the clip's pictures one after the
// other from its first one on, each once, wherever the engine drew one new picture of the clip
// each period, however late its frames were handed out (a frame read back waits for the download
// thread), and every picture the engine's frames showed up to the stop, wherever the engine kept
// its time or not (but for a second frame within one period, which the recording tells it left
// out); and the engine's frames go on through the first start as through a later one (the
// longest pause between two frames in the second after the click). Each recording's download
// thread is held late on purpose for a few frames, while the engine draws on: the frames drawn
// meanwhile are in its files too, each once. A recording keeps the clock's periods by the
// moments the engine's frames went on program: where a loaded machine's wakes held a picture on
// program for most of two periods, or brought two frames within one, it shows the picture
// again or leaves the second frame out, as the program did; such a place is the recording's
// clock only as far as the recording itself says it made up a period or left a frame out, and
// one picture twice or one left out. A clip whose decoding a loaded machine holds up plays on to
// the clock's picture and leaves one out on program while the engine still draws a new picture
// each period (one waiting in the source's queue): a place passing over pictures that never went
// on program, by the engine's own record of the pictures its frames showed, is what went on air.
#include "app/inputs/MediaGroup.h"
#include "app/tests/PulsedProgramFixture.h"
#include "libcommon/presets/CodecPreset.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libencoder/codecs/x264/X264CLI.h"
#include "libencoder/core/IEncoder.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/FrameTimes.h"
#include "libkinetengine/tests/PassHold.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRate = 30;
constexpr double kPeriodMicros = 1e6 / kRate;
constexpr int kStarts = 3;
constexpr int kRecordedFrames = 120; // 4 s of Record per start
// The clip's number is written over its top band in three digits of base kBase, one per third
// of the band (the lowest on the left), each as the grey 16 + kStep * digit.
constexpr int kBase = 16;
constexpr int kStep = 12;
constexpr int kBand = kHeight / 8;
constexpr int kClipSeconds = 60; // longer than a start and its recording take on a loaded machine
// A first start may pause the engine this many periods longer than a later one: the costs of a
// first start are tenths of a second, a loaded machine's turns a period or two.
constexpr double kPauseSlack = 2.5;
// A place of the file is judged where the engine kept its frames' time from this many periods
// before it to this many after: a picture late or missed moves the clip's pictures for a frame
// or two after it.
constexpr int kJudgedBefore = 5;
constexpr int kJudgedAfter = 3;
// Frames the engine draws after the click before the one a file opens with: none, at a first
// start too (the engine made the program's read-back ahead of it, as a later start finds it).
constexpr int kLeftOutAtMost = 0;
// Frames the engine draws while a recording's download pass is held, once it has taken this many.
constexpr int kHeldFrames = 8;
constexpr int kHeldAfter = 45;

// A moving test picture under the number, made small and scaled up: each third of the band is
// one flat grey.
QString numberedClipFilter()
{
    const QString digit = "16+%1*mod(floor(N/%2),%3)";
    const QString lum = QString("if(lt(X,W/3),%1,if(lt(X,2*W/3),%2,%3))")
                            .arg(digit.arg(kStep).arg(1).arg(kBase), digit.arg(kStep).arg(kBase).arg(kBase),
                                 digit.arg(kStep).arg(kBase * kBase).arg(kBase));
    return QString("testsrc2=s=480x270:r=%1:d=%2,scale=%4:%5[moving];color=black:s=96x12:r=%1:d=%2,format=yuv420p,"
                   "geq=lum='%3':cb=128:cr=128,scale=%4:%6:flags=neighbor[number];[moving][number]overlay=0:0")
        .arg(kRate)
        .arg(kClipSeconds)
        .arg(lum)
        .arg(kWidth)
        .arg(kHeight)
        .arg(kBand);
}

// The clip's number of every picture of a file, in the order decoded (-1 where a third is far
// from every digit's grey); empty when it does not decode.
std::vector<int> clipNumbers(const QString& file, const QString& raw)
{
    const QByteArray bytes =
        tqtest::rawPictures(file, QString("crop=iw:%1:0:0,scale=3:1:flags=area").arg(kBand - 8), "yuv444p", raw);
    std::vector<int> numbers;
    for (int i = 0; i + 8 < bytes.size(); i += 9) { // the three lumas, then the chromas
        int n = 0, scale = 1;
        for (int d = 0; d < 3 && n >= 0; ++d, scale *= kBase) {
            const double digit = (uchar(bytes[i + d]) - 16) / double(kStep);
            const int nearest = int(std::lround(digit));
            n = std::abs(digit - nearest) < 0.35 && nearest >= 0 && nearest < kBase ? n + nearest * scale : -1;
        }
        numbers.push_back(n);
    }
    return numbers;
}

struct Entry {
    const char* name;
    const char* container;
    const char* videoCodec;
    const char* audioCodec;
};
constexpr Entry kEntries[] = {{"MJPEG in MOV", "mov", "MJPEG", "PCM"}, {"x264 in MP4", "mp4", "X264", "AAC"}};

// One start: its files, when it was clicked and when its first frame was taken.
struct Start {
    std::unique_ptr<QTemporaryDir> folder;
    qint64 clicked = 0;
    qint64 firstTaken = 0;
    // the periods the recording's clock made up and the frames it left out, up to the stop
    unsigned long long clockMade = 0;
    unsigned long long clockLeftOut = 0; // of those, the frames left out
    qint64 firstTick = -1; // the tick of the frame the files open with
    qint64 stopped = 0;    // once the stop was made: no frame ticked after it is in the files
    long long inSlots = 0; // the x264 entry's frames that reached its helper in its frame slots
};

class FirstProgramRecording : public apptest::PulsedProgramTest {
protected:
    void TearDown() override
    {
        if (engine) {
            engine->removeVideoRender(&times);
            dropClip();
        }
        apptest::PulsedProgramTest::TearDown();
    }

    // The clip on program, playing from its start, its pictures noted by the frames.
    void playClip(const QString& clip)
    {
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
        times.watch(movie);
    }

    // The clip off program and gone; the frames note no source's pictures meanwhile.
    void dropClip()
    {
        if (!movie)
            return;
        times.watch(nullptr);
        engine->setProgram(0, nullptr);
        cameraSlot()->setMedia(nullptr);
        engine->deleteMedia(&owner, movie);
        movie = nullptr;
    }

    CodecPreset* profile(const Entry& entry, const QString& folder, const QString& tag) const
    {
        auto* p = new CodecPreset;
        *p->container() = entry.container;
        p->videoCodec()->codec = entry.videoCodec;
        p->videoCodec()->width = kWidth;
        p->videoCodec()->height = kHeight;
        p->videoCodec()->frameRate = kRate;
        p->videoCodec()->bitRate = 4000;
        p->videoCodec()->keyFrame = 2;
        p->videoCodec()->preset = "veryfast";
        p->audioCodec()->enabled = true;
        p->audioCodec()->codec = entry.audioCodec;
        p->audioCodec()->bitRate = 128;
        p->audioCodec()->sampleRate = 48000;
        *p->processing() = *engine->projectPreset()->processing();
        *p->videoOutput() = *engine->projectPreset()->videoOutput();
        *p->audioOutput() = *engine->projectPreset()->audioOutput();
        p->local()->enabled = true;
        p->local()->path = folder;
        p->local()->fileTag = tag;
        p->presetName = entry.name;
        return p;
    }

    // The periods the recording made up with the picture before and the frames it left out as a
    // second frame in one period, so far.
    static unsigned long long clockMade(LibEncoder* recording)
    {
        const AVSync* sync = recording->syncInfo();
        return sync->repeatedFrames + clockLeftOut(recording);
    }
    static unsigned long long clockLeftOut(LibEncoder* recording)
    {
        return (unsigned long long)std::max(0, int(recording->syncInfo()->inputDrops));
    }

    Media* movie = nullptr;
    // a monitor of program that draws on a display of its own: the engine's frame only tells it
    // when each frame was drawn and handed out
    enginetest::FrameTimes times{IVideoRender::ProgramPicture};
};

TEST_F(FirstProgramRecording, HoldsEveryPictureOnceAndCostsTheProgramNoMoreThanALaterOne)
{
    ASSERT_NO_FATAL_FAILURE(startProgram("first.tqprj", kRate, QSize(kWidth, kHeight)));
    auto dir = tqtest::scratchDir();
    const QString clip = dir->filePath("numbered.mp4");
    ASSERT_TRUE(tqtest::ffmpeg({"-v", "error", "-f", "lavfi", "-i", numberedClipFilter(), "-f", "lavfi", "-i",
                                QString("sine=frequency=1000:sample_rate=48000:duration=%1").arg(kClipSeconds),
                                "-c:v", "libx264", "-preset", "ultrafast", "-crf", "20", "-g", "30", "-pix_fmt",
                                "yuv420p", "-color_range", "tv", "-c:a", "aac", clip},
                               120000));
    engine->addVideoRender(&times);
    ASSERT_NO_FATAL_FAILURE(playClip(clip));
    const auto playing = [&] {
        return engine->framesRendered() > 50 && !engine->isFading() && engine->programOpacity() >= 1.0;
    };
    ASSERT_TRUE(apptest::waitUntil(playing, 20000)) << "the start's fade-in ends";
    ASSERT_TRUE(apptest::waitUntil([&] { return engine->outputsPreparedAhead(); }, 20000))
        << "what the engine makes ahead of an output's first start is made";

    // The recordings one after the other; their files are read at the end. Each start meets the
    // program as the first one does: the clip played from its start to the picture it showed at
    // the first click (a clip just begun, one played long and one played out cost the program
    // otherwise, and a slower machine takes longer to finish the files between two starts).
    Start starts[kStarts];
    qint64 firstClickPicture = -1;
    for (int s = 0; s < kStarts; ++s) {
        SCOPED_TRACE(s);
        Start& start = starts[s];
        if (s > 0) {
            dropClip();
            const qint64 since = MonotonicClock::system().nowMicros();
            ASSERT_NO_FATAL_FAILURE(playClip(clip));
            const auto reached = [&] {
                const std::vector<qint64> shown = times.shownSince(since);
                return !shown.empty() && shown.back() >= firstClickPicture;
            };
            ASSERT_TRUE(apptest::waitUntil(reached, 60000)) << "the clip plays to the first click's picture again";
        }
        start.folder = tqtest::scratchDir();
        for (const Entry& entry : kEntries)
            engine->addRecordingProfile(
                profile(entry, start.folder->path(), QString("start%1 %2 %C").arg(s).arg(entry.container)));
        LibEncoder* recording = engine->libEncoder();
        ASSERT_NE(recording, nullptr);
        // The moment the first frame is taken, looked for closely on a thread of its own.
        std::atomic<bool> watching{true};
        std::thread firstTaken([&] {
            while (watching.load() && recording->syncInfo()->videoFramesIn < 1)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            start.firstTaken = MonotonicClock::system().nowMicros();
        });
        if (s == 0)
            for (qint64 time : times.shownSince(0))
                firstClickPicture = std::max(firstClickPicture, time);
        const unsigned long long clockBefore = clockMade(recording);
        const unsigned long long leftOutBefore = clockLeftOut(recording);
        start.clicked = MonotonicClock::system().nowMicros();
        const bool started = engine->startRecording();
        const auto took = [&](unsigned long long frames) { return recording->syncInfo()->videoFramesIn >= frames; };
        const bool taking = started && apptest::waitUntil([&] { return took(1); }, 20000);
        watching.store(false);
        firstTaken.join();
        ASSERT_TRUE(started);
        ASSERT_TRUE(taking) << "the recording takes its first frame";
        start.firstTick = recording->firstFrameMicros();
        // Past the second after the click that the pauses are judged in: the held frames' hand-out
        // costs every start alike.
        ASSERT_TRUE(apptest::waitUntil([&] { return took(kHeldAfter); }, 60000));
        {
            enginetest::PassHold hold(*engine, [&] { return int(engine->framesRendered()); });
            ASSERT_TRUE(hold.holdNext(20000)) << "a download pass is held";
            const int held = hold.noted();
            const bool drawnOn =
                apptest::waitUntil([&] { return int(engine->framesRendered()) >= held + kHeldFrames; }, 20000);
            hold.release();
            ASSERT_TRUE(drawnOn) << "frames are drawn while the download pass is held";
        }
        ASSERT_TRUE(apptest::waitUntil([&] { return took(kRecordedFrames); }, 60000));
        // the x264 entry's pictures reach its helper in the helper's frame slots, made there
        for (IEncoder* e : recording->encoders())
            if (auto* helper = dynamic_cast<X264CLI*>(e->videoCodec()))
                start.inSlots = std::max(start.inSlots, helper->framesInSlots());
        start.clockMade = clockMade(recording) - clockBefore;
        start.clockLeftOut = clockLeftOut(recording) - leftOutBefore;
        engine->stopRecording();
        start.stopped = MonotonicClock::system().nowMicros();
    }

    double pauses[kStarts] = {0, 0, 0};
    for (int s = 0; s < kStarts; ++s) {
        SCOPED_TRACE(s);
        const Start& start = starts[s];
        // made straight in the x264 helper's frame slots (the MJPEG entry reads them there too);
        // how many depends on how soon the helper and the readers give the slots back, the rest
        // copied in, so the files above are the judgement and this only that the slots were used
        EXPECT_GT(start.inSlots, 0) << "frames that reached the helper in its slots";
        pauses[s] = times.longestPause(start.clicked, 1000000, kPeriodMicros);
        // The engine's frames drawn after the click that the files do not open with.
        const int leftOut = times.framesTicked(start.clicked, start.firstTick);
        const QStringList files = QDir(start.folder->path()).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
        // The clip's pictures on program from the frame the files open with on to the stop (the
        // clip played again for a later start shows them again), by the engine's record of what
        // each frame showed: how many frames showed each.
        std::map<int, int> onAir;
        const std::vector<qint64> shownTimes = times.shownSince(start.firstTick, start.stopped);
        const auto number = [](qint64 time) { return time < 0 ? -1 : int(std::lround(double(time) * kRate / 1e6)); };
        for (qint64 time : shownTimes)
            if (time >= 0)
                ++onAir[number(time)];
        ASSERT_FALSE(onAir.empty()) << "the engine's frames tell the clip's pictures they showed";
        const auto framesShowing = [&](int picture) {
            const auto found = onAir.find(picture);
            return found == onAir.end() ? 0 : found->second;
        };
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString());
            const std::vector<int> n = clipNumbers(start.folder->filePath(name), start.folder->filePath("numbers.raw"));
            ASSERT_GE(n.size(), size_t(kRecordedFrames) - 10);
            EXPECT_EQ(n[0], number(shownTimes.front())) << "the file opens with the picture its first frame showed";
            // Each place holds the picture after the one before, wherever the engine drew one
            // new picture of the clip each period around it, whenever the download thread took
            // its frames: a period the engine missed shows the picture before again and the
            // clip, which keeps its time, moves on meanwhile; a clip whose decoding a loaded
            // machine holds up shows its picture a frame late, or plays on past one that then never
            // goes on program: a place that shows what the engine's frames showed (pictures it
            // passes over on no frame) holds what went on air. The places after the frames taken before the stop
            // are the stop's, which fills the clock's time to the click with the last picture.
            // Where the engine kept its frames' time, a picture twice or one left out is the
            // recording's clock while the recording says it made up as many periods or left out as
            // many frames; anything else there is wrong.
            QString wrong, excused, clock, aired;
            // Every picture of the file went on program: one no frame showed is none the engine drew.
            QString offProgram;
            for (size_t i = 0; i < n.size() && i < size_t(kRecordedFrames); ++i)
                if (n[i] >= 0 && framesShowing(n[i]) == 0)
                    offProgram += QString(" %1:%2").arg(i).arg(n[i]);
            unsigned long long clockLeft = start.clockMade;
            for (size_t i = 1; i < n.size() && i < size_t(kRecordedFrames); ++i) {
                if (n[i] >= 0 && n[i - 1] >= 0 && n[i] == n[i - 1] + 1)
                    continue;
                const QString place = QString(" %1:%2->%3").arg(i).arg(n[i - 1]).arg(n[i]);
                const qint64 at = start.firstTick + qint64(double(i) * kPeriodMicros);
                const bool kept = times.keptTime(at - qint64(kJudgedBefore * kPeriodMicros),
                                                 qint64((kJudgedBefore + kJudgedAfter) * kPeriodMicros), kPeriodMicros,
                                                 false);
                const bool clockShaped = n[i] >= 0 && n[i - 1] >= 0 && (n[i] == n[i - 1] || n[i] == n[i - 1] + 2);
                // What went on program: the pictures the place passes over were on no frame, or
                // the one it shows again was on as many frames as the file holds it so far.
                bool onProgram = n[i] >= 0 && n[i - 1] >= 0 && n[i] >= n[i - 1];
                if (onProgram && n[i] == n[i - 1])
                    onProgram = framesShowing(n[i]) >= int(std::count(n.begin(), n.begin() + long(i) + 1, n[i]));
                for (int passed = n[i - 1] + 1; onProgram && passed < n[i]; ++passed)
                    onProgram = framesShowing(passed) == 0;
                if (!kept)
                    excused += place;
                else if (onProgram)
                    aired += place;
                else if (clockShaped && clockLeft > 0) {
                    --clockLeft;
                    clock += place;
                } else
                    wrong += place;
            }
            // Every picture the engine's frames showed from the file's first to its last is in the
            // file, wherever the engine kept time or not: a frame the engine drew late is placed
            // late, never lost. Only a second frame within one period is left out, as many as the
            // recording says it left out. And how many places show the picture before again.
            QString lost;
            int lostCount = 0, again = 0;
            const int lowest = n.front() >= 0 ? n.front() : number(shownTimes.front());
            const int highest = *std::max_element(n.begin(), n.end());
            for (const auto& [picture, frames] : onAir)
                if (frames > 0 && picture > lowest && picture < highest
                    && std::find(n.begin(), n.end(), picture) == n.end()) {
                    lost += QString(" %1").arg(picture);
                    ++lostCount;
                }
            for (size_t i = 1; i < n.size(); ++i)
                again += n[i] >= 0 && n[i] == n[i - 1] ? 1 : 0;
            QString shown;
            for (size_t i = 0; i < 8 && i < n.size(); ++i)
                shown += QString(" %1").arg(n[i]);
            std::printf("  start %d %s: %zu pictures%s ... %d, opened %.0f ms after the click with the frame drawn "
                        "%.0f ms after it, %d frame(s) drawn before it left out, longest pause %.2f periods; "
                        "wrong%s; excused%s; on program so%s; the clock's (%llu made up or left out)%s; "
                        "pictures drawn but not in the file%s; places again %d\n",
                        s, qPrintable(name), n.size(), qPrintable(shown), n.back(), (start.firstTaken - start.clicked) / 1000.0,
                        (start.firstTick - start.clicked) / 1000.0, leftOut, pauses[s],
                        qPrintable(wrong.isEmpty() ? QString(" none") : wrong),
                        qPrintable(excused.isEmpty() ? QString(" none") : excused),
                        qPrintable(aired.isEmpty() ? QString(" none") : aired), start.clockMade,
                        qPrintable(clock.isEmpty() ? QString(" none") : clock),
                        qPrintable(lost.isEmpty() ? QString(" none") : lost), again);
            EXPECT_LE(leftOut, kLeftOutAtMost) << "frames drawn after the click before the one the file opens with";
            EXPECT_TRUE(offProgram.isEmpty()) << "pictures no frame showed (place:picture):" << offProgram.toStdString();
            EXPECT_LE((unsigned long long)lostCount, start.clockLeftOut)
                << "pictures the engine drew that the file does not hold:" << lost.toStdString()
                << "; first pictures" << shown.toStdString();
            EXPECT_TRUE(wrong.isEmpty()) << "places not one picture on where the engine kept its frames' time "
                                            "(place:before->shown):"
                                         << wrong.toStdString() << "; first pictures" << shown.toStdString();
        }
    }
    const double later = std::max(pauses[1], pauses[2]);
    EXPECT_LE(pauses[0], later + kPauseSlack)
        << "the first start holds the program " << pauses[0] << " periods, a later one " << later;
}

} // namespace
