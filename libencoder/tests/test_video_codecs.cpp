/*
 * Drives the video codec adapters over generated pictures and checks the settings they derive, the
 * packets they write and the input they refuse. A test fills an OutputSettings, configures an
 * adapter with it and, where packets matter, encodes pictures into a buffer of its own. The tests
 * that decode copy each packet out before the next encode overwrites it, then measure the decoded
 * luma against the pattern of the same frame number. H.264 streams get the adapter's extra data
 * put in front first, because the parameter sets are kept there and not in the key frames.
 */
#include "CodecTestSupport.h"

#include "libencoder/codecs/CodecTables.h"
#include "libencoder/codecs/video/FFmpegVideo.h"
#include "libencoder/codecs/video/OpenH264.h"
#include "libencoder/codecs/video/VPX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Picks the adapter by codec name: H264 goes to OpenH264, VP8 and VP9 to VPX, and any other name
// falls through to FFmpegVideo, which then accepts or refuses it in configure. The adapter comes
// back even when configure failed, so the caller has to check ok before encoding.
std::unique_ptr<IVideoCodec> makeAdapter(const OutputSettings& s, bool& ok)
{
    const QString& name = s.video.codec;
    if (name == "H264") {
        auto c = std::make_unique<OpenH264>();
        ok = c->configure(s);
        return c;
    }
    if (name == "VP8" || name == "VP9") {
        auto c = std::make_unique<VPX>();
        ok = c->configure(s);
        return c;
    }
    auto c = std::make_unique<FFmpegVideo>();
    ok = c->configure(s);
    return c;
}

} // namespace

// Every software adapter: frames in the adapter's input format come back from the decoder as
// the same picture; the first packet is a key frame.
TEST(VideoCodecs, EncodeAndDecodeBack)
{
    // inputFormat is used three ways: it is what supportFormat must answer, the layout the pattern
    // is drawn in, and the format passed to encode. maxError is the limit on the luma error after
    // decoding, set per codec because each loses a different amount.
    struct Case {
        const char* codec;
        const char* container;
        int inputFormat;
        double maxError;
    };
    const Case cases[] = {
        {"H264", "mp4", 1, 6.0},
        {"VP8", "webm", 1, 8.0},
        {"VP9", "webm", 1, 8.0},
        {"MJPEG", "avi", 1, 6.0},
        {"Apple ProRes", "mov", 4, 3.0},
        {"QuickTime Animation (RLE)", "mov", 19, 1.5},
    };
    const int w = 320, h = 180, frames = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        OutputSettings s = enctest::smallProfile(c.codec, "AAC", w, h, 25.0);
        s.container = c.container;
        s.video.bitRate = 3000;
        bool ok = false;
        auto codec = makeAdapter(s, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(codec->supportFormat(), c.inputFormat);
        EXPECT_FALSE(codec->isHWSupport());
        // Four bytes a pixel, 230400 for 320x180, is the room given for one packet. The adapter
        // learns the size only through setOutputCapacity, since encode receives a bare pointer.
        std::vector<unsigned char> out(size_t(w) * h * 4);
        codec->setOutputCapacity(unsigned(out.size()));
        std::vector<std::vector<unsigned char>> packets;
        std::vector<int> packetFrames;
        for (int f = 0; f < frames; ++f) {
            auto in = enctest::pattern(w, h, c.inputFormat, f);
            unsigned size = 0, key = 0;
            long long pts = -1, dts = -1;
            const bool encoded = codec->encode(in.data(), unsigned(in.size()), c.inputFormat, out.data(), size, key,
                                               pts, dts);
            // Each call has to give a packet for its own frame. An adapter that held pictures back
            // would return size 0 here, and the count of decoded pictures below would no longer
            // equal the frames handed in.
            ASSERT_TRUE(encoded) << "frame " << f;
            ASSERT_GT(size, 0u) << "frame " << f;
            if (packets.empty()) {
                EXPECT_EQ(key, 1u);
            }
            // Copied out because out is reused for the next frame.
            packets.emplace_back(out.begin(), out.begin() + size);
        }
        std::vector<unsigned char> extra;
        if (codec->extraDataSize() > 0)
            extra.assign(codec->extraData(), codec->extraData() + codec->extraDataSize());
        int dw = w, dh = h;
        std::vector<std::vector<unsigned char>> stream = packets;
        // Only H.264 gets its extra data in the stream itself: the decoder is given none
        // separately, and without the SPS and PPS before the first key frame it could not start.
        if (std::string(c.codec) == "H264" && !extra.empty())
            stream.front().insert(stream.front().begin(), extra.begin(), extra.end());
        auto decoded = enctest::decodeLuma(CodecTables::codecIdFromName(c.codec), stream, {}, dw, dh);
        ASSERT_EQ(int(decoded.size()), frames);
        EXPECT_EQ(dw, w);
        EXPECT_EQ(dh, h);
        // Samples frames 0, 5 and 10, so the key frame and pictures that depend on earlier ones
        // are both measured.
        for (int f = 0; f < frames; f += 5)
            EXPECT_LT(enctest::lumaError(decoded[size_t(f)], w, h, f), c.maxError) << "frame " << f;
    }
}

// Checks what configure derives from the profile, then reads the bytes of the extra data and of
// the first packet to see where the parameter sets lie.
TEST(VideoCodecs, OpenH264ParameterSetsAndSettings)
{
    struct Case {
        int quality;
        int keyFrame;
        double fps;
        int intraPeriod;
        int complexity;
    };
    // The intra period is the key-frame seconds times the frame rate, rounded down: 2 x 29.97 =
    // 59.94 gives 59, 1 x 25 gives 25, 2 x 30 gives 60. Quality 0 maps to complexity 0, while 1
    // and 3 both map to 2.
    const Case cases[] = {{0, 2, 29.97, 59, 0}, {1, 1, 25.0, 25, 2}, {3, 2, 30.0, 60, 2}};
    for (const Case& c : cases) {
        OutputSettings s = enctest::smallProfile("H264", "AAC", 320, 180, c.fps);
        s.video.quality = c.quality;
        s.video.keyFrame = c.keyFrame;
        OpenH264 codec;
        ASSERT_TRUE(codec.configure(s));
        EXPECT_EQ(codec.intraPeriod(), c.intraPeriod);
        EXPECT_EQ(codec.complexityMode(), c.complexity);
        // More than 8 bytes ensures that the start code and the header byte read below exist.
        ASSERT_GT(codec.extraDataSize(), 8);
        const unsigned char* x = codec.extraData();
        EXPECT_EQ(x[0], 0);
        EXPECT_EQ(x[1], 0);
        EXPECT_EQ(x[2], 0);
        EXPECT_EQ(x[3], 1);
        // The low five bits of the byte after the start code are the NAL unit type; 7 is a
        // sequence parameter set.
        EXPECT_EQ(x[4] & 0x1f, 7); // SPS first
        // the key frame carries no parameter set of its own
        std::vector<unsigned char> out(320 * 180 * 4);
        auto in = enctest::pattern(320, 180, 1, 0);
        unsigned size = 0, key = 0;
        long long pts = -1, dts = -1;
        ASSERT_TRUE(codec.encode(in.data(), unsigned(in.size()), 1, out.data(), size, key, pts, dts));
        EXPECT_EQ(key, 1u);
        EXPECT_EQ(pts, -1);
        int nalType = -1;
        // Stops at the first start code and takes the type of the unit behind it. The three-byte
        // match also finds the four-byte form, one position later, and i + 4 < size keeps the
        // header byte in range. Type 5 is an IDR slice, so a parameter set put ahead of it would
        // show as 7 and fail.
        for (unsigned i = 0; i + 4 < size; ++i)
            if (out[i] == 0 && out[i + 1] == 0 && out[i + 2] == 1) {
                nalType = out[i + 3] & 0x1f;
                break;
            }
        EXPECT_EQ(nalType, 5);
    }
}

// Each block stands alone with its own settings and adapter. The first three check values derived
// by configure, the rest that unusable settings or input give false.
TEST(VideoCodecs, SettingsAndRefusals)
{
    {
        OutputSettings s = enctest::smallProfile("Apple ProRes", "AAC");
        s.video.quality = 3;
        FFmpegVideo prores;
        ASSERT_TRUE(prores.configure(s));
        EXPECT_EQ(prores.profile(), 3);
        EXPECT_EQ(prores.supportFormat(), 4);
        EXPECT_EQ(prores.codecPixelFormat(), AV_PIX_FMT_YUV422P10LE);
    }
    {
        OutputSettings s = enctest::smallProfile("MJPEG", "AAC", 320, 180, 25.0);
        s.container = "avi";
        s.video.field = 1;
        FFmpegVideo mjpeg;
        ASSERT_TRUE(mjpeg.configure(s));
        EXPECT_EQ(mjpeg.timeBaseNum(), 1001);
        EXPECT_EQ(mjpeg.timeBaseDen(), 25000);
        // Field 1 has to reach the codec as top field first.
        EXPECT_EQ(mjpeg.fieldOrder(), AV_FIELD_TT);
        EXPECT_EQ(mjpeg.codecPixelFormat(), AV_PIX_FMT_YUVJ420P);
    }
    {
        OutputSettings s = enctest::smallProfile("VP8", "AAC", 320, 180, 29.97);
        s.video.keyFrame = 2;
        VPX vp8;
        ASSERT_TRUE(vp8.configure(s));
        // 2 s x 29.97 = 59.94, rounded down as for H.264.
        EXPECT_EQ(vp8.maxKeyFrameDistance(), 59);
        EXPECT_EQ(vp8.timeBaseNum(), 100); // 29.97 as 2997/100, inverted
        EXPECT_EQ(vp8.timeBaseDen(), 2997);
    }
    // refusals
    {
        OutputSettings s = enctest::smallProfile("VP10", "AAC");
        VPX vpx;
        EXPECT_FALSE(vpx.configure(s));
    }
    {
        OutputSettings s = enctest::smallProfile("MJPEG", "AAC");
        // The codec is one this adapter accepts in avi, so the container name alone causes the
        // refusal.
        s.container = "nosuchcontainer";
        FFmpegVideo v;
        EXPECT_FALSE(v.configure(s));
    }
    {
        OutputSettings s = enctest::smallProfile("H264", "AAC", 321, 180);
        OpenH264 h;
        EXPECT_FALSE(h.configure(s)); // odd width cannot be 4:2:0
    }
    // a short frame is refused, not read past its end
    {
        OutputSettings s = enctest::smallProfile("H264", "AAC");
        OpenH264 h;
        ASSERT_TRUE(h.configure(s));
        // A 320x180 picture in 4:2:0 takes 320 x 180 x 3 / 2 = 86400 bytes; 100 is far short of
        // that. The size argument is what lets encode notice.
        std::vector<unsigned char> tiny(100), out(320 * 180 * 4);
        unsigned size = 0, key = 0;
        long long pts = -1, dts = -1;
        EXPECT_FALSE(h.encode(tiny.data(), 100, 1, out.data(), size, key, pts, dts));
    }
}

// The buffer really is 64 bytes long, as the capacity says, so a packet written before the check
// would run past its end. A refusal must also leave size at 0, so that a caller going by size
// sends nothing.
TEST(VideoCodecs, PacketLargerThanTheBufferIsRefused)
{
    OutputSettings s = enctest::smallProfile("QuickTime Animation (RLE)", "AAC");
    FFmpegVideo rle;
    ASSERT_TRUE(rle.configure(s));
    rle.setOutputCapacity(64);
    auto in = enctest::pattern(320, 180, 19, 0);
    std::vector<unsigned char> out(64);
    unsigned size = 0, key = 0;
    long long pts = -1, dts = -1;
    EXPECT_FALSE(rle.encode(in.data(), unsigned(in.size()), 19, out.data(), size, key, pts, dts));
    EXPECT_EQ(size, 0u);
}

TEST(VideoCodecs, UseCountDeletesWithTheLastUser)
{
    // Static because a member function of a local class cannot use the automatic variables of the
    // function around it. It outlives the test body, hence the reset below before each run.
    static int destroyed = 0;
    struct Counted : public VPX {
        ~Counted() override { ++destroyed; }
    };
    destroyed = 0;
    // Held by a bare pointer since the adapter deletes itself. A new one already counts its
    // creator as a user, so one retain makes 2; release answers true only when it removed the last
    // user, and the pointer must not be used after that.
    auto* codec = new Counted;
    codec->retain();
    EXPECT_EQ(codec->useCount(), 2);
    EXPECT_FALSE(codec->release());
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(codec->release());
    EXPECT_EQ(destroyed, 1);
}

// A receiver that lost the picture asks for a key frame: the next frame encoded is one, long
// before the key-frame interval, and the frames around it stay delta frames.
TEST(VideoCodecs, KeyFrameOnRequest)
{
    for (const char* name : {"VP8", "VP9", "H264"}) {
        SCOPED_TRACE(name);
        OutputSettings s = enctest::smallProfile(name, "AAC", 320, 180, 25.0);
        // 10 s x 25 fps = 250, far beyond the 12 frames encoded, so a second key frame can only
        // come from the request.
        s.video.keyFrame = 10; // one key frame every 250 frames
        bool ok = false;
        auto codec = makeAdapter(s, ok);
        ASSERT_TRUE(ok);
        std::vector<unsigned char> out(320 * 180 * 4);
        codec->setOutputCapacity(unsigned(out.size()));
        std::vector<unsigned> keys;
        for (int f = 0; f < 12; ++f) {
            // Asked before frame 7 is encoded, so that very frame must answer it. The request is
            // spent by one frame: 8 to 11 are delta frames again.
            if (f == 7)
                codec->requestKeyFrame();
            auto in = enctest::pattern(320, 180, 1, f);
            unsigned size = 0, key = 0;
            long long pts = -1, dts = -1;
            ASSERT_TRUE(codec->encode(in.data(), unsigned(in.size()), 1, out.data(), size, key, pts, dts));
            ASSERT_GT(size, 0u) << "frame " << f;
            keys.push_back(key);
        }
        EXPECT_EQ(keys, (std::vector<unsigned>{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    }
}

// The profile's H.264 profile decides the stream's: 66 gives constrained baseline (what every
// browser decodes), 77 main; both decode back.
TEST(VideoCodecs, OpenH264HonoursTheProfile)
{
    // profileIdc is the byte expected right after the SPS header, and constrained tells whether
    // constraint_set1_flag must be set in the byte after that.
    struct Case {
        int profile;
        unsigned char profileIdc;
        bool constrained;
    };
    for (const Case& c : {Case{66, 66, true}, Case{77, 77, false}}) {
        SCOPED_TRACE(c.profile);
        OutputSettings s = enctest::smallProfile("H264", "AAC", 320, 180, 25.0);
        s.video.profile = c.profile;
        OpenH264 codec;
        ASSERT_TRUE(codec.configure(s));
        ASSERT_GT(codec.extraDataSize(), 8);
        const unsigned char* x = codec.extraData();
        ASSERT_EQ(x[4] & 0x1f, 7);
        EXPECT_EQ(x[5], c.profileIdc);
        if (c.constrained) {
            EXPECT_TRUE(x[6] & 0x40) << "constraint_set1_flag";
        }
        std::vector<unsigned char> out(320 * 180 * 4);
        codec.setOutputCapacity(unsigned(out.size()));
        std::vector<std::vector<unsigned char>> stream;
        for (int f = 0; f < 6; ++f) {
            auto in = enctest::pattern(320, 180, 1, f);
            unsigned size = 0, key = 0;
            long long pts = -1, dts = -1;
            ASSERT_TRUE(codec.encode(in.data(), unsigned(in.size()), 1, out.data(), size, key, pts, dts));
            stream.emplace_back(out.begin(), out.begin() + size);
        }
        // The packets hold no SPS or PPS, so they are put before the first one for the decoder.
        stream.front().insert(stream.front().begin(), x, x + codec.extraDataSize());
        int w = 0, h = 0;
        auto decoded = enctest::decodeLuma(AV_CODEC_ID_H264, stream, {}, w, h);
        ASSERT_EQ(decoded.size(), 6u);
        // The last picture builds on the ones before it, so an error carried along the stream
        // shows here.
        EXPECT_LT(enctest::lumaError(decoded[5], w, h, 5), 6.0);
    }
}

namespace {

// The NAL units of an Annex B packet, each with its start code.
std::vector<std::vector<unsigned char>> nalUnits(const std::vector<unsigned char>& packet)
{
    // Finds where each unit starts, then cuts from one start to the next, the last running to the
    // end of the packet. A packet without a start code gives no units. Payload bytes cannot be
    // mistaken for a start code, as H.264 escapes that sequence inside a unit.
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= packet.size(); ++i) {
        if (packet[i] == 0 && packet[i + 1] == 0 && packet[i + 2] == 1) {
            // A zero just before the match makes it a four-byte start code, and the unit begins
            // there. In 00 00 00 01 65 the match is at 1 and the start at 0; otherwise that zero
            // would count towards the unit before.
            starts.push_back(i > 0 && packet[i - 1] == 0 ? i - 1 : i);
            // Together with the loop's own step this passes the three bytes matched.
            i += 2;
        }
    }
    std::vector<std::vector<unsigned char>> units;
    for (size_t n = 0; n < starts.size(); ++n) {
        const size_t end = n + 1 < starts.size() ? starts[n + 1] : packet.size();
        units.emplace_back(packet.begin() + long(starts[n]), packet.begin() + long(end));
    }
    return units;
}

// Gives the type from the header byte behind the start code, or -1 for a unit with no such byte.
// For 00 00 01 65 the header is at 3, and 0x65 & 0x1f = 5.
int nalType(const std::vector<unsigned char>& unit)
{
    // The third byte is 1 only in the three-byte start code; in the four-byte one it is still 0.
    // The length test comes first so that unit[2] is not read past the end.
    const size_t header = unit.size() > 3 && unit[2] == 1 ? 3 : 4;
    return unit.size() > header ? unit[header] & 0x1f : -1;
}

} // namespace

// Pictures cut into slices by size, as a sender that puts every NAL unit whole into one packet
// needs: asked for before the codec opens or after (it opens again), no NAL unit passes the
// size even on busy pictures at a high rate, a key frame comes as many slices, and the stream
// still decodes to the picture. A size too small to hold a slice is refused and nothing changes.
TEST(VideoCodecs, OpenH264SlicesFitTheLargestNalUnit)
{
    // The limit is compared with whole units, start code included.
    const int w = 640, h = 360, limit = 1100;
    for (const bool beforeOpening : {true, false}) {
        SCOPED_TRACE(beforeOpening ? "before opening" : "after opening");
        OutputSettings s = enctest::smallProfile("H264", "AAC", w, h, 30.0);
        s.video.bitRate = 6000;
        s.video.profile = 66;
        OpenH264 codec;
        if (beforeOpening) {
            EXPECT_TRUE(codec.limitNalUnitSize(limit));
        }
        ASSERT_TRUE(codec.configure(s));
        if (!beforeOpening) {
            EXPECT_TRUE(codec.limitNalUnitSize(limit));
        }
        std::vector<unsigned char> out(size_t(w) * h * 4);
        codec.setOutputCapacity(unsigned(out.size()));
        std::vector<std::vector<unsigned char>> packets;
        int largest = 0, keySlices = 0;
        const int frames = 20;
        for (int f = 0; f < frames; ++f) {
            // busy pictures first (the size limit is hardest there), then the decodable pattern
            auto in = f < frames / 2 ? enctest::rateContent(enctest::RateContent::Busy, w, h, f)
                                     : enctest::pattern(w, h, 1, f);
            // The second half is decoded on its own, so its first picture, frame 10, must be a key
            // frame that needs none of the busy ones.
            if (f == frames / 2)
                codec.requestKeyFrame();
            unsigned size = 0, key = 0;
            long long pts = -1, dts = -1;
            ASSERT_TRUE(codec.encode(in.data(), unsigned(in.size()), 1, out.data(), size, key, pts, dts)) << f;
            ASSERT_GT(size, 0u) << f;
            packets.emplace_back(out.begin(), out.begin() + size);
            for (const auto& unit : nalUnits(packets.back())) {
                largest = std::max(largest, int(unit.size()));
                // Counts IDR slices in the first picture only, which is a busy one and a key
                // frame.
                if (f == 0 && nalType(unit) == 5)
                    ++keySlices;
            }
        }
        EXPECT_LE(largest, limit);
        EXPECT_GT(largest, limit / 2) << "slices far below the size waste the packets";
        EXPECT_GT(keySlices, 10) << "a busy key frame at this rate is many packets";
        // Starts at the requested key frame. The last of these 10 pictures is therefore compared
        // with pattern number 19, not 9.
        std::vector<std::vector<unsigned char>> stream(packets.begin() + frames / 2, packets.end());
        stream.front().insert(stream.front().begin(), codec.extraData(), codec.extraData() + codec.extraDataSize());
        int dw = w, dh = h;
        auto decoded = enctest::decodeLuma(CodecTables::codecIdFromName("H264"), stream, {}, dw, dh);
        ASSERT_EQ(int(decoded.size()), frames / 2);
        EXPECT_EQ(dw, w);
        EXPECT_LT(enctest::lumaError(decoded.back(), w, h, frames - 1), 6.0);
    }
    OutputSettings s = enctest::smallProfile("H264", "AAC");
    OpenH264 codec;
    ASSERT_TRUE(codec.configure(s));
    // The codec is already open when the refusal comes, so the encode below shows that it still
    // works with its former settings.
    EXPECT_FALSE(codec.limitNalUnitSize(100));
    std::vector<unsigned char> out(320 * 180 * 4);
    auto in = enctest::pattern(320, 180, 1, 0);
    unsigned size = 0, key = 0;
    long long pts = -1, dts = -1;
    ASSERT_TRUE(codec.encode(in.data(), unsigned(in.size()), 1, out.data(), size, key, pts, dts));
    int slices = 0;
    // Each comparison adds 1 for an IDR slice and 0 for any other unit.
    for (const auto& unit : nalUnits(std::vector<unsigned char>(out.begin(), out.begin() + size)))
        slices += nalType(unit) == 5;
    EXPECT_EQ(slices, 1) << "one slice per picture as before";
}
