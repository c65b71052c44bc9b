#include "CodecTestSupport.h"
#include "EncodeRun.h"

#include "libencoder/codecs/x264/HelperAnswers.h"
#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"
#include "libencoder/core/PeriodSlots.h"
#include "libencoder/core/StopGuard.h"
#include "libencoder/mux/SrtSink.h"

#include "libcommon/media/TimeStamp.h"
#include "libcommon/module/BuildVersion.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<int> pacing(double project, double profile, int frames)
{
    std::vector<int> copies;
    double inputTime = 0;
    unsigned long long framesIn = 0;
    for (int k = 0; k < frames; ++k) {
        inputTime += 1.0 / project;
        const int c = Encoder::pacedCopies(inputTime, framesIn, profile);
        framesIn += unsigned(c);
        copies.push_back(c);
    }
    return copies;
}

} // namespace

TEST(EncoderRules, PacingTable)
{
    struct Case {
        double project, profile;
        std::vector<int> copies;
    };
    const Case cases[] = {
        {30, 30, std::vector<int>(20, 1)},
        {25, 50, std::vector<int>(20, 2)},
        {50, 25, {1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0}},
        {25, 30, {1, 1, 2, 1, 1, 1, 1, 2, 1, 1}},
        {29.97, 29.97, std::vector<int>(20, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pacing(c.project, c.profile, int(c.copies.size())), c.copies) << c.project << "->" << c.profile;
    // over a long run the queued count stays within two frames of the profile's clock
    const auto long50 = pacing(50, 25, 5000);
    long long queued = 0;
    for (size_t k = 0; k < long50.size(); ++k) {
        queued += long50[k];
        EXPECT_LE(queued - std::llround((k + 1) * 25.0 / 50), 2);
    }
}

// The time-stamped enqueue paces, starts only at a phase-1 frame, and bounds its queue at once.
TEST(EncoderRules, TimeStampedEnqueue)
{
    CodecPreset* preset = enctest::makePreset("mp4", "H264", "AAC", 320, 180, 50, QString());
    preset->videoOutput()->frameRate = 25; // project at 25, profile at 50: each frame twice
    Encoder encoder;
    ASSERT_TRUE(encoder.initialize(nullptr, preset, false));
    delete preset;
    auto frame = enctest::pattern(320, 180, 1, 0);
    TimeStamp stamp;
    stamp.phase = 2;
    encoder.enqueueVideo(frame.data(), 320, 180, 1, &stamp); // phase 2 first: ignored
    EXPECT_EQ(encoder.getSyncInfo()->videoFramesIn, 0u);
    unsigned char silence[4096] = {};
    encoder.enqueueAudio(silence, 4096); // before the first frame: dropped
    EXPECT_EQ(encoder.audioQueueCount(), 0);
    stamp.phase = 1;
    for (int i = 0; i < 8; ++i)
        encoder.enqueueVideo(frame.data(), 320, 180, 1, &stamp);
    EXPECT_EQ(encoder.getSyncInfo()->videoFramesIn, 16u);
    // with the project's output queue size of 10, at most 9 wait (the tenth is being encoded):
    // the oldest frames went at once, not only when the video thread came round
    EXPECT_EQ(encoder.videoQueueCount(), 9);
    EXPECT_EQ(encoder.getSyncInfo()->outputDrops, 7);
    encoder.enqueueAudio(silence, 4096);
    EXPECT_EQ(encoder.audioQueueCount(), 1);
    // a profile with video disabled initialises but does not start
    CodecPreset* noVideo = enctest::makePreset("mp4", "H264", "AAC", 320, 180, 25, QString());
    noVideo->videoCodec()->enabled = false;
    Encoder audioOnly;
    ASSERT_TRUE(audioOnly.initialize(nullptr, noVideo, false));
    EXPECT_FALSE(audioOnly.start());
    audioOnly.stop();
    delete noVideo;
}

TEST(EncoderRules, InitializeRefusals)
{
    struct Case {
        const char* video;
        const char* audio;
    };
    const Case cases[] = {{"", "AAC"}, {"h264", "AAC"}, {"H265", "AAC"}, {"H264", "AC3"}, {"H264", "VORBIS"},
                          {"H264", ""}};
    for (const Case& c : cases) {
        CodecPreset* p = enctest::makePreset("mp4", c.video, c.audio, 320, 180, 25, QString());
        p->audioCodec()->enabled = true;
        Encoder e;
        EXPECT_FALSE(e.initialize(nullptr, p, false)) << c.video << " " << c.audio;
        delete p;
    }
}

TEST(EncoderRules, TempoRule)
{
    struct Case {
        int d;
        double tempo;
        int videoAdjust;
        int silent;
    };
    const Case cases[] = {{7, 1.0, 7, 0}, {3, 1.0, 3, 0}, {2, 1.01, 0, 0},  {1, 1.0, 0, 0},  {0, 1.0, 0, 0},
                          {-1, 1.0, 0, 0}, {-2, 0.99, 0, 0}, {-3, 1.0, 0, 3}, {-6, 1.0, 0, 6}};
    for (const Case& c : cases) {
        const auto t = LibEncoder::tempoFor(c.d);
        EXPECT_DOUBLE_EQ(t.tempo, c.tempo) << c.d;
        EXPECT_EQ(t.videoAdjust, c.videoAdjust) << c.d;
        EXPECT_EQ(t.silentFrames, c.silent) << c.d;
    }
    // applied to the facade's counters (the project's 48 kHz stereo at 60 fps: 3200 bytes a
    // frame), the sound that came counted whether or not it was handed on yet
    constexpr unsigned long long kFrameBytes = 3200;
    LibEncoder facade;
    AVSync* sync = facade.syncInfo();
    sync->videoFramesIn = 5;
    EXPECT_DOUBLE_EQ(facade.synchronizeAudio(8 * kFrameBytes, 2 * kFrameBytes), 1.0);
    EXPECT_EQ(sync->videoFramesIn, 10u); // made equal
    sync->videoFramesIn = 12;
    EXPECT_DOUBLE_EQ(facade.synchronizeAudio(9 * kFrameBytes, kFrameBytes), 0.99);
    EXPECT_DOUBLE_EQ(facade.synchronizeAudio(11 * kFrameBytes, kFrameBytes), 1.0);
    EXPECT_EQ(sync->videoFramesIn, 12u);
}

TEST(EncoderRules, SplitRule)
{
    struct Case {
        long long frames;
        double fps;
        int split;
        bool due;
    };
    const Case cases[] = {{7487, 25, 300, false}, {7488, 25, 300, true}, {7500, 25, 300, true},
                          {100, 25, 0, false},    {12, 25, 1, false},    {13, 25, 1, true},
                          {1798, 29.97, 60, true}, {1783, 29.97, 60, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Encoder::splitDue(c.frames, c.fps, c.split), c.due) << c.frames << " " << c.split;
}

TEST(EncoderRules, FacadeQueries)
{
    LibEncoder facade;
    EXPECT_FALSE(facade.start(2)); // no profile: nothing starts
    EXPECT_FALSE(facade.isEncoding());
    EXPECT_EQ(facade.masterCodecPreset(), nullptr);
    EXPECT_EQ(facade.requestMaxSize(0, QSize(640, 360), 1), QSize(640, 360));
    EXPECT_EQ(facade.requestMaxFormat(0, 20, 1), 20);
    EXPECT_TRUE(facade.requestSources(5).isEmpty());
    CodecPreset* small = enctest::makePreset("mp4", "H264", "AAC", 320, 180, 25, QString());
    CodecPreset* large = enctest::makePreset("mp4", "H264", "AAC", 640, 360, 25, QString());
    CodecPreset* tie = enctest::makePreset("mp4", "H264", "AAC", 360, 640, 25, QString());
    facade.addCodecProfile(small);
    facade.addCodecProfile(large);
    facade.addCodecProfile(tie);
    EXPECT_EQ(facade.masterCodecPreset(), large); // largest width + height, first on ties
    const auto containers = LibEncoder::availableContainers();
    EXPECT_EQ(containers.size(), 10);
    // no hardware encoder on this machine: six codecs, no code 1
    const auto video = LibEncoder::availableVideoCodecs();
    EXPECT_EQ(video.size(), 6);
    EXPECT_FALSE(video.contains(1));
    EXPECT_EQ(LibEncoder::codecIdFromName("h264"), 0);
    EXPECT_EQ(LibEncoder::moduleVersion(), "libencoder " TQ_VERSION " " TQ_BUILD_ID);
}

namespace {
struct CountingCallback : public IEncodingCallback {
    std::atomic<int> video{0}, audio{0}, keys{0};
    std::atomic<int> firstKey{-1};
    QString codec;
    int extra = 0;
    void encodedVideo(const QString& c, unsigned char*, int size, int w, int h, unsigned key, unsigned char*,
                      int extraSize) override
    {
        if (video.fetch_add(1) == 0) {
            firstKey.store(int(key));
            codec = c;
            extra = extraSize;
        }
        keys += key ? 1 : 0;
        EXPECT_GT(size, 0);
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 180);
    }
    void encodedAudio(unsigned char*, int size, unsigned char*, int) override
    {
        EXPECT_GT(size, 0);
        ++audio;
    }
};
} // namespace

// An encoder without output (the peer bridge's) hands every packet to its callback and
// reports no failure for the missing file.
TEST(EncoderRules, EncoderWithoutOutputFeedsItsCallback)
{
    struct StatusCount : public IEncodingStatus {
        std::atomic<int> failures{0};
        void ecodingStatus(IEncoder*, EncoderResult r) override
        {
            if (r == -1)
                ++failures;
        }
    } status;
    CodecPreset* p = enctest::makePreset("mp4", "H264", "AAC", 320, 180, 25, QString());
    Encoder encoder;
    ASSERT_TRUE(encoder.initialize(&status, p, false));
    delete p;
    CountingCallback callback;
    encoder.encodingCallback(&callback);
    ASSERT_TRUE(encoder.start());
    std::vector<std::vector<unsigned char>> frames;
    for (int f = 0; f < 20; ++f)
        frames.push_back(enctest::pattern(320, 180, 1, f));
    long long sample = 0;
    for (int f = 0; f < 20; ++f) {
        encoder.enqueueVideo(frames[size_t(f)].data(), 320, 180, 1);
        auto audio = enctest::tone(1920, 48000, sample);
        sample += 1920;
        encoder.enqueueAudio(audio.data(), int(audio.size()));
        QElapsedTimer wait;
        wait.start();
        while (encoder.videoQueueCount() > 0 && wait.elapsed() < 5000)
            QThread::msleep(1);
    }
    QThread::msleep(100);
    encoder.encodingCallback(nullptr);
    encoder.stop();
    EXPECT_EQ(callback.video.load(), 20);
    EXPECT_EQ(callback.firstKey.load(), 1);
    EXPECT_EQ(callback.codec, "H264");
    EXPECT_GT(callback.extra, 0);
    EXPECT_GT(callback.audio.load(), 10);
    EXPECT_EQ(status.failures.load(), 0);
}

// Interlaced output from a 50 frames-per-second project: pairs of frames are woven into one
// owned frame; the caller's buffers are not referenced.
TEST(EncoderRules, HighRateInterlacedWeavesPairs)
{
    CodecPreset* p = enctest::makePreset("mp4", "H264", "", 64, 36, 25, QString());
    p->videoOutput()->frameRate = 50;
    p->videoCodec()->field = 1;
    Encoder encoder;
    ASSERT_TRUE(encoder.initialize(nullptr, p, false));
    delete p;
    TimeStamp stamp;
    stamp.highRate = true;
    int copies = 0;
    double inputTime = 0;
    unsigned long long paced = 0;
    std::vector<unsigned char> frame(64 * 36 * 4, 100);
    for (int i = 0; i < 8; ++i) {
        stamp.phase = (i % 2) ? 2 : 1;
        encoder.enqueueVideo(frame.data(), 64, 36, 20, &stamp);
        inputTime += 1.0 / 50;
        const int c = Encoder::pacedCopies(inputTime, paced, 25);
        paced += unsigned(c);
        copies += c;
    }
    EXPECT_EQ(encoder.getSyncInfo()->videoFramesIn, unsigned(copies / 2));
    EXPECT_EQ(encoder.videoQueueCount(), copies / 2);
}

// On the clock (a live recording of a 50 fps project) the first frame counts whatever its
// phase, with the repeats the clock gave it: the file has every frame the clock counted. An
// output that weaves pairs still starts on the first of a pair.
TEST(EncoderRules, OnTheClockTheFirstFrameOfAHighRateProjectCountsInEitherPhase)
{
    for (const int field : {0, 1}) {
        SCOPED_TRACE(field ? "woven" : "progressive");
        CodecPreset* p = enctest::makePreset("mp4", "H264", "", 64, 36, 50, QString());
        p->videoOutput()->frameRate = 50;
        p->videoCodec()->field = field;
        Encoder encoder;
        ASSERT_TRUE(encoder.initialize(nullptr, p, false));
        delete p;
        encoder.setClockKept(true);
        TimeStamp stamp;
        stamp.highRate = true;
        stamp.phase = 2;
        auto frame = enctest::pattern(64, 36, 1, 0);
        for (int i = 0; i < 3; ++i) // the first frame and two repeats of it, all in phase 2
            encoder.enqueueVideo(frame.data(), 64, 36, 1, &stamp);
        EXPECT_EQ(encoder.getSyncInfo()->videoFramesIn, field ? 0u : 3u);
    }
}

// The time rules of faults: frames made up against the clock, the wait for the helper's answer
// and SRT's peer time-out.
TEST(EncoderRules, FaultTimeRules)
{
    struct Repeat {
        long long elapsed, counted;
        int result;
    };
    const Repeat repeats[] = {
        {0, 0, 0}, {1, 0, 1},    // in its period; a period later (the engine missed one): filled
        {2, 0, 2}, {30, 5, 25},  // late: the picture is repeated for every period it missed
        {5, 6, -1}, {5, 8, -1},  // its period has a frame already: left out
    };
    for (const Repeat& r : repeats)
        EXPECT_EQ(LibEncoder::clockRepeats(r.elapsed, r.counted), r.result) << r.elapsed << " " << r.counted;
    // The helper's answer: waited for 50 usual answers, 6 s at least and 20 s at most; one of
    // ten usual answers, and a second at least, is late.
    struct Answer {
        int usualMs, boundMs;
    };
    for (const Answer& a : {Answer{0, 6000}, Answer{12, 6000}, Answer{200, 10000}, Answer{1000, 20000}})
        EXPECT_EQ(HelperAnswers::boundFor(a.usualMs), a.boundMs) << a.usualMs;
    EXPECT_FALSE(HelperAnswers::isLate(900, 12));
    EXPECT_TRUE(HelperAnswers::isLate(1000, 12));
    EXPECT_FALSE(HelperAnswers::isLate(1900, 200));
    EXPECT_TRUE(HelperAnswers::isLate(2000, 200));
    HelperAnswers answers;
    EXPECT_EQ(answers.usualMs(), 0);
    for (int ms : {10, 12, 11, 2600, 13})
        answers.add(ms); // one answer held up by a burst of load leaves the usual one as it was
    EXPECT_EQ(answers.usualMs(), 12);
    EXPECT_EQ(answers.boundMs(), 6000);
    for (int i = 0; i < HelperAnswers::kHistory; ++i)
        answers.add(300); // a machine busy for a while slows every answer: the wait follows
    EXPECT_EQ(answers.usualMs(), 300);
    EXPECT_EQ(answers.boundMs(), 15000);
    EXPECT_EQ(SrtSink::peerIdleTimeoutFor(120), 1000);
    EXPECT_EQ(SrtSink::peerIdleTimeoutFor(2000), 2500);
}

// A live recording's frames go into the periods their ticks lie in, counted from the first
// frame's: ticks a little after their period began, one late by most of a period, one the engine
// missed (its period left to the last picture), the frame drawn as a stall ends and the next on
// the pulse (one period), a first tick that came late in its period (the periods begin where the
// other ticks show them), wakes that got quicker, and wakes of a loaded machine that vary by most
// of a period.
TEST(EncoderRules, EachFrameGoesIntoThePeriodItsTickLiesIn)
{
    constexpr double kPeriod = 40000.0; // 25 fps
    struct Case {
        const char* name;
        std::vector<double> ticks; // in periods from the first tick's period
        std::vector<long long> places;
    };
    const std::vector<Case> cases = {
        {"OnThePulse", {0.01, 1.01, 2.02, 3.01, 4.01}, {0, 1, 2, 3, 4}},
        {"LateByMostOfAPeriod", {0.01, 1.01, 2.97, 3.01, 4.01}, {0, 1, 2, 3, 4}},
        {"AFrameMissed", {0.01, 1.01, 3.01, 4.01}, {0, 1, 3, 4}},
        {"AStallEnds", {0.01, 1.01, 8.53, 8.60, 9.01, 10.01}, {0, 1, 8, 8, 9, 10}},
        {"FirstTickLateInItsPeriod", {0.45, 1.01, 2.01, 3.01, 5.01}, {0, 1, 2, 3, 5}},
        {"WakesGetQuicker", {0.20, 1.20, 2.20, 3.05, 4.05, 5.05, 7.05}, {0, 1, 2, 3, 4, 5, 7}},
        // wakes that vary by most of a period: one late by a period still takes its own, and
        // the pulse's next frame, within the same period, the next
        {"LoadedLateByAPeriod", {0.00, 1.70, 2.30, 3.80, 5.02, 5.05, 6.40, 7.10}, {0, 1, 2, 3, 4, 5, 6, 7}},
        // there a frame missed shows with the tick after it: the period between holds the
        // picture of the one let in late
        {"LoadedAFrameMissed", {0.00, 1.70, 2.30, 3.80, 5.02, 6.05, 7.30}, {0, 1, 2, 3, 4, 6, 7}},
        {"LoadedAStallEnds", {0.00, 1.70, 2.30, 8.53, 8.60, 9.05, 10.40}, {0, 1, 2, 8, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeriodSlots periods(25.0);
        const qint64 origin = 1000000000;
        periods.start(origin + std::llround(c.ticks.front() * kPeriod));
        long long next = 0;
        std::vector<long long> got;
        for (double t : c.ticks) {
            const long long place = periods.slotOf(origin + std::llround(t * kPeriod), 0, next);
            got.push_back(place);
            next = std::max(next, place + 1);
        }
        EXPECT_EQ(got, c.places);
    }
}

// A frame stamped with the engine's pulse goes into that pulse's period, counted from the first
// frame's, however late its tick came: wakes of a starved machine late by more than a period, the
// frame drawn as a stall ends and the next one for the same pulse, pulses the timer dropped when
// far behind (counted all the same). The file's time 0 is where the least late tick shows its
// pulse's period began.
TEST(EncoderRules, EachFrameWithItsPulseGoesIntoThatPulsesPeriod)
{
    constexpr double kPeriod = 40000.0; // 25 fps
    struct Case {
        const char* name;
        std::vector<double> ticks; // in periods from pulse 100's period
        std::vector<qint64> pulses;
        std::vector<long long> places;
        double zero; // where period 0 begins, in periods from pulse 100's period
    };
    const std::vector<Case> cases = {
        {"OnThePulse", {1.01, 2.01, 3.02, 4.01}, {101, 102, 103, 104}, {0, 1, 2, 3}, 1.01},
        {"StarvedWakes", {1.00, 2.90, 3.30, 4.95, 5.05, 6.40}, {101, 102, 103, 104, 105, 106}, {0, 1, 2, 3, 4, 5},
         1.00},
        {"AStallEnds", {1.01, 2.01, 9.53, 9.55, 10.01}, {101, 102, 109, 109, 110}, {0, 1, 8, 8, 9}, 1.01},
        {"PulsesDropped", {1.01, 2.01, 10.02, 11.01}, {101, 102, 110, 111}, {0, 1, 9, 10}, 1.01},
        {"FirstTickLate", {1.45, 2.01, 3.02, 6.01}, {101, 102, 103, 106}, {0, 1, 2, 5}, 1.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeriodSlots periods(25.0);
        const qint64 origin = 1000000000;
        const auto at = [&](double t) { return origin + std::llround(t * kPeriod); };
        periods.start(at(c.ticks.front()), c.pulses.front());
        long long next = 0;
        std::vector<long long> got;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            const long long place = periods.slotOf(at(c.ticks[i]), c.pulses[i], next);
            got.push_back(place);
            next = std::max(next, place + 1);
        }
        EXPECT_EQ(got, c.places);
        EXPECT_NEAR(double(periods.zeroMicros()), double(at(c.zero)), 1.0);
    }
}

// A stop is aborted when its work stops moving, never while it moves (a loaded machine), but a
// work that only trickles is aborted at the limit. Driven by the guard's own checks, not by a
// clock, so a loaded machine cannot change the outcome.
TEST(EncoderRules, StopGuardWatchesProgress)
{
    auto waitFor = [](const std::atomic<bool>& flag) {
        QElapsedTimer t;
        t.start();
        while (!flag.load() && t.elapsed() < 20000)
            QThread::msleep(2);
        return flag.load();
    };
    {
        // moving at every check: three graces pass, and the work ends unaborted
        std::atomic<int> checks{0};
        std::atomic<bool> aborted{false};
        {
            StopGuard guard(20, [&] { return (unsigned long long)++checks; }, [&] { aborted.store(true); }, 60000);
            QElapsedTimer t;
            t.start();
            while (checks.load() < 4 && t.elapsed() < 20000)
                QThread::msleep(2);
        }
        EXPECT_GE(checks.load(), 4);
        EXPECT_FALSE(aborted.load());
    }
    {
        // stuck: aborted after one grace without a change
        std::atomic<bool> aborted{false};
        StopGuard guard(20, [] { return 7ull; }, [&] { aborted.store(true); }, 60000);
        EXPECT_TRUE(waitFor(aborted));
    }
    {
        // always moving, but past the limit
        std::atomic<unsigned long long> n{0};
        std::atomic<bool> aborted{false};
        StopGuard guard(20, [&] { return ++n; }, [&] { aborted.store(true); }, 100);
        EXPECT_TRUE(waitFor(aborted));
    }
    {
        // no progress count: the grace time alone
        std::atomic<bool> aborted{false};
        StopGuard guard(20, [&] { aborted.store(true); });
        EXPECT_TRUE(waitFor(aborted));
    }
}

// A live recording's queue rides out ten seconds of a slow encoder, within 1 GB of frames; a
// stream's stays at the project's output queue size.
TEST(EncoderRules, ALiveRecordingQueuesSecondsOfFrames)
{
    struct Case {
        bool recording;
        double fps;
        int width, height, limit;
    } cases[] = {
        {true, 25, 1920, 1080, 250}, {true, 30, 1920, 1080, 300}, {true, 50, 1920, 1080, 345},
        {true, 60, 3840, 2160, 86},  {true, 5, 1280, 720, 50},    {true, 0.5, 320, 180, 10},
        {false, 50, 1920, 1080, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encoder::queueLimitFor(c.recording, 10, c.fps, c.width, c.height), c.limit)
            << c.fps << " fps " << c.width << "x" << c.height;
}
