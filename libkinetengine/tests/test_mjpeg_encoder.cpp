/*
 * Pushes synthetic colour-bar pictures through MjpegEncoder and checks the settings, packets and
 * frames that come out. Presets are built in memory, encodeAll feeds pictures and then drains the
 * encoder, and decodePacket turns a packet back into planes laid out like the input, so the two
 * can be compared byte by byte. The calls follow a fixed order: initialize, then encode per
 * picture, then flush until it returns false. After that drain encode refuses pictures until
 * initialize is called again.
 */
#include "libkinetengine/outputs/MjpegEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

// kbits is in thousands of bits per second. field picks the scan: 0 is progressive, 1 top field
// first, 2 bottom field first.
CodecPreset presetOf(int w, int h, double fps, int kbits, int field)
{
    CodecPreset p;
    p.videoCodec()->width = w;
    p.videoCodec()->height = h;
    p.videoCodec()->frameRate = fps;
    p.videoCodec()->bitRate = kbits;
    p.videoCodec()->field = field;
    return p;
}

// A full-range 4:2:2 picture: eight vertical bars of colour, moved right by shift pixels,
// with a luma ramp down the picture.
std::vector<unsigned char> barsPicture(int w, int h, int shift)
{
    // Each row is one bar's Y, Cb and Cr.
    static const int bars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16},  {145, 54, 34},
                                   {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
    // 4:2:2 takes two bytes a pixel: a full luma plane of w * h, then Cb and Cr at half width and
    // full height, w * h / 2 each. A 256x144 picture is 36864 + 18432 + 18432 = 73728 bytes.
    std::vector<unsigned char> pic(size_t(2 * w * h));
    unsigned char* y = pic.data();
    unsigned char* cb = y + w * h;
    unsigned char* cr = cb + w * h / 2;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            // The last modulo wraps the pattern round. With w 256 and shift 16, x 16 gives 32 * 8
            // / 256 = bar 1, and x 240 gives 8, which wraps to bar 0.
            const int bar = ((x + shift) * 8 / w) % 8;
            // The ramp adds one level every 16 rows, so row 143 is 8 levels above row 0. The cap
            // keeps the brightest bar, 235, from wrapping round in tall pictures.
            y[row * w + x] = static_cast<unsigned char>(std::min(255, bars[bar][0] + row / 16));
            // Two neighbouring pixels share one chroma sample, taken here from the even one.
            if ((x & 1) == 0) {
                cb[row * (w / 2) + x / 2] = static_cast<unsigned char>(bars[bar][1]);
                cr[row * (w / 2) + x / 2] = static_cast<unsigned char>(bars[bar][2]);
            }
        }
    return pic;
}

// Owns a copy of the bytes, because the buffer the encoder writes into is reused for the next
// packet.
struct Packet {
    std::vector<unsigned char> data;
    unsigned flags;
    qint64 pts, dts;
};

// Decodes one JPEG packet into 4:2:2 planes laid out like the encoder's input.
bool decodePacket(const Packet& p, int w, int h, std::vector<unsigned char>& out)
{
    const AVCodec* dec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* ctx = avcodec_alloc_context3(dec);
    bool ok = avcodec_open2(ctx, dec, nullptr) == 0;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<unsigned char> copy(p.data);
    // libavcodec's bit readers may run past the end of the data, so the buffer needs this zeroed
    // padding. The packet size below leaves it out.
    copy.resize(copy.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    pkt->data = copy.data();
    pkt->size = int(p.data.size());
    // A JPEG stands alone, so its picture can be asked for straight after its packet, with no
    // drain.
    ok = ok && avcodec_send_packet(ctx, pkt) == 0 && avcodec_receive_frame(ctx, frame) == 0;
    // Both formats have the same plane layout and differ in how the sample range is declared, so
    // either can be copied out.
    ok = ok && frame->width == w && frame->height == h
        && (frame->format == AV_PIX_FMT_YUVJ422P || frame->format == AV_PIX_FMT_YUV422P);
    // On failure out is left as it was.
    if (ok) {
        out.assign(size_t(2 * w * h), 0);
        for (int plane = 0; plane < 3; ++plane) {
            const int pw = plane ? w / 2 : w;
            // For 256x144 the planes start at 0, 36864 and 55296.
            unsigned char* dst = out.data() + (plane == 0 ? 0 : w * h + (plane - 1) * (w * h / 2));
            // The copy goes row by row because the decoder may pad its lines, making linesize
            // larger than the plane width.
            for (int row = 0; row < h; ++row)
                std::memcpy(dst + row * pw, frame->data[plane] + row * frame->linesize[plane], size_t(pw));
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return ok;
}

// Encodes the pictures and drains the encoder; the packets in the order they came out.
std::vector<Packet> encodeAll(MjpegEncoder& enc, const std::vector<std::vector<unsigned char>>& pictures)
{
    std::vector<Packet> packets;
    std::vector<unsigned char> dest(enc.maxPacketSize());
    for (const auto& pic : pictures) {
        // size goes in as the room in dest and comes back as the packet's length, so it is set
        // again before each call.
        unsigned size = unsigned(dest.size()), flags = 0;
        qint64 pts = -1, dts = -1;
        if (enc.encode(pic.data(), unsigned(pic.size()), dest.data(), size, flags, pts, dts))
            packets.push_back({std::vector<unsigned char>(dest.begin(), dest.begin() + size), flags, pts, dts});
    }
    // Encode may return false while a picture is still held inside, so the remaining packets are
    // fetched here until flush has none left.
    for (;;) {
        unsigned size = unsigned(dest.size()), flags = 0;
        qint64 pts = -1, dts = -1;
        if (!enc.flush(dest.data(), size, flags, pts, dts))
            break;
        packets.push_back({std::vector<unsigned char>(dest.begin(), dest.begin() + size), flags, pts, dts});
    }
    return packets;
}

TEST(MjpegEncoder, SetUpFromThePreset)
{
    struct Case {
        int w, h;
        double fps;
        int kbits, field;
        int tbNum, tbDen;
        int fieldOrder;
    };
    // The NTSC-style rates become exact fractions over 1001: 29.97 is timed as 1001/30000, not
    // 100/2997. 12.5 is reduced to 2/25, and a field value outside 0 to 2 gives an unknown field
    // order.
    const Case cases[] = {
        {1920, 1080, 29.97, 50000, 0, 1001, 30000, AV_FIELD_PROGRESSIVE},
        {1280, 720, 25.0, 20000, 1, 1, 25, AV_FIELD_TT}, // a whole rate is timed exactly
        {720, 576, 50.0, 10000, 2, 1, 50, AV_FIELD_BB},
        {1280, 720, 59.94, 1200, 0, 1001, 60000, AV_FIELD_PROGRESSIVE},
        {1920, 1080, 23.976, 1200, 7, 1001, 24000, AV_FIELD_UNKNOWN},
        {320, 180, 12.5, 500, 0, 2, 25, AV_FIELD_PROGRESSIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.fps);
        MjpegEncoder enc;
        const CodecPreset p = presetOf(c.w, c.h, c.fps, c.kbits, c.field);
        ASSERT_TRUE(enc.initialize(&p));
        const AVCodecContext* ctx = enc.codec();
        ASSERT_NE(ctx, nullptr);
        // The preset counts kilobits and the codec bits: 50000 becomes 50000000.
        EXPECT_EQ(ctx->bit_rate, int64_t(c.kbits) * 1000);
        EXPECT_EQ(ctx->width, c.w);
        EXPECT_EQ(ctx->height, c.h);
        EXPECT_EQ(ctx->time_base.num, c.tbNum);
        EXPECT_EQ(ctx->time_base.den, c.tbDen);
        EXPECT_EQ(ctx->field_order, c.fieldOrder);
        EXPECT_EQ(ctx->pix_fmt, AV_PIX_FMT_YUVJ422P);
        EXPECT_LE(enc.extraDataSize(), 128);
        EXPECT_GE(enc.extraDataSize(), 0);
    }
}

TEST(MjpegEncoder, PacketsDecodeBackToTheInputPictures)
{
    // A width of 256 makes each bar 32 pixels wide. The pictures step by 16 pixels, half a bar, so
    // a packet out of order would not match its source.
    const int w = 256, h = 144, frames = 6;
    MjpegEncoder enc;
    const CodecPreset p = presetOf(w, h, 25.0, 40000, 0);
    ASSERT_TRUE(enc.initialize(&p));
    std::vector<std::vector<unsigned char>> pictures;
    for (int i = 0; i < frames; ++i)
        pictures.push_back(barsPicture(w, h, i * 16));

    const std::vector<Packet> packets = encodeAll(enc, pictures);
    ASSERT_EQ(int(packets.size()), frames); // none lost, however the encoder threads
    EXPECT_EQ(enc.encodedFrames(), frames);
    for (int i = 0; i < frames; ++i) {
        SCOPED_TRACE(i);
        // Timestamps count pictures from 0 in units of the time base. With no reordering, dts
        // equals pts.
        EXPECT_EQ(packets[size_t(i)].pts, i);
        EXPECT_EQ(packets[size_t(i)].dts, i);
        EXPECT_TRUE(packets[size_t(i)].flags & AV_PKT_FLAG_KEY);
        ASSERT_GE(packets[size_t(i)].data.size(), 4u);
        EXPECT_EQ(packets[size_t(i)].data[0], 0xFF); // a JPEG start-of-image marker
        EXPECT_EQ(packets[size_t(i)].data[1], 0xD8);

        std::vector<unsigned char> decoded;
        ASSERT_TRUE(decodePacket(packets[size_t(i)], w, h, decoded));
        // away from the bar edges every sample comes back within a few levels
        const std::vector<unsigned char>& src = pictures[size_t(i)];
        double sum = 0;
        int worst = 0;
        for (size_t k = 0; k < src.size(); ++k) {
            const int d = std::abs(int(src[k]) - int(decoded[k]));
            sum += d;
            worst = std::max(worst, d);
        }
        // The mean runs over luma and chroma together, which lets the few large errors at bar
        // edges pass while a wrong plane or picture fails.
        EXPECT_LT(sum / double(src.size()), 2.0);
        EXPECT_LT(worst, 80); // ringing at the sharp edges only
        // the middle of the first bar (x 8 of a 32-pixel bar, shifted) at mid height
        const int x = (w - (i * 16) % w + 16) % w, y = 72;
        // x + i * 16 comes to 16 modulo 256, the middle of the first bar, in every picture: x is
        // 16 for picture 0, 0 for picture 1 and 240 for picture 2.
        EXPECT_NEAR(decoded[size_t(y * w + x)], src[size_t(y * w + x)], 3);
    }
}

TEST(MjpegEncoder, FieldModeMarksEveryFrame)
{
    struct Case {
        int field;
        bool interlaced, topFirst;
    };
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        MjpegEncoder enc;
        const CodecPreset p = presetOf(64, 32, 25.0, 2000, c.field);
        ASSERT_TRUE(enc.initialize(&p));
        const std::vector<unsigned char> pic = barsPicture(64, 32, 0);
        std::vector<unsigned char> dest(enc.maxPacketSize());
        for (int i = 0; i < 3; ++i) {
            unsigned size = unsigned(dest.size()), flags;
            qint64 pts, dts;
            enc.encode(pic.data(), unsigned(pic.size()), dest.data(), size, flags, pts, dts);
            // The marks are read from the frame handed to the codec, not from a packet, so they
            // can be checked even when the packet comes out later.
            ASSERT_NE(enc.lastFrame(), nullptr);
            EXPECT_EQ(bool(enc.lastFrame()->interlaced_frame), c.interlaced);
            EXPECT_EQ(bool(enc.lastFrame()->top_field_first), c.topFirst);
            EXPECT_EQ(enc.lastFrame()->pts, i);
            EXPECT_EQ(enc.lastFrame()->pict_type, AV_PICTURE_TYPE_I);
        }
    }
}

TEST(MjpegEncoder, BadInputIsRefused)
{
    MjpegEncoder idle;
    std::vector<unsigned char> pic = barsPicture(64, 32, 0);
    std::vector<unsigned char> dest(1 << 16);
    unsigned size = unsigned(dest.size()), flags = 0;
    qint64 pts = 0, dts = 0;
    // Nothing has been initialized yet, so there is no codec to take the picture.
    EXPECT_FALSE(idle.encode(pic.data(), unsigned(pic.size()), dest.data(), size, flags, pts, dts));
    EXPECT_FALSE(idle.initialize(nullptr));

    struct Bad {
        int w, h;
        double fps;
    };
    // In turn: no width, a negative height, an odd width, which 4:2:2 cannot halve for its chroma,
    // and no frame rate.
    const Bad bad[] = {{0, 32, 25.0}, {64, -2, 25.0}, {63, 32, 25.0}, {64, 32, 0.0}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(testing::Message() << b.w << "x" << b.h << " at " << b.fps);
        MjpegEncoder enc;
        const CodecPreset p = presetOf(b.w, b.h, b.fps, 2000, 0);
        EXPECT_FALSE(enc.initialize(&p));
        // A refused preset leaves no codec context behind.
        EXPECT_EQ(enc.codec(), nullptr);
    }

    MjpegEncoder enc;
    const CodecPreset p = presetOf(64, 32, 25.0, 2000, 0);
    ASSERT_TRUE(enc.initialize(&p));
    // a frame shorter than 2 x width x height bytes
    size = unsigned(dest.size());
    // One byte short: 4095 where 64x32 needs 4096.
    EXPECT_FALSE(enc.encode(pic.data(), unsigned(pic.size() - 1), dest.data(), size, flags, pts, dts));
    EXPECT_FALSE(enc.encode(nullptr, unsigned(pic.size()), dest.data(), size, flags, pts, dts));
    // a destination too small for the packet is not written past its end
    std::vector<unsigned char> tiny(8 + 16, 0xAB);
    bool wroteTiny = false;
    // One refusal could just mean the encoder was holding the picture, so several are sent to
    // bring packets out.
    for (int i = 0; i < 4; ++i) {
        size = 8;
        // The call stands left of the || so that it runs on each pass, even after an earlier one
        // returned true.
        wroteTiny = enc.encode(pic.data(), unsigned(pic.size()), tiny.data(), size, flags, pts, dts) || wroteTiny;
    }
    EXPECT_FALSE(wroteTiny);
    // The 16 bytes beyond the stated room of 8 must still hold their fill value.
    for (size_t k = 8; k < tiny.size(); ++k)
        ASSERT_EQ(tiny[k], 0xAB) << k;
    // the encoder goes on with a proper destination
    std::vector<Packet> rest = encodeAll(enc, {pic});
    // Pictures from the tries above may come out here as well, so the count is a lower bound.
    EXPECT_GE(rest.size(), 1u);
    // once drained, no more frames are taken
    size = unsigned(dest.size());
    // encodeAll has flushed the encoder, and a drained libavcodec encoder accepts no new frames.
    EXPECT_FALSE(enc.encode(pic.data(), unsigned(pic.size()), dest.data(), size, flags, pts, dts));
}

TEST(MjpegEncoder, DestructionWithHeldFramesAndReinitialisation)
{
    const std::vector<unsigned char> pic = barsPicture(128, 64, 3);
    std::vector<unsigned char> dest(1 << 18);
    {
        MjpegEncoder enc;
        const CodecPreset p = presetOf(128, 64, 30.0, 8000, 0);
        ASSERT_TRUE(enc.initialize(&p));
        // There is no flush after these pictures, so the destructor has to release an encoder that
        // was never drained.
        for (int i = 0; i < 5; ++i) {
            unsigned size = unsigned(dest.size()), flags;
            qint64 pts, dts;
            enc.encode(pic.data(), unsigned(pic.size()), dest.data(), size, flags, pts, dts);
        }
        // destroyed with whatever the encoder still holds
    }
    MjpegEncoder enc;
    CodecPreset p = presetOf(128, 64, 30.0, 8000, 0);
    ASSERT_TRUE(enc.initialize(&p));
    encodeAll(enc, {pic, pic});
    p = presetOf(64, 32, 25.0, 2000, 0);
    // The same object was drained by encodeAll and now gets another size and rate, so old state
    // would show as a refused picture, an extra packet or a pts of 2.
    ASSERT_TRUE(enc.initialize(&p)); // starts again at frame 0
    const std::vector<unsigned char> small = barsPicture(64, 32, 0);
    const std::vector<Packet> packets = encodeAll(enc, {small});
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].pts, 0);
}

} // namespace
