// How a recording takes its first frames: from the start on, once the producer lets the start go
// (LibEncoder::holdTaking, held while what it reads back for the profiles is made), held while
// the outputs open and while what they ask beyond it is made ready (LibEncoder::BeforeTaking,
// called once they are open and running), then recorded first, in turn; a start whose output never opens lets them go and is told as failed;
// a stop while the producer prepares ends it and the start; a start taken from the click it was
// asked at holds a frame ticked after the click that came before the start was made.

#include "EncodeRun.h"
#include "LiveRun.h"

#include "libcommon/media/TimeStamp.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libencoder/core/LibEncoder.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 180;
constexpr double kFps = 25.0;

// Hands the facade one frame of flat grey with its tick (now where none is given), and a period
// of sound of the same moment.
void handFrame(LibEncoder& encoder, std::vector<unsigned char>& picture, int frame, qint64 tickMicros = 0)
{
    if (tickMicros <= 0)
        tickMicros = MonotonicClock::system().nowMicros();
    unsigned char* rows[2][3] = {{picture.data(), nullptr, nullptr}, {nullptr, nullptr, nullptr}};
    QSize sizes[3] = {QSize(kW, kH), QSize(kW, kH), QSize(kW, kH)};
    int formats[3] = {1, 1, 1};
    TimeStamp stamp;
    stamp.frame = frame;
    stamp.frameRate = kFps;
    stamp.tickMicros = tickMicros;
    encoder.enqueueVideo(rows, sizes, formats, &stamp);
    std::vector<unsigned char> sound(size_t(48000 / kFps) * 4, 0);
    unsigned char* blocks[3] = {sound.data(), sound.data(), sound.data()};
    encoder.enqueueAudio(blocks, int(sound.size()), tickMicros);
}

// The engine's clock as a producer stamps its frames: the tick of the n-th lies n periods after
// the first one's, however late the test's thread comes to hand it.
struct Ticks {
    qint64 first = MonotonicClock::system().nowMicros();
    qint64 of(int n) const { return first + qint64(std::llround(n * 1e6 / kFps)); }
};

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

TEST(TakingStart, TheFramesHandedWhileTheOutputsOpenAreHeldAndRecordedFirstInTurn)
{
    auto dir = tqtest::scratchDir();
    LibEncoder encoder;
    recordInto(encoder, dir->path());
    std::atomic<int> calls{0};
    std::atomic<int> outputsAtCall{-1};
    std::atomic<bool> encodingAtCall{true};
    std::atomic<bool> release{false};
    const std::shared_ptr<std::atomic<bool>> gate = encoder.holdTaking();
    encoder.setBeforeTaking([&](const std::function<bool()>& stopped) {
        outputsAtCall.store(encoder.encoders().size());
        encodingAtCall.store(encoder.isEncoding());
        calls.fetch_add(1);
        while (!release.load() && !stopped())
            QThread::msleep(2);
    });
    ASSERT_TRUE(encoder.start(0));
    // white pictures while the producer holds the start are not taken
    std::vector<unsigned char> white(size_t(kW) * kH * 3 / 2, 128);
    std::fill(white.begin(), white.begin() + kW * kH, 235);
    handFrame(encoder, white, 0);
    EXPECT_FALSE(encoder.isTaking());
    EXPECT_EQ(encoder.syncInfo()->videoFramesIn, 0u) << "a frame is taken while the producer holds the start";
    gate->store(true);
    ASSERT_TRUE(waitFor([&] { return calls.load() == 1; })) << "the preparation is called";
    EXPECT_EQ(outputsAtCall.load(), 1) << "the output is open and runs when it is called";
    EXPECT_FALSE(encodingAtCall.load());

    // dark pictures while the output is not yet running, light ones after: the dark ones wait
    constexpr int kDark = 10;
    std::vector<unsigned char> dark(white.size(), 128);
    std::fill(dark.begin(), dark.begin() + kW * kH, 40);
    std::vector<unsigned char> light(white.size(), 128);
    std::fill(light.begin(), light.begin() + kW * kH, 200);
    EXPECT_TRUE(encoder.isTaking());
    const Ticks ticks;
    for (int f = 1; f <= kDark; ++f)
        handFrame(encoder, dark, f, ticks.of(f - 1));
    EXPECT_FALSE(encoder.isEncoding());
    EXPECT_GE(encoder.syncInfo()->videoFramesIn, unsigned(kDark)) << "each frame is taken while the output opens";
    EXPECT_GE(encoder.queuedVideoFrames(0), kDark) << "the frames taken wait for the output";

    release.store(true);
    ASSERT_TRUE(waitFor([&] { return encoder.isEncoding(); })) << "the recording runs once it is done";
    constexpr int kLight = 30;
    for (int f = kDark + 1; f <= kDark + kLight; ++f)
        handFrame(encoder, light, f, ticks.of(f - 1));
    // The stop comes once the last frame's moment has passed, as the operator's click after it.
    ASSERT_TRUE(waitFor([&] { return MonotonicClock::system().nowMicros() > ticks.of(kDark + kLight); }))
        << "the clock passes the last frame's tick";
    encoder.stop();
    EXPECT_EQ(calls.load(), 1);
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const std::vector<int> recorded = lumas(dir->filePath(files.first()), dir->filePath("lumas.raw"));
    ASSERT_GE(recorded.size(), size_t(kDark + kLight)) << "the frames handed from the start on are recorded";
    // The dark ones open the file, one a place; the wait for the output to run may show the
    // last of them longer; then the light ones to the end.
    QString seen;
    for (size_t i = 0; i < recorded.size(); ++i)
        seen += QString(" %1").arg(recorded[i]);
    for (size_t i = 0; i < size_t(kDark); ++i)
        EXPECT_NEAR(recorded[i], 40, 12) << "place " << i << ":" << seen.toStdString();
    size_t firstLight = kDark;
    while (firstLight < recorded.size() && std::abs(recorded[firstLight] - 40) <= 12)
        ++firstLight;
    for (size_t i = firstLight; i < recorded.size(); ++i)
        EXPECT_NEAR(recorded[i], 200, 12) << "place " << i << ":" << seen.toStdString();
    EXPECT_GE(recorded.size() - firstLight, size_t(kLight)) << seen.toStdString();
}

TEST(TakingStart, AStartTakesTheFramesTickedFromItsClickOnThoseTickedBeforeStartWasCalledToo)
{
    auto dir = tqtest::scratchDir();
    LibEncoder encoder;
    recordInto(encoder, dir->path());
    // The click, a frame ticked before it and one after it; the start is made only once the
    // clock has passed the second one, as a loaded machine's interface thread comes late.
    const qint64 clicked = MonotonicClock::system().nowMicros();
    const qint64 before = clicked - 1000;
    const qint64 after = clicked + 1000;
    ASSERT_TRUE(waitFor([&] { return MonotonicClock::system().nowMicros() > after + 1000; }))
        << "the clock passes the frame after the click";
    ASSERT_TRUE(encoder.start(0, clicked));
    ASSERT_TRUE(encoder.isTaking());
    std::vector<unsigned char> picture(size_t(kW) * kH * 3 / 2, 100);
    handFrame(encoder, picture, 0, before);
    EXPECT_EQ(encoder.syncInfo()->videoFramesIn, 0u) << "a frame ticked before the click is taken";
    handFrame(encoder, picture, 1, after);
    EXPECT_EQ(encoder.syncInfo()->videoFramesIn, 1u) << "the frame ticked after the click";
    EXPECT_EQ(encoder.firstFrameMicros(), after) << "the recording opens with the first frame ticked after the click";
    encoder.stop();
}

TEST(TakingStart, AStartWhoseOutputNeverOpensLetsTheFramesTakenGoAndIsToldAsFailed)
{
    // a folder under a file: it can never be made
    auto dir = tqtest::scratchDir();
    QFile blocker(dir->filePath("a file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LibEncoder encoder;
    recordInto(encoder, dir->filePath("a file/recordings"));
    std::atomic<int> result{-2};
    QObject::connect(&encoder, &LibEncoder::encoderResult, [&](int code) { result.store(code); });
    ASSERT_TRUE(encoder.start(0));
    EXPECT_TRUE(encoder.isTaking()) << "frames are taken from the start on";
    std::vector<unsigned char> picture(size_t(kW) * kH * 3 / 2, 100);
    // frames handed all along, from the start until it is told (those within one period of the
    // last are left out as second frames in it)
    int f = 0;
    waitFor([&] {
        handFrame(encoder, picture, f++);
        return result.load() != -2;
    }, 60000);
    EXPECT_EQ(result.load(), -1) << "the start is told as failed";
    EXPECT_FALSE(encoder.isTaking());
    EXPECT_FALSE(encoder.isEncoding());
    handFrame(encoder, picture, f);
    EXPECT_EQ(encoder.queuedVideoFrames(0), 0) << "the frames taken while the output opened are let go, and no more are taken";
    EXPECT_EQ(encoder.queuedAudioBlocks(0), 0);
    encoder.stop();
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
    // taken from the start on, as the output opened: what was drawn before the stop
    EXPECT_EQ(encoder.syncInfo()->videoFramesIn, 1u);
}

// Frames taken from the click on, before the worker has even made the outputs, are placed by
// the project's frame rate (25 here, not the settings' default of 60): ten frames a period apart,
// each a picture of its own, handed as soon as the start returns, open the file one a place.
TEST(TakingStart, FramesTakenBeforeTheOutputsAreMadeArePlacedOneAPeriodByTheProjectsRate)
{
    auto dir = tqtest::scratchDir();
    LibEncoder encoder;
    recordInto(encoder, dir->path());
    std::atomic<bool> release{false};
    // The outputs run only once every frame is handed, so the frames all wait in the queues.
    encoder.setBeforeTaking([&](const std::function<bool()>& stopped) {
        while (!release.load() && !stopped())
            QThread::msleep(2);
    });
    constexpr int kFrames = 10;
    constexpr int kStep = 16; // the luma from one picture to the next
    std::vector<std::vector<unsigned char>> pictures;
    for (int f = 0; f < kFrames; ++f) {
        pictures.emplace_back(size_t(kW) * kH * 3 / 2, 128);
        std::fill(pictures.back().begin(), pictures.back().begin() + kW * kH, 40 + kStep * f);
    }
    ASSERT_TRUE(encoder.start(0));
    ASSERT_TRUE(encoder.isTaking()) << "frames are taken from the start on";
    const Ticks ticks;
    for (int f = 0; f < kFrames; ++f)
        handFrame(encoder, pictures[size_t(f)], f, ticks.of(f));
    release.store(true);
    ASSERT_TRUE(waitFor([&] { return encoder.isEncoding(); })) << "the recording runs";
    ASSERT_TRUE(waitFor([&] { return MonotonicClock::system().nowMicros() > ticks.of(kFrames); }))
        << "the clock passes the last frame's tick";
    encoder.stop();
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const std::vector<int> recorded = lumas(dir->filePath(files.first()), dir->filePath("lumas.raw"));
    QString seen;
    for (int luma : recorded)
        seen += QString(" %1").arg(luma);
    ASSERT_GE(recorded.size(), size_t(kFrames)) << seen.toStdString();
    for (int f = 0; f < kFrames; ++f)
        EXPECT_NEAR(recorded[size_t(f)], 40 + kStep * f, kStep / 3) << "place " << f << ":" << seen.toStdString();
}
