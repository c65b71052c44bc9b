// What the producer does before a recording takes its first frame (LibEncoder::BeforeTaking):
// it is called once the outputs are open and running, no frame or sound is taken while it runs,
// the frames handed after it are recorded, and a stop while it runs ends it and the start.

#include "EncodeRun.h"
#include "LiveRun.h"

#include "libcommon/media/TimeStamp.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libencoder/core/LibEncoder.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 180;
constexpr double kFps = 25.0;

// Hands the facade one frame of flat grey with its tick now, and a period of sound.
void handFrame(LibEncoder& encoder, std::vector<unsigned char>& picture, int frame)
{
    unsigned char* rows[2][3] = {{picture.data(), nullptr, nullptr}, {nullptr, nullptr, nullptr}};
    QSize sizes[3] = {QSize(kW, kH), QSize(kW, kH), QSize(kW, kH)};
    int formats[3] = {1, 1, 1};
    TimeStamp stamp;
    stamp.frame = frame;
    stamp.frameRate = kFps;
    stamp.tickMicros = MonotonicClock::system().nowMicros();
    encoder.enqueueVideo(rows, sizes, formats, &stamp);
    std::vector<unsigned char> sound(size_t(48000 / kFps) * 4, 0);
    unsigned char* blocks[3] = {sound.data(), sound.data(), sound.data()};
    encoder.enqueueAudio(blocks, int(sound.size()));
}

// The mean luma of every picture of a file, in order.
std::vector<int> lumas(const QString& file, const QString& raw)
{
    std::vector<int> values;
    const QByteArray bytes = tqtest::rawPictures(file, "scale=1:1", "yuv444p", raw);
    for (int i = 0; i + 2 < bytes.size(); i += 3)
        values.push_back(uchar(bytes[i]));
    return values;
}

// The facade records on air (the clock kept) into folder.
void recordInto(LibEncoder& encoder, const QString& folder)
{
    encoder.setKeepTime(true);
    encoder.addCodecProfile(enctest::makePreset("mp4", "H264", "AAC", kW, kH, kFps, folder));
}

bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < until)
        QThread::msleep(2);
    return done();
}

} // namespace

TEST(TakingStart, ThePreparationRunsWithTheOutputsOpenAndNothingIsTakenUntilItIsDone)
{
    auto dir = tqtest::scratchDir();
    LibEncoder encoder;
    recordInto(encoder, dir->path());
    std::atomic<int> calls{0};
    std::atomic<int> outputsAtCall{-1};
    std::atomic<bool> encodingAtCall{true};
    std::atomic<bool> release{false};
    encoder.setBeforeTaking([&](const std::function<bool()>& stopped) {
        outputsAtCall.store(encoder.encoders().size());
        encodingAtCall.store(encoder.isEncoding());
        calls.fetch_add(1);
        while (!release.load() && !stopped())
            QThread::msleep(2);
    });
    ASSERT_TRUE(encoder.start(0));
    ASSERT_TRUE(waitFor([&] { return calls.load() == 1; })) << "the preparation is called";
    EXPECT_EQ(outputsAtCall.load(), 1) << "the output is open and runs when it is called";
    EXPECT_FALSE(encodingAtCall.load());

    // dark pictures while it prepares, light ones after
    std::vector<unsigned char> dark(size_t(kW) * kH * 3 / 2, 128);
    std::fill(dark.begin(), dark.begin() + kW * kH, 40);
    std::vector<unsigned char> light(dark.size(), 128);
    std::fill(light.begin(), light.begin() + kW * kH, 200);
    for (int f = 0; f < 10; ++f)
        handFrame(encoder, dark, f);
    EXPECT_FALSE(encoder.isEncoding());
    EXPECT_EQ(encoder.syncInfo()->videoFramesIn, 0u) << "no frame is taken while the producer prepares";

    release.store(true);
    ASSERT_TRUE(waitFor([&] { return encoder.isEncoding(); })) << "the recording takes frames once it is done";
    for (int f = 10; encoder.syncInfo()->videoFramesIn < 25; ++f) {
        handFrame(encoder, light, f);
        QThread::usleep(unsigned(1e6 / kFps));
    }
    encoder.stop();
    EXPECT_EQ(calls.load(), 1);
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const std::vector<int> recorded = lumas(dir->filePath(files.first()), dir->filePath("lumas.raw"));
    ASSERT_GE(recorded.size(), 25u) << "the frames handed once it was done are recorded";
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_NEAR(recorded[i], 200, 12) << "picture " << i << " is one handed while the producer prepared";
}

TEST(TakingStart, AStopWhileTheProducerPreparesEndsThePreparationAndTheStart)
{
    auto dir = tqtest::scratchDir();
    LibEncoder encoder;
    recordInto(encoder, dir->path());
    std::atomic<int> calls{0};
    std::atomic<bool> leftStopped{false};
    encoder.setBeforeTaking([&](const std::function<bool()>& stopped) {
        calls.fetch_add(1);
        while (!stopped())
            QThread::msleep(2);
        leftStopped.store(true);
    });
    ASSERT_TRUE(encoder.start(0));
    ASSERT_TRUE(waitFor([&] { return calls.load() == 1; }));
    std::vector<unsigned char> picture(size_t(kW) * kH * 3 / 2, 100);
    handFrame(encoder, picture, 0);
    encoder.stop(); // returns once the preparation has given up: a hang fails through the watchdog
    EXPECT_TRUE(leftStopped.load());
    EXPECT_FALSE(encoder.isEncoding());
    EXPECT_EQ(encoder.syncInfo()->videoFramesIn, 0u);
}
