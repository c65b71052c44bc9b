/*
 * Pins the names, numeric codes and FFmpeg ids that CodecTables hands out, so that a changed entry
 * shows up as a failed comparison. One test looks up ids by name, the other compares the lists of
 * containers, video codecs and audio codecs on offer. Neither test leans on the other.
 */
#include "libencoder/codecs/CodecTables.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/codec_id.h>
}

TEST(CodecTables, CodecNameTable)
{
    struct Case {
        const char* name;
        int id;
    };
    const Case cases[] = {
        {"X264", AV_CODEC_ID_H264},        {"H264", AV_CODEC_ID_H264},
        {"H264(QuickSync)", AV_CODEC_ID_H264}, {"H264(NVENC)", AV_CODEC_ID_H264},
        {"H264(AMF)", AV_CODEC_ID_H264},   {"HEVC(QuickSync)", AV_CODEC_ID_HEVC},
        {"HEVC(NVENC)", AV_CODEC_ID_HEVC}, {"VP8", AV_CODEC_ID_VP8},
        {"VP9", AV_CODEC_ID_VP9},          {"QuickTime Animation (RLE)", AV_CODEC_ID_QTRLE},
        {"MJPEG", AV_CODEC_ID_MJPEG},      {"Apple ProRes", AV_CODEC_ID_PRORES},
        {"AAC", AV_CODEC_ID_AAC},          {"MP3", AV_CODEC_ID_MP3},
        {"AC3", AV_CODEC_ID_AC3},          {"VORBIS", AV_CODEC_ID_VORBIS},
        {"PCM", AV_CODEC_ID_PCM_S16LE},
        // comparison is exact and case-sensitive
        {"h264", 0}, {"", 0}, {"H264 ", 0}, {"aac", 0}, {"Opus", 0},
    };
    // An unknown name gives 0, the value of FFmpeg's AV_CODEC_ID_NONE; the row with a trailing
    // space shows that names are not trimmed before the comparison.
    for (const Case& c : cases)
        EXPECT_EQ(CodecTables::codecIdFromName(c.name), c.id) << c.name;
    // The numeric ids stored by older profiles still hold with this FFmpeg.
    EXPECT_EQ(CodecTables::codecIdFromName("H264"), 27);
    // Written as plain numbers because the enum constants above would follow a renumbering
    // unnoticed: 86018 is 0x15002 and 65536 is 0x10000.
    EXPECT_EQ(CodecTables::codecIdFromName("AAC"), 86018);
    EXPECT_EQ(CodecTables::codecIdFromName("PCM"), 65536);
}

TEST(CodecTables, Lists)
{
    const auto containers = CodecTables::containers();
    const QMap<int, QString> wantContainers{{1, "mp4"}, {2, "mov"}, {4, "flv"}, {8, "ts"},
                                            {32, "m2ts"}, {64, "mkv"}, {128, "avi"},
                                            {256, "wmv"}, {512, "webm"}, {1024, "m3u8"}};
    EXPECT_EQ(containers, wantContainers);
    // Clearing the lowest set bit must leave nothing: 64 & 63 is 0, while a mixed code such as 96
    // & 95 would leave 64.
    for (int code : containers.keys())
        EXPECT_EQ(code & (code - 1), 0) << code; // single bit

    const auto soft = CodecTables::videoCodecs(false);
    EXPECT_EQ(soft.size(), 6);
    EXPECT_FALSE(soft.contains(1));
    EXPECT_EQ(soft.value(8192), "H264");
    EXPECT_EQ(soft.value(64), "X264");
    EXPECT_EQ(soft.value(4096), "Apple ProRes");
    // With the flag set, code 1 joins the list, which grows from six entries to seven.
    const auto hw = CodecTables::videoCodecs(true);
    EXPECT_EQ(hw.size(), 7);
    EXPECT_EQ(hw.value(1), "H264(QuickSync)");

    const QMap<int, QString> wantAudio{{1, "AAC"}, {2, "MP3"}, {16, "PCM"}};
    EXPECT_EQ(CodecTables::audioCodecs(), wantAudio);
    // AC3 and Vorbis have ids but are offered nowhere.
    EXPECT_FALSE(CodecTables::audioCodecs().values().contains("AC3"));
    EXPECT_FALSE(CodecTables::audioCodecs().values().contains("VORBIS"));
}
