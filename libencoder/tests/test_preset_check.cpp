// A codec profile is checked where it is picked: the encoder's own answer, with its reason, for
// profiles the x264 helper and the library codecs take or refuse.

#include "EncodeRun.h"

#include "libencoder/core/PresetCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each row changes a few fields of one 720-line, 25 fps profile and asks for the verdict without
// recording anything. An empty answer means the encoder takes the profile.
TEST(PresetCheck, SaysWhyTheEncoderRefusesAProfile)
{
    struct Case {
        const char* name;
        const char* codec;
        const char* preset;
        const char* tune;
        int profile;
        int field;
        int width;
        // Otherwise a fragment the message must contain, so the rest of its wording may change
        // freely.
        const char* reason; // empty: taken
    };
    // Baseline (66) has no interlaced coding in H.264, so field 1 is refused with it. The odd
    // width 1279 is refused by both H.264 encoders, as 4:2:0 chroma halves the width.
    const Case cases[] = {
        {"x264 without a profile", "X264", "", "", 0, 0, 1280, ""},
        {"x264 main", "X264", "veryfast", "film", 77, 0, 1280, ""},
        {"x264 tune none", "X264", "", "none", 100, 0, 1280, ""},
        {"x264 unknown profile", "X264", "", "", 12345, 0, 1280, "--profile"},
        {"x264 unknown preset", "X264", "warpspeed", "", 77, 0, 1280, "unknown preset 'warpspeed'"},
        {"x264 interlaced baseline", "X264", "", "", 66, 1, 1280, "profile 66 does not fit"},
        {"x264 odd width", "X264", "", "", 77, 0, 1279, "-s"},
        {"OpenH264", "H264", "", "", 77, 0, 1280, ""},
        {"OpenH264 odd width", "H264", "", "", 77, 0, 1279, "the H264 encoder does not take 1279x720"},
        {"VP9", "VP9", "", "", 0, 0, 1280, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CodecPreset> preset(enctest::makePreset("mp4", c.codec, "AAC", c.width, 720, 25, QString()));
        preset->videoCodec()->preset = c.preset;
        preset->videoCodec()->tune = c.tune;
        preset->videoCodec()->profile = c.profile;
        preset->videoCodec()->field = c.field;
        const QString problem = PresetCheck::videoProblem(*preset);
        // Taken rows need their own check: every string contains the empty string, so contains()
        // would pass even when a problem was reported.
        if (!*c.reason)
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(c.reason)) << problem.toStdString();
    }
}

} // namespace
