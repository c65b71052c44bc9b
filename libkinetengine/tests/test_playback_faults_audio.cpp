// Sound of users' files at every common rate and layout, played through the media player:
// the tone must come out continuously at its own pitch and level, and a file with pictures
// must go on showing them while its sound plays.

#include "libcommon/media/VideoQueue.h"
#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/tests/PlaybackFaultSupport.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RateCase {
    const char* file;
    int rate;
    int channels;
    QStringList codec;
    bool video;
};

class PlayerSoundAtAnyRate : public testing::TestWithParam<RateCase> {};

TEST_P(PlayerSoundAtAnyRate, ToneKeepsItsPitchAndLevelAndPicturesGoOn)
{
    const RateCase& c = GetParam();
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath(c.file);
    ASSERT_TRUE(faulttest::makeToneFile(path, c.rate, c.channels, c.codec, c.video, 1.2));

    MpegDecoder player;
    ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, c.video, true));
    ASSERT_TRUE(player.isEnableAudio());
    ASSERT_EQ(player.isEnableVideo(), c.video);
    player.play();

    // 20 ms blocks of the engine's 48 kHz stereo, as the mixing callback asks for them; with
    // pictures, one paced video step per two blocks (a 25 fps engine).
    const int blockBytes = 960 * 4;
    std::vector<short> heard;
    std::vector<unsigned char> block(blockBytes);
    double lastPicture = -1.0;
    int pictures = 0;
    for (int i = 0; i < 50; ++i) {
        faulttest::waitForAudio(player);
        player.decodeAudio(block.data(), blockBytes, 2, 48000, 16);
        const short* s = reinterpret_cast<const short*>(block.data());
        heard.insert(heard.end(), s, s + blockBytes / 2);
        if (c.video && i % 2 == 1) {
            VideoQueue queue;
            int ms = 0;
            if (player.decodeVideo(25.0, &queue, ms)) {
                ++pictures;
                lastPicture = player.getVideoData()->videoClock;
            }
        }
    }
    // One second heard; the first 50 ms are left out (codec priming, filter start).
    const faulttest::ToneMeasure m = faulttest::measureTone(heard, 2400);
    EXPECT_NEAR(m.frequency, 1000.0, 15.0) << "pitch";
    // The tool's sine is at 1/8 of full scale (RMS ~2900); mono spreads to both sides at -3 dB.
    EXPECT_GT(m.rms, 1500.0) << "level of the left side";
    EXPECT_LT(m.rms, 4200.0);
    EXPECT_NEAR(m.rightRms, m.rms, m.rms * 0.1) << "both sides";
    // Silence inside the second would be a stall: every 20 ms slice has the tone.
    for (long start = 2400; start + 960 <= long(heard.size() / 2); start += 960) {
        std::vector<short> slice(heard.begin() + 2 * start, heard.begin() + 2 * (start + 960));
        EXPECT_GT(faulttest::measureTone(slice).rms, 1000.0) << "slice at frame " << start;
    }
    if (c.video) {
        EXPECT_GE(pictures, 20) << "pictures while the sound plays";
        EXPECT_GT(lastPicture, 0.8);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerSoundAtAnyRate,
    testing::Values(RateCase{"aac44-stereo.mp4", 44100, 2, {"-c:a", "aac"}, true},
                    RateCase{"aac44-mono.mp4", 44100, 1, {"-c:a", "aac"}, true},
                    RateCase{"aac32-stereo.mp4", 32000, 2, {"-c:a", "aac"}, true},
                    RateCase{"aac48-stereo.mp4", 48000, 2, {"-c:a", "aac"}, true},
                    RateCase{"aac44-stereo.ts", 44100, 2, {"-c:a", "aac"}, true},
                    RateCase{"mp3-44-stereo.mp3", 44100, 2, {"-c:a", "libmp3lame"}, false},
                    RateCase{"mp3-22-mono.mp3", 22050, 1, {"-c:a", "libmp3lame"}, false},
                    RateCase{"mp3-48-stereo.mp3", 48000, 2, {"-c:a", "libmp3lame"}, false},
                    RateCase{"pcm44-stereo.wav", 44100, 2, {"-c:a", "pcm_s16le"}, false},
                    RateCase{"pcm22-mono.wav", 22050, 1, {"-c:a", "pcm_s16le"}, false},
                    RateCase{"pcm32-mono.wav", 32000, 1, {"-c:a", "pcm_s16le"}, false},
                    RateCase{"pcm48-stereo.wav", 48000, 2, {"-c:a", "pcm_s16le"}, false}),
    [](const testing::TestParamInfo<RateCase>& info) {
        QString name = QString(info.param.file);
        name.replace('-', '_').replace('.', '_');
        return name.toStdString();
    });

} // namespace
