// The sound of a recording driven frame by frame (the clock not kept): every sample that came
// is recorded once, in order, from the first picture to the last, whether the worker hands the
// sound on as it comes or well after the frames that came with it; frames that came without
// sound get silence in their own place.

#include "CodecTestSupport.h"
#include "EncodeRun.h"

#include "libcommon/media/TimeStamp.h"
#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kW = 320;
constexpr int kH = 180;
constexpr int kFrames = 60;
constexpr int kSamplesPerFrame = 1920; // 48 kHz at 25 fps
constexpr int kBlock = 960;            // the mixer's 20 ms blocks, two a frame

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Nothing of the facade's is still to be handed on, nor more than a couple of frames to encode.
bool settled(LibEncoder& encoder)
{
    if (encoder.queuedVideoFrames(0) > 0 || encoder.queuedAudioBlocks(0) > 0)
        return false;
    for (IEncoder* e : encoder.encoders())
        if (auto* own = dynamic_cast<Encoder*>(e); own && own->videoQueueCount() > 2)
            return false;
    return true;
}

struct Feed {
    int burst = 1;     // frames handed in at a time, then the facade is let hand everything on
    int gapFrom = -1;  // the first frame that comes without its sound
    int gapFrames = 0; // and how many do
};

// Records kFrames pictures, each followed by its two blocks of a continuous tone (but for the
// gap), handed in as the feed says. Returns the file, empty on failure.
QString record(const QString& folder, const Feed& feed)
{
    const int burst = feed.burst;
    auto encoder = std::make_unique<LibEncoder>();
    std::atomic<int> result{-99};
    enctest::keepFirstResult(*encoder.get(), result);
    encoder->addCodecProfile(enctest::makePreset("mov", "MJPEG", "PCM", kW, kH, 25, folder));
    if (!encoder->start(0) || !waitUntil([&] { return result.load() != -99; }, 20000) || result.load() != 0)
        return QString();
    std::vector<std::vector<unsigned char>> pictures(static_cast<size_t>(burst));
    long long sample = 0;
    for (int f = 0; f < kFrames; ++f) {
        std::vector<unsigned char>& picture = pictures[size_t(f % burst)];
        picture = enctest::pattern(kW, kH, 1, f);
        unsigned char* rows[2][3] = {{picture.data(), picture.data(), picture.data()}, {nullptr, nullptr, nullptr}};
        QSize sizes[3] = {QSize(kW, kH), QSize(kW, kH), QSize(kW, kH)};
        int formats[3] = {1, 1, 1};
        TimeStamp stamp;
        stamp.frame = f;
        stamp.frameRate = 25;
        encoder->enqueueVideo(rows, sizes, formats, &stamp);
        const bool silent = f >= feed.gapFrom && f < feed.gapFrom + feed.gapFrames;
        for (int b = 0; b < kSamplesPerFrame / kBlock && !silent; ++b) {
            std::vector<unsigned char> sound = enctest::tone(kBlock, 48000, sample);
            sample += kBlock;
            unsigned char* blocks[3] = {sound.data(), sound.data(), sound.data()};
            encoder->enqueueAudio(blocks, int(sound.size()));
        }
        if ((f + 1) % burst == 0 && !waitUntil([&] { return settled(*encoder); }, 20000))
            return QString();
    }
    encoder->stop();
    encoder.reset();
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.size() == 1 ? folder + "/" + files[0] : QString();
}

struct Sound {
    long samples = 0;      // left-channel samples in the file
    long first = -1;       // the first loud one
    long last = -1;        // the last loud one
    long longestQuiet = 0; // the longest run without a loud one between them
    long quietFrom = -1;   // where it starts
};

Sound soundOf(const QString& file, const QString& scratch)
{
    Sound s;
    const QString raw = scratch + "/sound.s16";
    if (!tqtest::ffmpeg({"-i", file, "-map", "0:a:0", "-f", "s16le", "-ac", "2", "-ar", "48000", raw}))
        return s;
    QFile in(raw);
    if (!in.open(QIODevice::ReadOnly))
        return s;
    const QByteArray bytes = in.readAll();
    const auto* samples = reinterpret_cast<const short*>(bytes.constData());
    s.samples = long(bytes.size() / 4);
    long quiet = 0;
    for (long i = 0; i < s.samples; ++i) {
        if (std::abs(int(samples[2 * i])) < 1000) {
            ++quiet;
            continue;
        }
        if (s.first < 0) {
            s.first = i;
        } else if (quiet > s.longestQuiet) {
            s.longestQuiet = quiet;
            s.quietFrom = i - quiet;
        }
        s.last = i;
        quiet = 0;
    }
    return s;
}

class SoundInStep : public testing::TestWithParam<Feed> {
};

} // namespace

// The tone (1 kHz, loud but for a sample or two at each crossing) starts on the file's first
// sample, with the first picture, and lasts as long as the pictures: sound that was still
// queued or in the tempo stage is not taken for sound that never came. Where frames came
// without sound, the silence stands in their place, after all the sound that came before them.
TEST_P(SoundInStep, EverySampleThatCameIsRecordedInOrderFromTheFirstPicture)
{
    const Feed& feed = GetParam();
    auto dir = tqtest::scratchDir();
    const QString folder = dir->path() + "/rec";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = record(folder, feed);
    ASSERT_FALSE(file.isEmpty());
    const Sound s = soundOf(file, dir->path());
    ASSERT_GE(s.first, 0) << "the tone is recorded";
    EXPECT_LE(s.first, 2) << "the sound starts with the first picture, not after silence";
    // The tempo stage joins its pieces of sound where they match best, a fraction of a frame
    // from their places (the most at the edges of a silence, which matches nothing), and the
    // file's sound ends within a packet of its last picture.
    EXPECT_NEAR(double(s.last - s.first) / kSamplesPerFrame, double(kFrames), 1.0) << "the whole tone";
    EXPECT_NEAR(double(s.samples) / kSamplesPerFrame, double(kFrames), 1.0) << "and only the tone";
    if (feed.gapFrames == 0) {
        EXPECT_LT(s.longestQuiet, 24) << "no silence inside the tone";
    } else {
        EXPECT_NEAR(double(s.quietFrom) / kSamplesPerFrame, double(feed.gapFrom), 0.75)
            << "the silence begins where the sound stopped coming";
        EXPECT_NEAR(double(s.longestQuiet) / kSamplesPerFrame, double(feed.gapFrames), 0.75)
            << "and lasts as long as the frames without it";
    }
}

// Each frame handed on before the next comes; ten frames at a time, the worker handing their
// sound on after them; ten frames in the middle without their sound.
INSTANTIATE_TEST_SUITE_P(Feeds, SoundInStep,
                         testing::Values(Feed{1, -1, 0}, Feed{10, -1, 0}, Feed{1, 20, 10}),
                         [](const testing::TestParamInfo<Feed>& info) {
                             if (info.param.gapFrames > 0)
                                 return std::string("FramesWithoutSound");
                             return info.param.burst > 1 ? std::string("InBursts") : std::string("FrameByFrame");
                         });
