/*
 * These tests run the FFMpegVideoDecoder and FFMpegAudioDecoder on packets cut from short clips
 * made in a scratch directory. On the video side a packet goes through decode, then
 * convertColorSpace turns the held frame into the NV12 picture that decodedPicture returns. On the
 * audio side one decode call both decodes and writes samples into the caller's buffer, and what
 * does not fit stays pending. Bad input has to be reported by the return value and leave earlier
 * results as they were.
 */
#include "PlaybackTestSupport.h"

#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/playback/packet/FFMpegAudioDecoder.h"
#include "libkinetengine/playback/packet/FFMpegVideoDecoder.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

namespace {

using playtest::packetsOf;

// A stream that changes its picture size gets a converter and a picture of the new size.
TEST(FFMpegVideoDecoder, PictureFollowsASizeChange)
{
    auto dir = tqtest::scratchDir();
    const QString small = dir->filePath("small.mkv");
    const QString large = dir->filePath("large.mkv");
    // An MJPEG packet is a whole picture with its size in its own header, so packets of two clips
    // can go to one decoder, opened with size 0 × 0.
    const QStringList mjpeg{"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"};
    ASSERT_TRUE(playtest::makeClip(small, 0.2, true, false, mjpeg, 160, 96));
    ASSERT_TRUE(playtest::makeClip(large, 0.2, true, false, mjpeg, 320, 180));
    const QList<QByteArray> first = packetsOf(small, true);
    const QList<QByteArray> second = packetsOf(large, true);
    ASSERT_EQ(first.size(), 5);
    ASSERT_EQ(second.size(), 5);

    FFMpegVideoDecoder decoder;
    ASSERT_TRUE(decoder.initialize(AV_CODEC_ID_MJPEG, 0, 0, 2));
    EXPECT_FALSE(decoder.convertColorSpace(false)); // nothing decoded yet
    EXPECT_EQ(decoder.decodedWidth(), -1);

    const struct {
        const QList<QByteArray>* packets;
        int width, height;
    } steps[] = {{&first, 160, 96}, {&second, 320, 180}, {&first, 160, 96}};
    // The third step goes back to the small clip, so shrinking is tested as well as growing, and
    // the checks after the loop see a 160 × 96 frame.
    for (const auto& step : steps) {
        for (const QByteArray& packet : *step.packets) {
            ASSERT_EQ(decoder.decode(reinterpret_cast<const unsigned char*>(packet.constData()),
                                     packet.size()), 1);
            ASSERT_TRUE(decoder.convertColorSpace(false));
            const ConvertedPicture& picture = decoder.decodedPicture();
            EXPECT_EQ(picture.format, AV_PIX_FMT_NV12);
            EXPECT_EQ(picture.width, step.width);
            EXPECT_EQ(picture.height, step.height);
            // Luma rows are packed with no padding, so the pitch has to follow the width at each
            // change.
            EXPECT_EQ(picture.linesize[0], step.width);
        }
        // The first picture's size is what the stream reported first.
        EXPECT_EQ(decoder.decodedWidth(), 160);
        EXPECT_EQ(decoder.decodedHeight(), 96);
    }
    // The luma of the converted picture is the decoded picture's luma.
    const AVFrame* frame = decoder.decodedFrame();
    // Frame and picture both come from the last packet of the third step. Each is walked with its
    // own linesize, since decoder rows may be padded.
    const ConvertedPicture& picture = decoder.decodedPicture();
    double diff = 0;
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x)
            diff += std::abs(frame->data[0][y * frame->linesize[0] + x]
                             - picture.data[0][y * picture.linesize[0] + x]);
    // Full range value Y becomes about 16 + Y × 219 / 255: black moves from 0 to 16, white from
    // 255 to 235. No sample should shift by more than about 20, so the mean stays below that.
    EXPECT_LT(diff / (frame->width * frame->height), 20.0); // full range to video range

    // A packet that decodes to nothing keeps the last picture.
    const QByteArray junk(64, '\x11');
    EXPECT_EQ(decoder.decode(reinterpret_cast<const unsigned char*>(junk.constData()), junk.size()), 0);
    EXPECT_EQ(decoder.decodedFrame()->width, 160);
    EXPECT_EQ(decoder.decode(nullptr, 10), 0);
}

TEST(FFMpegVideoDecoder, RleWithAlphaGivesArgbPictures)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("rle.mov");
    ASSERT_TRUE(playtest::makeClip(path, 0.2, true, false, {"-c:v", "qtrle", "-pix_fmt", "argb"},
                                   128, 72));
    const QList<QByteArray> packets = packetsOf(path, true);
    ASSERT_FALSE(packets.isEmpty());
    // The pointers lead into the packet list, which has to outlive their use.
    auto bytes = [&](int i) { return reinterpret_cast<const unsigned char*>(packets[i].constData()); };

    // RLE packets carry no picture size: without one nothing decodes, and nothing breaks.
    FFMpegVideoDecoder sizeless;
    ASSERT_TRUE(sizeless.initialize(AV_CODEC_ID_QTRLE, 0, 0, 2));
    EXPECT_EQ(sizeless.decode(bytes(0), packets[0].size()), 0);
    EXPECT_EQ(sizeless.decodedWidth(), -1);
    EXPECT_FALSE(sizeless.convertColorSpace(false));

    FFMpegVideoDecoder decoder;
    // The size has to match the clip's 128 × 72, because the decoder cannot learn it from the
    // packets.
    ASSERT_TRUE(decoder.initialize(AV_CODEC_ID_QTRLE, 128, 72, 2));
    ASSERT_EQ(decoder.decode(bytes(0), packets[0].size()), 1);
    EXPECT_EQ(decoder.decodedWidth(), 128);
    EXPECT_EQ(decoder.decodedHeight(), 72);
    EXPECT_EQ(decoder.decodedFrame()->format, AV_PIX_FMT_ARGB);
    ASSERT_TRUE(decoder.convertColorSpace(false));
    EXPECT_EQ(decoder.decodedPicture().width, 128);
    EXPECT_EQ(decoder.decodedPicture().format, AV_PIX_FMT_NV12);
}

TEST(FFMpegVideoDecoder, UnknownCodecDoesNotOpen)
{
    FFMpegVideoDecoder decoder;
    // No decoder exists for this id. The calls below check that the object still answers with
    // plain failures after a failed initialize.
    EXPECT_FALSE(decoder.initialize(AV_CODEC_ID_NONE, 0, 0, 2));
    EXPECT_EQ(decoder.decode(reinterpret_cast<const unsigned char*>("x"), 1), 0);
    EXPECT_FALSE(decoder.convertColorSpace(true));
}

// The decoder writes no more than the room the caller gives; what does not fit comes later.
TEST(FFMpegAudioDecoder, StaysWithinTheRoomAndLosesNothing)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("tone.aac");
    // ADTS puts the sample rate and channel count in every frame header, so initialize needs no
    // arguments. One second is 48000 / 1024, about 47 frames.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=1",
                                "-ac", "2", "-c:a", "aac", "-f", "adts", path}));
    const QList<QByteArray> packets = packetsOf(path, false);
    ASSERT_GT(packets.size(), 40);

    const struct {
        unsigned capacity;
    } cases[] = {{8192}, {4096}, {1000}, {1001}};
    // The rooms are larger than a frame, exactly a frame, too small, and too small without being a
    // multiple of 4: 1001 bytes take 250 stereo samples, or 1000 bytes.
    for (const auto& c : cases) {
        // A new decoder for each room keeps samples left pending by one case out of the next
        // case's totals.
        FFMpegAudioDecoder decoder;
        ASSERT_TRUE(decoder.initialize());
        ASSERT_TRUE(decoder.initialize()); // a second call keeps what exists
        // The 64 extra bytes are a guard zone: a write past the capacity changes the 0xEE pattern.
        std::vector<unsigned char> out(c.capacity + 64, 0xEE);
        unsigned total = 0;
        int decodedPackets = 0;
        for (const QByteArray& packet : packets) {
            unsigned size = 12345;
            if (!decoder.decode(reinterpret_cast<const unsigned char*>(packet.constData()),
                                packet.size(), out.data(), c.capacity, size)) {
                EXPECT_EQ(size, 12345u); // left as it was
                continue;
            }
            ++decodedPackets;
            ASSERT_LE(size, c.capacity);
            // A stereo sample is two 16-bit values, 4 bytes, and is never split between calls.
            ASSERT_EQ(size % 4, 0u);
            for (size_t i = c.capacity; i < out.size(); ++i)
                ASSERT_EQ(out[i], 0xEE) << "written past the room";
            total += size;
            if (c.capacity >= 4096) {
                EXPECT_EQ(size, 4096u) << "one AAC frame is 1024 stereo samples";
            }
        }
        // One packet may give no sound, which leaves room for a decoder that needs a packet to get
        // started.
        EXPECT_GE(decodedPackets, packets.size() - 1);
        if (c.capacity < 4096) {
            // Every packet filled the room; the rest waits in the resampler.
            EXPECT_EQ(total, (c.capacity / 4) * 4 * decodedPackets);
            EXPECT_GT(decoder.pendingSamples(), 0);
            // Nothing is lost: with 1000 bytes of room each packet writes 250 samples and leaves
            // 774 waiting, and 1000 + 4 × 774 = 4096.
            EXPECT_EQ(total + 4u * decoder.pendingSamples(), 4096u * decodedPackets);
        }
        EXPECT_EQ(decoder.decodedFrame()->nb_samples, 1024);
    }
}

TEST(FFMpegAudioDecoder, BadPacketsAndMissingSetUp)
{
    unsigned char out[4096] = {};
    // This value has to survive all the refused calls below, as size is written only on success.
    unsigned size = 7;
    FFMpegAudioDecoder fresh;
    EXPECT_FALSE(fresh.decode(out, 16, out, sizeof out, size)); // not initialised
    FFMpegAudioDecoder decoder;
    ASSERT_TRUE(decoder.initialize());
    // A run of 0x42 holds no ADTS sync word, so no frame can be found in it.
    const QByteArray junk(200, '\x42');
    EXPECT_FALSE(decoder.decode(reinterpret_cast<const unsigned char*>(junk.constData()), junk.size(),
                                out, sizeof out, size));
    EXPECT_FALSE(decoder.decode(nullptr, 16, out, sizeof out, size));
    EXPECT_FALSE(decoder.decode(out, 0, out, sizeof out, size));
    EXPECT_EQ(size, 7u);
}

} // namespace
