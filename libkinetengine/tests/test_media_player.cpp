// The media player driven tick by tick as the movie source's decoding thread drives it: the
// engine's frame rate against the file's, speed, marks, pause, frame-accurate access, audio.

#include "libcommon/media/VideoQueue.h"
#include "libkinetengine/playback/decode/Decoder.h"
#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/sources/SourceCallbacks.h"
#include "libkinetengine/tests/PlaybackTestSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

namespace {

struct EndCounter : IPlayStatusCallback {
    int ends = 0;
    void positionCallback(double, bool) override {}
    void endPlayCallback() override { ++ends; }
};

// Clips for the pacing tests: H.264 without B-frames, so every packet gives its picture.
QString clip(QTemporaryDir& dir, const QString& name, double seconds, double fps, bool audio,
             int width = 160, int height = 96)
{
    const QString path = dir.filePath(name);
    QStringList extra{"-c:v", "libx264", "-bf", "0", "-g", "10"};
    if (audio)
        extra << "-c:a" << "aac";
    return playtest::makeClip(path, seconds, true, audio, extra, width, height, fps) ? path : QString();
}

// Waits (bounded) until the demuxer has performed `seeks` seeks and queued `packets` packets
// (a few unless told) or read its whole input, so a tick never finds the list empty only
// because the demuxer's thread has not run yet.
void settle(MpegDecoder& player, int seeks, int packets = 3)
{
    QElapsedTimer timer;
    timer.start();
    Demuxer* demuxer = player.demuxer();
    while (timer.elapsed() < 10000) {
        const bool seeked = player.performedSeeks() >= seeks;
        if (!player.isEnableVideo()) {
            if (seeked && demuxer->getAudioPacketSize() >= 2)
                return;
            QThread::msleep(1);
            continue;
        }
        const double fps = player.getFps();
        const bool allRead = demuxer->lastVideoPts() >= player.getDuration() - 1.5 / fps;
        const bool audioReady = !player.isEnableAudio() || demuxer->getAudioPacketSize() >= 2 || allRead;
        const int queued = demuxer->getVideoPacketSize();
        if (seeked && (queued >= packets || (allRead && (queued > 0 || player.inputEnded() || demuxer->getAudioPacketSize() > 0))) && audioReady)
            return;
        QThread::msleep(1);
    }
}

// Opens and plays a video clip; the seek to the mark-in that play() asks for is done and the
// demuxer holds the packets the codec's frame threads take in before they give out the first
// two pictures (one packet for each thread and one more), as many as its list holds, so that
// the first step finds its pictures however late the demuxer's thread ran.
bool startPlaying(MpegDecoder& player, const QString& path, bool audio = false)
{
    if (!player.open(path, EnumType::DecoderSoftware, true, audio))
        return false;
    player.play();
    const int threads = player.videoDecoder() ? player.videoDecoder()->threadCount() : 1;
    settle(player, 1, std::min(threads + 1, player.demuxer()->packetLimit()));
    return player.performedSeeks() == 1;
}

} // namespace

TEST(MediaPlayer, PacesFileRatesAgainstTheEngineRate)
{
    struct Case {
        double fileFps;
        double engineFps;
        double speed;
        int ticks;
        int delivered;
        int repeats;
        int drops;
        const char* firstTicks; // D decoded, R repeated, for the first ticks
    };
    const Case cases[] = {
        {25, 50, 1.0, 100, 50, 50, 0, "DRDRDRDRDR"},
        {60, 30, 1.0, 50, 50, 0, 50, "DDDDDDDDDD"},
        {25, 50, 2.0, 80, 80, 0, 0, "DDDDDDDDDD"},
        {50, 50, 1.0, 100, 100, 0, 0, "DDDDDDDDDD"},
        {25, 25, 1.0, 60, 60, 0, 0, "DDDDDDDDDD"},
    };
    auto dir = tqtest::scratchDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileFps << " fps on " << c.engineFps << " at speed " << c.speed);
        const QString path = clip(*dir, QString("pace%1.mp4").arg(c.fileFps), 4.5, c.fileFps, false);
        ASSERT_FALSE(path.isEmpty());
        MpegDecoder player;
        ASSERT_TRUE(startPlaying(player, path));
        player.playSpeed(c.speed);
        std::string pattern;
        int delivered = 0;
        double lastPts = -1.0;
        for (int tick = 0; tick < c.ticks; ++tick) {
            settle(player, 1);
            VideoQueue queue;
            int ms = 0;
            const bool got = player.decodeVideo(c.engineFps, &queue, ms);
            if (tick < 10)
                pattern += got ? 'D' : 'R';
            if (got) {
                ++delivered;
                const double pts = player.getVideoData()->videoClock;
                EXPECT_GT(pts, lastPts);
                lastPts = pts;
                EXPECT_EQ(queue.width(), 160);
                EXPECT_NE(queue.data(0), nullptr);
            }
        }
        EXPECT_EQ(pattern, c.firstTicks);
        EXPECT_EQ(delivered, c.delivered);
        EXPECT_EQ(player.syncInfo()->repeats, c.repeats);
        EXPECT_EQ(player.syncInfo()->drops, c.drops);
        // The picture shown is the last one decoded: its time is the count of decodes so far.
        EXPECT_NEAR(lastPts, (player.getVideoData()->framesShown - 1) / c.fileFps, 1e-3);
    }
}

TEST(MediaPlayer, FiveSecondFileShowsEveryFrameInStepWithItsSound)
{
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "sync.mp4", 5.0, 25, true);
    ASSERT_FALSE(path.isEmpty());
    MpegDecoder player;
    EndCounter ends;
    player.addPlayStatusCallback(&ends);
    ASSERT_TRUE(startPlaying(player, path, true));
    ASSERT_TRUE(player.isEnableAudio());
    ASSERT_TRUE(player.isEnableVideo());

    const int blockBytes = 48000 / 50 * 4;
    std::vector<unsigned char> block(blockBytes);
    std::vector<double> shown;
    long loudBlocks = 0;
    double largestGap = 0.0;
    for (int tick = 0; tick < 400 && player.getStatus() != EnumType::Finished; ++tick) {
        settle(player, 1);
        std::fill(block.begin(), block.end(), 0x5a);
        player.decodeAudio(block.data(), blockBytes, 2, 48000, 16);
        int peak = 0;
        for (int i = 0; i + 1 < blockBytes; i += 2) {
            short sample;
            std::memcpy(&sample, block.data() + i, 2);
            peak = std::max(peak, std::abs(int(sample)));
        }
        if (peak > 1000)
            ++loudBlocks;
        VideoQueue queue;
        int ms = 0;
        if (player.decodeVideo(50.0, &queue, ms)) {
            shown.push_back(player.getVideoData()->videoClock);
            const double gap = std::fabs(player.getAudioData()->audioClock - shown.back());
            // Steady playback; the codec's last pictures come out after the sound has ended.
            if (shown.size() > 5 && shown.size() <= 100)
                largestGap = std::max(largestGap, gap);
        }
    }
    ASSERT_EQ(player.getStatus(), EnumType::Finished) << shown.size();
    EXPECT_GE(ends.ends, 1);
    // Every frame once, in order.
    ASSERT_EQ(shown.size(), 125u);
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i], i / 25.0, 1e-3) << i;
    EXPECT_GT(loudBlocks, 200); // the tone is heard throughout
    EXPECT_LT(largestGap, 0.125);
    EXPECT_LT(std::fabs(player.syncInfo()->avgDiff), 0.1);
}

// A paced step that holds its picture back for the sound raises the hold before it compares the
// picture it stands on with the sound the mix has taken: the mix, which takes the sound on a
// thread of its own, may bring it up to that picture right after the comparison, and that audio
// call finds the picture due (the source then wakes its decoding for it) rather than nothing
// held, which would leave the picture for the next frame.
TEST(MediaPlayer, SoundTakenRightAfterAStepHeldItsPictureFindsThePictureDue)
{
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "held.mp4", 3.0, 25, true);
    ASSERT_FALSE(path.isEmpty());
    MpegDecoder player;
    const int blockBytes = 48000 / 25 * 4; // a frame's sound
    std::vector<unsigned char> block(blockBytes);
    std::atomic<bool> armed{false};
    int holds = 0;
    bool due = false;
    player.setOnHeldForSound([&] {
        if (!armed.exchange(false))
            return;
        ++holds;
        // Two frames' sound, taken by the mix meanwhile.
        std::thread mix([&] {
            player.decodeAudio(block.data(), blockBytes, 2, 48000, 16);
            player.decodeAudio(block.data(), blockBytes, 2, 48000, 16);
        });
        mix.join();
        due = player.heldPictureDue();
    });
    ASSERT_TRUE(startPlaying(player, path, true));
    // In step: each frame's sound, then the frame.
    for (int tick = 0; tick < 10; ++tick) {
        settle(player, 1);
        player.decodeAudio(block.data(), blockBytes, 2, 48000, 16);
        VideoQueue queue;
        int ms = 0;
        ASSERT_TRUE(player.decodeVideo(25.0, &queue, ms)) << tick;
    }
    // Frames without their sound, until one holds its picture for it.
    armed = true;
    for (int tick = 0; tick < 5 && holds == 0; ++tick) {
        settle(player, 1);
        VideoQueue queue;
        int ms = 0;
        player.decodeVideo(25.0, &queue, ms);
    }
    ASSERT_EQ(holds, 1) << "a frame held its picture back for the sound";
    const double shown = player.getVideoData()->videoClock;
    EXPECT_TRUE(due) << "the sound that reached the held picture finds it due";
    VideoQueue queue;
    EXPECT_TRUE(player.decodeHeldPicture(&queue));
    EXPECT_NEAR(player.getVideoData()->videoClock, shown + 1 / 25.0, 1e-3) << "the held picture is the next one";
}

// A decoding and a sound output held up for longer than a second (a starved machine: no step
// and no audio call meanwhile) come back to a step for all the frames that passed and to blocks
// whose schedule starts again after them: the pictures and the sound both leave the whole time
// out, and each keeps the place against its frames' moments that it had before.
TEST(MediaPlayer, AHoldUpOfOverASecondIsLeftOutOfThePicturesAndTheSoundAlike)
{
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "holdup.mp4", 8.0, 25, true);
    ASSERT_FALSE(path.isEmpty());
    MpegDecoder player;
    ASSERT_TRUE(startPlaying(player, path, true));
    const int blockBytes = 48000 / 50 * 4; // 20 ms
    std::vector<unsigned char> block(blockBytes);
    constexpr qint64 kStart = 1000000;
    constexpr qint64 kPeriod = 40000;
    // Each frame's two blocks of sound, then its step: the picture and the sound at the frame's
    // moment, less the frames' time of that moment (from the first frame's).
    struct Place {
        double picture;
        double sound;
    };
    const auto frame = [&](long k, int frames) {
        settle(player, 1);
        for (int b = 0; b < 2; ++b)
            player.decodeAudio(block.data(), blockBytes, 2, 48000, 16, kStart + k * kPeriod + b * kPeriod / 2);
        VideoQueue queue;
        int ms = 0;
        player.decodeVideo(25.0, &queue, ms, frames, kStart + k * kPeriod);
        const double time = double(k) * kPeriod / 1e6;
        return Place{player.getVideoData()->videoClock - time, player.getAudioData()->soundTime - time};
    };
    long k = 0;
    Place before{};
    for (; k < 50; ++k)
        before = frame(k, 1);
    // Two and a half seconds that nothing ran.
    constexpr long kHeld = 62;
    k += kHeld;
    Place after = frame(k++, kHeld + 1);
    for (int n = 0; n < 50; ++n)
        after = frame(k++, 1);
    EXPECT_NEAR(after.picture, before.picture, 0.5 / 25) << "the pictures left the hold-up out";
    EXPECT_NEAR(after.sound, before.sound, 0.021) << "the sound left the hold-up out";
}

TEST(MediaPlayer, FrameAccurateAccessSeeksOnlyForJumps)
{
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "frames.mp4", 4.0, 25, false, 160, 96);
    ASSERT_FALSE(path.isEmpty());
    MpegDecoder player;
    ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, false));
    player.pause();

    struct Step {
        int frame;
        bool seeks;
    };
    const Step steps[] = {{50, true}, {51, false}, {52, false}, {52, true}, {7, true}, {8, false}, {99, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.frame);
        const int before = player.performedSeeks();
        VideoQueue queue;
        int ms = 0;
        ASSERT_TRUE(player.decodeVideo(step.frame, 25.0, &queue, ms, false));
        EXPECT_EQ(player.performedSeeks() - before, step.seeks ? 1 : 0);
        EXPECT_NEAR(player.getVideoData()->videoClock, step.frame / 25.0, 1e-3);
        ASSERT_EQ(queue.format(), int(EnumType::YUV420P));
        const QByteArray luma(reinterpret_cast<const char*>(queue.data(0)), 160 * 96);
        EXPECT_LT(playtest::meanDifference(luma, playtest::referenceLuma(path, step.frame, 160, 96)), 1.0);
        EXPECT_EQ(player.getStatus(), EnumType::Paused);
    }
}

TEST(MediaPlayer, MarksSpeedAndPause)
{
    struct SpeedCase {
        double asked;
        double stored;
    };
    const SpeedCase speeds[] = {{10.0, 5.0}, {0.1, 0.5}, {2.0, 2.0}, {0.5, 0.5}, {5.0, 5.0}};
    MpegDecoder idle;
    for (const SpeedCase& c : speeds) {
        idle.playSpeed(c.asked);
        EXPECT_EQ(idle.getPlaySpeed(), c.stored) << c.asked;
    }
    // Transport does nothing before a successful open.
    idle.play();
    EXPECT_EQ(idle.getStatus(), EnumType::Finished);

    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "marks.mp4", 4.0, 25, false);
    ASSERT_FALSE(path.isEmpty());
    MpegDecoder player;
    EndCounter ends;
    player.addPlayStatusCallback(&ends);
    player.addPlayStatusCallback(&ends); // kept once
    ASSERT_EQ(player.playStatusCallbacks().size(), 1);
    ASSERT_TRUE(startPlaying(player, path));
    EXPECT_NEAR(player.getMark().second, 4.0, 0.05);
    player.markIn(0.4);
    player.markOut(1.0);
    EXPECT_EQ(player.getMark(), qMakePair(0.4, 1.0));

    // Playing runs into the mark-out point although the input goes on.
    double last = -1.0;
    for (int tick = 0; tick < 200 && player.getStatus() == EnumType::Playing; ++tick) {
        settle(player, 1);
        VideoQueue queue;
        int ms = 0;
        if (player.decodeVideo(25.0, &queue, ms))
            last = player.getVideoData()->videoClock;
    }
    EXPECT_EQ(player.getStatus(), EnumType::Finished);
    EXPECT_EQ(ends.ends, 1);
    EXPECT_NEAR(last, 1.0, 1e-3);

    // The next play starts again at the mark-in point.
    player.play();
    EXPECT_EQ(player.getStatus(), EnumType::Playing);
    settle(player, 2);
    ASSERT_EQ(player.performedSeeks(), 2);
    VideoQueue queue;
    int ms = 0;
    ASSERT_TRUE(player.decodeVideo(25.0, &queue, ms));
    EXPECT_NEAR(player.getVideoData()->videoClock, 0.4, 1e-3);

    // Pause keeps the picture; resume goes on from there.
    player.pause();
    EXPECT_EQ(player.getStatus(), EnumType::Paused);
    player.resume();
    EXPECT_EQ(player.getStatus(), EnumType::Playing);
    settle(player, 2);
    ASSERT_TRUE(player.decodeVideo(25.0, &queue, ms));
    EXPECT_NEAR(player.getVideoData()->videoClock, 0.44, 1e-3);

    player.stop();
    EXPECT_EQ(player.getStatus(), EnumType::Stopped);
    player.removePlayStatusCallback(&ends);
    EXPECT_TRUE(player.playStatusCallbacks().isEmpty());
}

TEST(MediaPlayer, EndOfFileFinishesAndPlayRestarts)
{
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "short.mkv", 1.0, 25, false);
    ASSERT_FALSE(path.isEmpty());
    MpegDecoder player;
    EndCounter ends;
    player.addPlayStatusCallback(&ends);
    ASSERT_TRUE(startPlaying(player, path));
    int delivered = 0;
    for (int tick = 0; tick < 100 && player.getStatus() == EnumType::Playing; ++tick) {
        settle(player, 1);
        VideoQueue queue;
        int ms = 0;
        delivered += player.decodeVideo(25.0, &queue, ms) ? 1 : 0;
    }
    EXPECT_EQ(delivered, 25); // the codec's last pictures included
    EXPECT_EQ(player.getStatus(), EnumType::Finished);
    EXPECT_GE(ends.ends, 1);
    VideoQueue none;
    int ms = 0;
    EXPECT_FALSE(player.decodeVideo(25.0, &none, ms));

    // The next play starts again at the clip's start: its first picture is the first one of the
    // file. The codec's frame threads hold its first pictures back: after the seek it gives one
    // only once it has taken as many packets as it has threads, which a loaded machine's demuxer
    // may not have read by the first tick (settle waits for a few). Such a tick shows the picture
    // before again, as the decoding thread's ticks do, and the picture comes at a later one.
    player.play();
    bool restarted = false;
    int ticks = 0;
    while (!restarted && ticks < 25) {
        settle(player, 2);
        restarted = player.decodeVideo(25.0, &none, ms);
        ++ticks;
    }
    ASSERT_TRUE(restarted) << "no picture in " << ticks << " ticks";
    EXPECT_EQ(player.getStatus(), EnumType::Playing);
    EXPECT_NEAR(player.getVideoData()->videoClock, 0.0, 1e-3);
}

TEST(MediaPlayer, OpenRefusesBadInputsAndSecondOpens)
{
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "ok.mp4", 1.0, 25, false);
    ASSERT_FALSE(path.isEmpty());
    {
        MpegDecoder player;
        EXPECT_FALSE(player.open(dir->filePath("missing.mp4"), EnumType::DecoderSoftware, true, true));
        EXPECT_FALSE(player.open(path, EnumType::DecoderSoftware, true, true)); // only the first call
    }
    {
        MpegDecoder player;
        ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, true));
        EXPECT_FALSE(player.open(path, EnumType::DecoderSoftware, true, true));
        EXPECT_TRUE(player.isEnableVideo());
        EXPECT_FALSE(player.isEnableAudio()); // the clip has no sound
        EXPECT_EQ(player.getDisplaySize(), QSize(160, 96));
        EXPECT_EQ(player.computeFrameSize(100, 100), QSize(100, 60));
        EXPECT_EQ(player.computeFrameSize(1000, 48), QSize(80, 48));
    }
    {
        MpegDecoder player;
        ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, false, true)); // nothing to decode
        EXPECT_FALSE(player.isEnableVideo());
        EXPECT_EQ(player.computeFrameSize(100, 100), QSize(-1, -1));
        VideoQueue queue;
        int ms = 0;
        EXPECT_FALSE(player.decodeVideo(50.0, &queue, ms));
        EXPECT_FALSE(player.decodeVideo(3, 25.0, &queue, ms, false));
    }
}

TEST(MediaPlayer, AudioOnlyFilesMuteAndSilenceWithoutStaleBytes)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("tone.wav");
    ASSERT_TRUE(playtest::makeClip(path, 3.0, false, true));
    const int blockBytes = 3840;
    std::vector<unsigned char> block(blockBytes);

    struct Case {
        const char* name;
        int volume;
        bool muted;
        bool loud;
    };
    const Case cases[] = {{"full", 128, false, true}, {"volume 0", 0, false, false}, {"muted", 128, true, false},
                          {"other volumes are not applied", 20, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MpegDecoder player;
        ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, true));
        EXPECT_FALSE(player.isEnableVideo());
        ASSERT_TRUE(player.isEnableAudio());
        EXPECT_EQ(player.getVolume(), 128);

        // Nothing queued yet: the block is silence, never what the caller's buffer held.
        std::fill(block.begin(), block.end(), 0xaa);
        player.decodeAudio(block.data(), blockBytes, 2, 48000, 16);
        EXPECT_EQ(std::count(block.begin(), block.end(), 0), blockBytes);

        player.volume(c.volume);
        player.mute(c.muted);
        player.play();
        settle(player, 1);
        int peak = 0;
        for (int tick = 0; tick < 50; ++tick) {
            settle(player, 1);
            player.decodeAudio(block.data(), blockBytes, 2, 48000, 16);
            for (int i = 0; i + 1 < blockBytes; i += 2) {
                short sample;
                std::memcpy(&sample, block.data() + i, 2);
                peak = std::max(peak, std::abs(int(sample)));
            }
        }
        EXPECT_EQ(peak > 1000, c.loud) << peak;
        // The clock goes on whether heard or not: 50 blocks of 20 ms.
        EXPECT_NEAR(player.getAudioData()->audioClock, 1.0, 0.1);
        EXPECT_GT(player.getCurrentPosition(), 0.8);
    }
}

// A frame-accurate request given up while it decodes from the key frame toward its target (the
// operator has moved on) hands out nothing, never a picture of the way; the requests after it
// each show their own frame: the same frame again, the next, and after another request given
// up the frame after that one's and one well before.
TEST(MediaPlayer, AGivenUpFrameAccurateRequestHandsOutNoPictureOfItsWay)
{
    auto dir = tqtest::scratchDir();
    constexpr int kW = 1280;
    constexpr int kH = 720;
    // One key frame for the whole clip: the way from it to a late frame is long.
    const QString path = dir->filePath("one-key-frame.mp4");
    ASSERT_TRUE(playtest::makeClip(path, 4.0, true, false, {"-c:v", "libx264", "-g", "250"}, kW, kH, 25));
    MpegDecoder player;
    ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, false));
    player.pause();
    const struct {
        int frame;
        bool givenUp; // cancelled on its way to the frame
    } steps[] = {{95, true}, {95, false}, {96, false}, {90, true}, {91, false}, {40, false}};
    int givenUp = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        const int seeks = player.performedSeeks();
        VideoQueue queue;
        bool delivered = false;
        std::thread request([&] {
            int ms = 0;
            delivered = player.decodeVideo(step.frame, 25.0, &queue, ms, false);
        });
        if (step.givenUp) {
            // Once the seek is done and the demuxer reads a second into the clip (the decoder
            // has taken some of its packets; the list holds 15), while the target is far off.
            const auto under = [&] {
                const double read = player.demuxer()->lastVideoPts();
                return player.performedSeeks() > seeks && read >= 1.0 && read < 2.0;
            };
            QElapsedTimer waited;
            waited.start();
            while (!under() && waited.elapsed() < 10000)
                QThread::msleep(1);
            player.cancel();
        }
        request.join();
        if (!delivered) {
            EXPECT_TRUE(step.givenUp) << "a request not given up shows its frame";
            ++givenUp;
            continue;
        }
        // Whatever came is the frame asked for.
        EXPECT_NEAR(player.getVideoData()->videoClock, step.frame / 25.0, 1e-3);
        ASSERT_EQ(queue.format(), int(EnumType::YUV420P));
        const QByteArray luma(reinterpret_cast<const char*>(queue.data(0)), kW * kH);
        EXPECT_LT(playtest::meanDifference(luma, playtest::referenceLuma(path, step.frame, kW, kH)), 1.0);
    }
    // On a machine too quick for the cancel to find the request on its way nothing is shown
    // here either way.
    std::cout << givenUp << " of 2 requests were given up on their way" << std::endl;
}

// A request for the frame after the one just shown decodes on and gives that picture, at
// the start of the file too, with or without B-frames and sound, and at its end, where the
// pictures after the one shown are still inside the codec.
TEST(MediaPlayer, NextFrameRightAfterAFrameAccurateRequest)
{
    auto dir = tqtest::scratchDir();
    struct Case {
        const char* name;
        QStringList codec;
        bool audio;
        int first;
    };
    const Case cases[] = {
        {"plain.mp4", {"-c:v", "libx264", "-bf", "0", "-g", "10"}, false, 1},
        {"bframes.mp4", {"-c:v", "libx264", "-g", "12"}, false, 1},
        {"sound.mp4", {"-c:v", "libx264", "-g", "12", "-c:a", "aac"}, true, 1},
        {"zero.mp4", {"-c:v", "libx264", "-g", "12"}, false, 0},
        {"mid.mkv", {"-c:v", "libx264", "-g", "12"}, true, 30},
        {"end.mp4", {"-c:v", "libx264", "-g", "12"}, false, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir->filePath(c.name);
        ASSERT_TRUE(playtest::makeClip(path, 3.0, true, c.audio, c.codec, 160, 96, 25));
        MpegDecoder player;
        ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, c.audio));
        player.pause();
        for (int frame = c.first; frame < c.first + 4; ++frame) {
            SCOPED_TRACE(frame);
            VideoQueue queue;
            int ms = 0;
            ASSERT_TRUE(player.decodeVideo(frame, 25.0, &queue, ms, false));
            EXPECT_NEAR(player.getVideoData()->videoClock, frame / 25.0, 0.01);
            ASSERT_EQ(queue.format(), int(EnumType::YUV420P));
            const QByteArray luma(reinterpret_cast<const char*>(queue.data(0)), 160 * 96);
            EXPECT_LT(playtest::meanDifference(luma, playtest::referenceLuma(path, frame, 160, 96)), 1.0);
        }
        if (c.first + 4 == 75) { // past the last picture of the 3 s file: nothing, at once
            VideoQueue queue;
            int ms = 0;
            EXPECT_FALSE(player.decodeVideo(75, 25.0, &queue, ms, false));
        }
    }
}

