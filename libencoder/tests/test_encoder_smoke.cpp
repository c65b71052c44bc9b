#include "EncodeRun.h"

#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

// Every frame and the audio alongside it reach the file, up to the last one.
TEST(EncoderPipeline, EveryFrameReachesTheFile)
{
    auto dir = tqtest::scratchDir();
    auto r = enctest::runEncoder({enctest::makePreset("mp4", "H264", "AAC", 320, 180, 25, dir->path())}, 50);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.files.size(), 1);
    auto p = enctest::probe(r.files[0]);
    EXPECT_EQ(p.value("stream.0.codec_name"), "h264");
    EXPECT_EQ(p.value("stream.0.nb_read_frames"), "50");
    EXPECT_EQ(p.value("stream.1.codec_name"), "aac");
    EXPECT_NEAR(p.value("stream.1.duration").toDouble(), 2.0, 0.05);
}
