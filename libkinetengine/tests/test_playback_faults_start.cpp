// The start of files with B-frames, of TS files and of files with one key frame: the first
// play shows every picture from the first one on, and seeks show the asked picture, as the
// ffmpeg tool decodes them.

#include "libcommon/media/VideoQueue.h"
#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/tests/PlaybackFaultSupport.h"
#include "libkinetengine/tests/PlaybackTestSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr int kW = 160;
constexpr int kH = 96;

struct StartCase {
    const char* file;
    int gop;   // pictures per key frame; 1000: one key frame in the file
    bool audio;
};

// The picture a queue holds, as width x height luma bytes.
QByteArray luma(const VideoQueue& queue)
{
    QByteArray out;
    if (!queue.data(0) || queue.width() != kW || queue.height() != kH)
        return out;
    for (int y = 0; y < kH; ++y)
        out.append(reinterpret_cast<const char*>(queue.data(0)) + y * queue.pitch(0), kW);
    return out;
}

// Which of the tool's pictures the given one is (the closest; -1 when none is close).
int pictureNumber(const QByteArray& picture, const std::vector<QByteArray>& reference)
{
    int best = -1;
    double bestDiff = 3.0;
    for (size_t n = 0; n < reference.size(); ++n) {
        const double d = playtest::meanDifference(picture, reference[n]);
        if (d < bestDiff) {
            bestDiff = d;
            best = int(n);
        }
    }
    return best;
}

class FileStart : public testing::TestWithParam<StartCase> {};

TEST_P(FileStart, FirstPlayShowsEveryPictureFromTheFirstAndSeeksLandOnTheAskedOne)
{
    const StartCase& c = GetParam();
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath(c.file);
    QStringList args{"-f", "lavfi", "-i", QString("testsrc2=size=%1x%2:rate=25:duration=1.6").arg(kW).arg(kH)};
    if (c.audio)
        args << "-f" << "lavfi" << "-i" << "sine=frequency=1000:sample_rate=44100:duration=1.6" << "-c:a" << "aac";
    args << "-c:v" << "libx264" << "-bf" << "3" << "-g" << QString::number(c.gop) << "-pix_fmt" << "yuv420p" << path;
    ASSERT_TRUE(tqtest::ffmpeg(args));
    const std::vector<QByteArray> reference = faulttest::toolLuma(path, kW, kH, dir->path());
    ASSERT_EQ(reference.size(), 40u);

    {
        MpegDecoder player;
        ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, c.audio));
        player.play();
        std::vector<unsigned char> sound(1920 * 4);
        std::vector<int> shown;
        for (int tick = 0; tick < 60 && shown.size() < 12; ++tick) {
            faulttest::waitForAudio(player);
            if (c.audio)
                player.decodeAudio(sound.data(), int(sound.size()), 2, 48000, 16);
            VideoQueue queue;
            int ms = 0;
            if (player.decodeVideo(25.0, &queue, ms))
                shown.push_back(pictureNumber(luma(queue), reference));
        }
        ASSERT_GE(shown.size(), 12u);
        for (int n = 0; n < 12; ++n)
            EXPECT_EQ(shown[size_t(n)], n) << "picture " << n << " of the first play";
    }

    // Frame-accurate requests, as the operator's seeks make them, far and back again.
    MpegDecoder player;
    ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, c.audio));
    player.setSleeper([](int ms) { QThread::msleep(unsigned(ms)); });
    for (int frame : {30, 7, 19, 0, 38}) {
        VideoQueue queue;
        int ms = 0;
        ASSERT_TRUE(player.decodeVideo(frame, 25.0, &queue, ms, false)) << frame;
        EXPECT_EQ(pictureNumber(luma(queue), reference), frame) << "seek to picture " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FileStart,
                         testing::Values(StartCase{"bframes.ts", 12, false}, StartCase{"bframes-sound.ts", 12, true},
                                         StartCase{"onegop.ts", 1000, false}, StartCase{"onegop-sound.ts", 1000, true},
                                         StartCase{"bframes.mp4", 12, true}, StartCase{"onegop.mp4", 1000, false},
                                         StartCase{"onegop.mkv", 1000, true}),
                         [](const testing::TestParamInfo<StartCase>& info) {
                             QString name = QString(info.param.file);
                             name.replace('-', '_').replace('.', '_');
                             return name.toStdString();
                         });

} // namespace

// A long TS with one key frame and sound, paused (nobody takes the sound): a request deep
// into it searches back to the key frame and decodes forward to the asked picture.
TEST(FileStartLong, DeepRequestInAOneKeyFrameTsWithSound)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("long-onegop.ts");
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=20", "-f", "lavfi", "-i",
                                "sine=frequency=1000:sample_rate=44100:duration=20", "-c:a", "aac", "-c:v", "libx264",
                                "-bf", "3", "-g", "1000", "-pix_fmt", "yuv420p", path}));
    std::vector<QByteArray> reference = faulttest::toolLuma(path, 64, 48, dir->path());
    ASSERT_EQ(reference.size(), 500u);
    MpegDecoder player;
    ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, true));
    player.setSleeper([](int ms) { QThread::msleep(unsigned(ms)); });
    for (int frame : {400, 130}) {
        VideoQueue queue;
        int ms = 0;
        ASSERT_TRUE(player.decodeVideo(frame, 25.0, &queue, ms, false)) << frame;
        ASSERT_EQ(queue.width(), 64);
        QByteArray picture;
        for (int y = 0; y < 48; ++y)
            picture.append(reinterpret_cast<const char*>(queue.data(0)) + y * queue.pitch(0), 64);
        EXPECT_LT(playtest::meanDifference(picture, reference[size_t(frame)]), 0.01) << frame;
    }
}
