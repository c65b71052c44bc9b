// Frame-by-frame runs (a hand-pulsed engine, an export) hand frames in as fast as they are made,
// out of a ring that reuses its buffers as the engine's read-back does, and never wait by
// themselves: a recording still keeps every frame, in order and unchanged, however far its
// encoder lags. On air the queue lets frames go instead, counted and logged.

#include "CodecTestSupport.h"
#include "EncodeRun.h"

#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"

#include "libcommon/media/TimeStamp.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 640, kH = 360;

// The read-back's ring: a frame handed out stays valid for depth - 1 further frames; the
// slot of frame f is overwritten when frame f + depth is read back.
class ReadbackRing {
public:
    explicit ReadbackRing(int depth) : m_slots(size_t(depth), std::vector<unsigned char>(kW * kH * 3 / 2)) {}
    unsigned char* readBack(const std::vector<unsigned char>& picture, int frame)
    {
        auto& slot = m_slots[size_t(frame) % m_slots.size()];
        std::memcpy(slot.data(), picture.data(), slot.size());
        return slot.data();
    }

private:
    std::vector<std::vector<unsigned char>> m_slots;
};

bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}

std::vector<std::vector<unsigned char>> pictures(int count)
{
    std::vector<std::vector<unsigned char>> out;
    for (int f = 0; f < count; ++f)
        out.push_back(enctest::pattern(kW, kH, 1, f));
    return out;
}

// For every decoded frame, the fed frame it shows, read from the place of the pattern's bright
// square (it moves 4 pixels a frame); -1 for a picture without one whole square.
std::vector<int> decodedOrder(const QString& file, int fed)
{
    int w = 0, h = 0;
    const auto decoded = enctest::decodeFileLuma(file, fed + 10, w, h);
    std::vector<int> order;
    const int box = std::max(8, h / 4);
    const int row = h / 3 + box / 2;
    for (const auto& luma : decoded) {
        const uint8_t* line = luma.data() + size_t(row) * size_t(w);
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if (line[x] > 215) {
                if (first < 0)
                    first = x;
                last = x;
            }
        const bool whole = first >= 0 && std::abs(last - first + 1 - box) <= 2;
        const int frame = whole ? int(std::lround(first / 4.0)) : -1;
        order.push_back(frame >= 0 && frame < fed && std::abs(first - frame * 4) <= 1 ? frame : -1);
    }
    return order;
}

std::vector<int> counting(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

} // namespace

// A hand-pulsed x264 recording: 48 frames handed to the facade back to back out of a ten-frame
// ring (the project's output video-queue size), while the helper encodes at its medium preset. The
// file holds all 48, each the picture that was fed, in order, and nothing was dropped; so does
// a second recording beside it that shares the codec (and writes from its own queue).
TEST(FrameByFrame, X264RecordingKeepsEveryFrameInOrder)
{
    constexpr int kFrames = 48;
    auto dir = tqtest::scratchDir();
    auto besideDir = tqtest::scratchDir();
    CodecPreset* preset = enctest::makePreset("mp4", "X264", "AAC", kW, kH, 25, dir->path());
    preset->videoCodec()->preset = "medium";
    CodecPreset* beside = enctest::makePreset("mkv", "X264", "AAC", kW, kH, 25, besideDir->path());
    beside->videoCodec()->preset = "medium";
    const int depth = preset->processing()->outputVideoQueueSize;
    auto facade = std::make_unique<LibEncoder>();
    std::atomic<int> first{-99};
    std::atomic<int> later{0};
    QObject::connect(facade.get(), &LibEncoder::encoderResult, facade.get(),
                     [&](int code) {
                         int expected = -99;
                         if (!first.compare_exchange_strong(expected, code) && code == -1)
                             later.fetch_add(1);
                     },
                     Qt::DirectConnection);
    facade->addCodecProfile(preset);
    facade->addCodecProfile(beside);
    ASSERT_TRUE(facade->start(0));
    ASSERT_TRUE(waitFor([&] { return first.load() != -99 && facade->isEncoding(); }));
    ASSERT_EQ(first.load(), 0);

    const auto fed = pictures(kFrames);
    ReadbackRing ring(depth);
    long long sample = 0;
    tqtest::LogCapture log;
    for (int f = 0; f < kFrames; ++f) {
        unsigned char* data = ring.readBack(fed[size_t(f)], f);
        unsigned char* rows[2][3] = {{data, data, data}, {nullptr, nullptr, nullptr}};
        QSize sizes[3] = {QSize(kW, kH), QSize(kW, kH), QSize(kW, kH)};
        int formats[3] = {1, 1, 1};
        TimeStamp stamp;
        stamp.frame = f;
        stamp.frameRate = 25;
        facade->enqueueVideo(rows, sizes, formats, &stamp);
        auto audio = enctest::tone(1920, 48000, sample);
        sample += 1920;
        unsigned char* blocks[3] = {audio.data(), audio.data(), audio.data()};
        facade->enqueueAudio(blocks, int(audio.size()));
    }
    facade->stop();
    QStringList files;
    for (IEncoder* e : facade->encoders()) {
        auto* encoder = dynamic_cast<Encoder*>(e);
        ASSERT_NE(encoder, nullptr);
        EXPECT_EQ(encoder->getSyncInfo()->outputDrops, 0);
        files << encoder->currentFile();
    }
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(dynamic_cast<Encoder*>(facade->encoders().value(1))->sharesVideoCodec());
    EXPECT_EQ(facade->syncInfo()->outputDrops, 0);
    EXPECT_EQ(log.count(QtWarningMsg, "dropped"), 0) << log.all().toStdString();
    facade.reset();
    EXPECT_EQ(later.load(), 0);

    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const auto probe = enctest::probe(file);
        EXPECT_EQ(probe.value("stream.0.nb_read_frames"), QString::number(kFrames));
        EXPECT_EQ(decodedOrder(file, kFrames), counting(kFrames));
    }
}

// One output fed directly, frames back to back: on air (no back-pressure) a full queue lets
// the oldest frames go, each counted and the loss logged; with back-pressure the same feed
// waits and the file holds every frame in order.
TEST(FrameByFrame, FullQueueDropsOnAirAndWaitsFrameByFrame)
{
    constexpr int kFrames = 30;
    const auto fed = pictures(kFrames);
    for (const bool backPressure : {false, true}) {
        SCOPED_TRACE(backPressure ? "back-pressure" : "on air");
        auto dir = tqtest::scratchDir();
        std::unique_ptr<CodecPreset> preset(enctest::makePreset("mkv", "X264", "", kW, kH, 25, dir->path()));
        preset->videoCodec()->preset = "medium";
        const int depth = preset->processing()->outputVideoQueueSize;
        QString file;
        unsigned long long drops = 0;
        tqtest::LogCapture log;
        {
            Encoder encoder;
            ASSERT_TRUE(encoder.initialize(nullptr, preset.get(), false));
            encoder.setBackPressure(backPressure);
            ASSERT_TRUE(encoder.start());
            // A waiting output keeps within a ring of the queue's depth. One that drops may still
            // be reading a frame long after the producer's ring went round (the frame it took
            // while the oldest queued ones went), so its ring here is never reused.
            ReadbackRing ring(backPressure ? depth : kFrames);
            for (int f = 0; f < kFrames; ++f) {
                encoder.enqueueVideo(ring.readBack(fed[size_t(f)], f), kW, kH, 1);
                EXPECT_LE(encoder.heldFrames(), backPressure ? depth - 1 : depth);
            }
            encoder.stop();
            drops = (unsigned long long)encoder.getSyncInfo()->outputDrops;
            file = encoder.currentFile();
        }
        const std::vector<int> order = decodedOrder(file, kFrames);
        if (backPressure) {
            EXPECT_EQ(drops, 0u);
            EXPECT_EQ(order, counting(kFrames));
            EXPECT_EQ(log.count(QtWarningMsg, "dropped"), 0);
        } else {
            EXPECT_GT(drops, 0u);
            EXPECT_EQ(order.size() + drops, size_t(kFrames));
            EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << ::testing::PrintToString(order);
            EXPECT_EQ(std::count(order.begin(), order.end(), -1), 0);
            EXPECT_GE(log.count(QtWarningMsg, "dropped"), 1) << log.all().toStdString();
        }
    }
}

// An output that lags keeps each frame as it was handed in, while the producer writes its one
// buffer again for every new frame (a source's recording copies each picture into a single
// staging buffer, the read-back ring goes round): frames queued while the output's thread is
// not yet taking them, through both ways in, come out each the picture that was fed, in order.
TEST(FrameByFrame, ALaggingOutputEncodesEveryFrameAsItWasHandedIn)
{
    constexpr int kFrames = 8;
    const auto fed = pictures(kFrames);
    for (const bool stamped : {false, true}) {
        SCOPED_TRACE(stamped ? "time-stamped" : "plain");
        auto dir = tqtest::scratchDir();
        std::unique_ptr<CodecPreset> preset(enctest::makePreset("mkv", "MJPEG", "", kW, kH, 25, dir->path()));
        QString file;
        {
            Encoder encoder;
            ASSERT_TRUE(encoder.initialize(nullptr, preset.get(), false));
            std::vector<unsigned char> staging(fed[0].size());
            for (int f = 0; f < kFrames; ++f) {
                std::memcpy(staging.data(), fed[size_t(f)].data(), staging.size());
                if (stamped) {
                    TimeStamp stamp;
                    stamp.frame = f;
                    stamp.frameRate = 25;
                    encoder.enqueueVideo(staging.data(), kW, kH, 1, &stamp);
                } else {
                    encoder.enqueueVideo(staging.data(), kW, kH, 1);
                }
            }
            std::fill(staging.begin(), staging.end(), 0); // the buffer goes on being written
            EXPECT_EQ(encoder.videoQueueCount(), kFrames);
            ASSERT_TRUE(encoder.start()); // the output's thread takes the frames only now
            encoder.stop();
            EXPECT_EQ(encoder.getSyncInfo()->outputDrops, 0);
            file = encoder.currentFile();
        }
        EXPECT_EQ(decodedOrder(file, kFrames), counting(kFrames));
    }
}

// A producer that hands its frames as soon as the start is told (a preview movie drawn as fast
// as it can be, the first frames from the very slot that hears it): the facade already takes
// frames when it tells the start, so the file holds every frame from the first.
TEST(FrameByFrame, FramesHandedTheMomentTheStartIsToldAreAllInTheFile)
{
    constexpr int kFrames = 12;
    auto dir = tqtest::scratchDir();
    CodecPreset* preset = enctest::makePreset("mkv", "X264", "", kW, kH, 25, dir->path());
    const auto fed = pictures(kFrames);
    auto facade = std::make_unique<LibEncoder>();
    facade->setKeepTime(false);
    std::atomic<int> told{-99};
    std::atomic<bool> takingWhenTold{false};
    auto feed = [&](int f) {
        unsigned char* data = const_cast<unsigned char*>(fed[size_t(f)].data());
        unsigned char* rows[2][3] = {{data, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
        QSize sizes[3] = {QSize(kW, kH), QSize(-1, -1), QSize(-1, -1)};
        int formats[3] = {1, 0, 0};
        facade->enqueueVideo(rows, sizes, formats, nullptr);
    };
    QObject::connect(facade.get(), &LibEncoder::encoderResult, facade.get(),
                     [&](int code) {
                         if (code == 0 && told.load() == -99) {
                             takingWhenTold = facade->isEncoding();
                             feed(0); // from the thread that tells it, at that moment
                         }
                         told = code;
                     },
                     Qt::DirectConnection);
    facade->addCodecProfile(preset);
    ASSERT_TRUE(facade->start(0));
    ASSERT_TRUE(waitFor([&] { return told.load() != -99; }));
    ASSERT_EQ(told.load(), 0);
    EXPECT_TRUE(takingWhenTold.load()) << "told started before it takes frames";
    for (int f = 1; f < kFrames; ++f)
        feed(f);
    facade->stop();
    ASSERT_EQ(facade->encoders().size(), 1);
    const QString file = dynamic_cast<Encoder*>(facade->encoders().front())->currentFile();
    facade.reset();
    EXPECT_EQ(decodedOrder(file, kFrames), counting(kFrames));
}
