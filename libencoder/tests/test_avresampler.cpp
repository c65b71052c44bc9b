/*
 * Checks the picture and sound converter through its format tables, its three video entry points
 * and its audio queue. Video tests pass a buffer or a queued frame with sizes and colour codes,
 * then look at single bytes of the result, which lands in the caller's buffer or, when that is
 * null, in the converter's own. Audio tests push blocks with resampleAudio(), which queues the
 * converted bytes, and take them out in order with requestAudioData(). One converter keeps state
 * between calls, so some tests reuse an object on purpose while others build a new one per case.
 */
#include "libencoder/resample/AVResampler.h"

#include "libcommon/media/VideoQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

TEST(AVResampler, FormatTables)
{
    struct Case {
        int code;
        int ffmpeg;
        // Bytes per pixel over all planes together; 1.5 is full-size luma plus two quarter-size
        // chroma planes.
        double factor;
        // One entry per plane, so packed formats have a single pitch and codes without a pixel
        // format have none.
        QList<int> pitches; // at width 100
    };
    const Case cases[] = {
        {1, AV_PIX_FMT_YUV420P, 1.5, {100, 50, 50}},  {2, AV_PIX_FMT_YUVJ420P, 1.5, {100, 50, 50}},
        {3, AV_PIX_FMT_YUV422P, 2, {100, 50, 50}},    {4, AV_PIX_FMT_YUV422P10LE, 4, {400}},
        {5, AV_PIX_FMT_NONE, 1, {}},                  {6, AV_PIX_FMT_YUV420P, 1.5, {100, 50, 50}},
        {7, AV_PIX_FMT_NV12, 1.5, {100, 100}},        {8, AV_PIX_FMT_NONE, 1, {}},
        {11, AV_PIX_FMT_UYVY422, 2, {200}},           {12, AV_PIX_FMT_YUYV422, 2, {200}},
        {13, AV_PIX_FMT_NONE, 1, {}},                 {14, AV_PIX_FMT_NONE, 1, {}},
        {15, AV_PIX_FMT_BGR24, 3, {300}},             {16, AV_PIX_FMT_RGBA, 4, {400}},
        {17, AV_PIX_FMT_BGR24, 3, {300}},             {18, AV_PIX_FMT_BGRA, 4, {400}},
        {19, AV_PIX_FMT_ARGB, 4, {400}},              {20, AV_PIX_FMT_BGRA, 4, {400}},
        {21, AV_PIX_FMT_BGRA, 4, {400}},              {22, AV_PIX_FMT_RGBA, 4, {400}},
        {23, AV_PIX_FMT_NONE, 1, {}},                 {27, AV_PIX_FMT_NONE, 1, {}},
        {-1, AV_PIX_FMT_NONE, 1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AVResampler::formatFromColorSpace(c.code), c.ffmpeg) << c.code;
        // The first argument is a pixel count: 1000 pixels of code 1 give 1500 bytes. A code
        // without a format counts as one byte per pixel.
        EXPECT_EQ(AVResampler::dataSize(1000, c.code), int(1000 * c.factor)) << c.code;
        EXPECT_EQ(AVResampler::bytesPerLines(100, c.code), c.pitches) << c.code;
    }
    // The way back is not one to one: both 4:2:0 formats give code 1, so codes 2 and 6 do not
    // survive a round trip, and BGRA gives 0 although several codes map to it.
    EXPECT_EQ(AVResampler::colorSpaceFromFormat(AV_PIX_FMT_YUV420P), 1);
    EXPECT_EQ(AVResampler::colorSpaceFromFormat(AV_PIX_FMT_YUVJ420P), 1);
    EXPECT_EQ(AVResampler::colorSpaceFromFormat(AV_PIX_FMT_NV12), 7);
    EXPECT_EQ(AVResampler::colorSpaceFromFormat(AV_PIX_FMT_BGRA), 0);
}

TEST(AVResampler, Nv12ToYuv420pKeepsThePicture)
{
    const int w = 1280, h = 720;
    std::vector<unsigned char> nv12(size_t(w) * h * 3 / 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            nv12[size_t(y) * w + x] = (x < w / 2) ? 60 : 200;
    // The interleaved chroma starts right behind the luma, at byte 921600, and alternates U and V.
    for (size_t i = size_t(w) * h; i < nv12.size(); i += 2) {
        nv12[i] = 90;      // U
        nv12[i + 1] = 170; // V
    }
    AVResampler r(w, h, 7);
    // With a null output the result goes to the converter's own buffer, whose size here is 1280 *
    // 720 * 1.5 = 1382400.
    ASSERT_TRUE(r.resampleVideo(nv12.data(), w, h, 7, nullptr, w, h, 1, 0, false));
    EXPECT_EQ(r.videoDataSize(), 1382400);
    EXPECT_TRUE(r.finished());
    const unsigned char* out = r.videoData();
    // Both samples lie in the first row, one in the dark left half and one in the bright right
    // half, away from the edge between them.
    EXPECT_EQ(out[10], 60);
    EXPECT_EQ(out[w - 10], 200);
    // The planes are now separate: U starts at 921600 and V a quarter picture later, at 1152000.
    // Swapped or still interleaved chroma would fail one of these two checks.
    EXPECT_EQ(out[w * h + 5], 90);                 // U plane
    EXPECT_EQ(out[w * h + w * h / 4 + 5], 170);    // V plane
}

TEST(AVResampler, OutputSizeAndFailures)
{
    std::vector<unsigned char> bgra(64 * 36 * 4, 128);
    struct Case {
        int inCode, outCode, outW, outH;
        bool ok;
        int size;
    };
    const Case cases[] = {
        {20, 1, 721, 36, true, int(722 * 1.5) * 36}, // odd width rounded up to even
        {20, 20, 32, 18, true, 32 * 4 * 18},
        {20, 5, 64, 36, false, 0},                   // YUVA444P has no converter
        {8, 1, 64, 36, false, 0},                    // NV21 input neither
        {20, 1, 0, 36, false, 0},
    };
    for (const Case& c : cases) {
        // A new converter per case, so a size left over from an earlier success cannot satisfy the
        // check.
        AVResampler r(64, 36, c.inCode);
        EXPECT_EQ(r.resampleVideo(bgra.data(), 64, 36, c.inCode, nullptr, c.outW, c.outH, c.outCode, 1, false), c.ok)
            << c.inCode << "->" << c.outCode;
        if (c.ok) {
            EXPECT_EQ(r.videoDataSize(), c.size);
        }
    }
    AVResampler r(64, 36, 20);
    EXPECT_FALSE(r.resampleVideo(nullptr, 64, 36, 20, nullptr, 64, 36, 1, 1, false));
}

TEST(AVResampler, FlipTurnsBottomUpUpright)
{
    const int w = 4, h = 4;
    std::vector<unsigned char> bgra(w * h * 4, 0);
    for (int x = 0; x < w; ++x)
        bgra[size_t((h - 1) * w + x) * 4 + 2] = 255; // last stored row red = top row of the picture
    // Both entry points must treat the flip flag alike.
    for (bool useOld : {false, true}) {
        AVResampler r(w, h, 20);
        // Filled with 7, a value that is not in the picture, so a row left unwritten shows up as
        // neither 255 nor 0.
        std::vector<unsigned char> out(w * h * 4, 7);
        const bool ok = useOld ? r.resampleVideo_old(bgra.data(), w, h, 20, out.data(), w, h, 20, 0, true)
                               : r.resampleVideo(bgra.data(), w, h, 20, out.data(), w, h, 20, 0, true);
        ASSERT_TRUE(ok);
        EXPECT_EQ(out[2], 255) << useOld;                          // first row now red
        EXPECT_EQ(out[size_t((h - 1) * w) * 4 + 2], 0) << useOld;  // last row not
    }
}

TEST(AVResampler, RescalesWhenTheInputChanges)
{
    // Two flat pictures: scaling a single colour leaves it as it is, give or take rounding, so one
    // output byte tells which input was read.
    std::vector<unsigned char> a(32 * 18 * 4, 10), b(64 * 36 * 4, 250);
    AVResampler r(32, 18, 20);
    std::vector<unsigned char> out(16 * 9 * 4);
    ASSERT_TRUE(r.resampleVideo(a.data(), 32, 18, 20, out.data(), 16, 9, 20, 2, false));
    EXPECT_NEAR(out[0], 10, 1);
    // The same converter now gets another input size and must drop the scaling set up for 32 x 18.
    ASSERT_TRUE(r.resampleVideo(b.data(), 64, 36, 20, out.data(), 16, 9, 20, 2, false));
    EXPECT_NEAR(out[0], 250, 1);
    // width() and height() follow the latest input, not the size given to the constructor.
    EXPECT_EQ(r.width(), 64);
    EXPECT_EQ(r.height(), 36);
}

TEST(AVResampler, AudioFifoPassThrough)
{
    // Picture size and colour code play no part in the audio path, so zeros will do.
    AVResampler r(0, 0, 0);
    EXPECT_EQ(r.audioBufferSize(), 0u);
    EXPECT_FALSE(r.requestAudioData(16));
    std::vector<unsigned char> block(4096);
    // The pattern repeats every 256 bytes, so a block that comes back shifted by a few bytes no
    // longer matches.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 7);
    // Equal rates, channels and formats on both sides pass the bytes through unchanged: three
    // blocks make 12288.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(r.resampleAudio(block.data(), 4096, 2, 2, 48000, 48000, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16));
    EXPECT_EQ(r.audioBufferSize(), 12288u);
    // Moves the oldest 4096 bytes out of the queue to where audioData() points, leaving 8192.
    ASSERT_TRUE(r.requestAudioData(4096));
    EXPECT_EQ(r.audioBufferSize(), 8192u);
    EXPECT_EQ(std::vector<unsigned char>(r.audioData(), r.audioData() + 4096), block);
    EXPECT_FALSE(r.requestAudioData(9000));   // more than stored: nothing taken
    EXPECT_EQ(r.audioBufferSize(), 8192u);
    EXPECT_FALSE(r.requestAudioData(500000)); // beyond the buffer
    r.clearAudio();
    EXPECT_EQ(r.audioBufferSize(), 0u);
}

TEST(AVResampler, LargeBlockKeepsQueuedAudio)
{
    AVResampler r(0, 0, 0);
    // The two fill values show which block a byte came from.
    std::vector<unsigned char> small(1000, 1), big(150000, 2);
    ASSERT_TRUE(r.resampleAudio(small.data(), 1000, 2, 2, 48000, 48000, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16));
    ASSERT_TRUE(r.resampleAudio(big.data(), 150000, 2, 2, 48000, 48000, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16));
    EXPECT_EQ(r.audioBufferSize(), 151000u);
    // The big block must be appended behind the small one, so the first 1000 bytes out, down to
    // the last, still hold 1.
    ASSERT_TRUE(r.requestAudioData(1000));
    EXPECT_EQ(r.audioData()[999], 1);
}

TEST(AVResampler, AudioRateAndChannelConversion)
{
    struct Case {
        int inRate, inCh, outRate, outCh;
        double bytesPerBlock; // expected output per 4096-byte input block
    };
    const Case cases[] = {
        {44100, 2, 48000, 2, 4096.0 * 48000 / 44100}, // about 4458
        {48000, 2, 44100, 2, 4096.0 * 44100 / 48000},
        {48000, 2, 48000, 1, 2048.0},
        {48000, 1, 48000, 2, 8192.0},
    };
    for (const Case& c : cases) {
        AVResampler r(0, 0, 0);
        std::vector<unsigned char> block(4096);
        int16_t* s = reinterpret_cast<int16_t*>(block.data());
        // Fills 2048 values whatever the channel count: 1024 sample pairs when read as stereo,
        // 2048 samples when read as mono.
        for (int i = 0; i < 2048; ++i)
            s[i] = int16_t(8000 * std::sin(i * 0.05));
        const int blocks = 40;
        for (int i = 0; i < blocks; ++i)
            ASSERT_TRUE(r.resampleAudio(block.data(), 4096, c.outCh, c.inCh, c.outRate, c.inRate, AV_SAMPLE_FMT_S16,
                                        AV_SAMPLE_FMT_S16));
        // Averaged over 40 blocks, so the few samples a rate converter holds back at the start
        // weigh little; 2 percent of 4458 is about 89 bytes a block.
        const double perBlock = double(r.audioBufferSize()) / blocks;
        EXPECT_NEAR(perBlock, c.bytesPerBlock, c.bytesPerBlock * 0.02) << c.inRate << "->" << c.outRate;
        // The queue must hold whole sample frames, 4 bytes for stereo and 2 for mono, or later
        // reads would mix up the channels.
        EXPECT_EQ(r.audioBufferSize() % unsigned(2 * c.outCh), 0u);
    }
}

// A queued planar frame (own planes and pitches) converts like the packed path.
TEST(AVResampler, QueuedFrameConversion)
{
    const int w = 64, h = 36;
    // Chroma of 128 is neutral, so the converted pixel must be grey with nearly equal colour
    // bytes.
    std::vector<unsigned char> y(w * h, 200), u(w * h / 4, 128), v(w * h / 4, 128);
    VideoQueue planar(y.data(), u.data(), v.data(), w, h, w, 1);
    AVResampler r(w, h, 1);
    ASSERT_TRUE(r.resampleVideo2(&planar, w, h, 1, nullptr, w, h, 20, 0));
    EXPECT_EQ(r.videoDataSize(), w * h * 4);
    const unsigned char* px = r.videoData();
    // Limited range runs from 16 to 235: (200 - 16) * 255 / 219 is about 214, within the tolerance
    // of 3.
    EXPECT_NEAR(px[0], 216, 3); // grey: Y 200 in limited range
    EXPECT_NEAR(px[1], 216, 3);
    // The source has no alpha, so the converter has to fill in opaque.
    EXPECT_EQ(px[3], 255);
    // a packed frame through the same call
    std::vector<unsigned char> bgra(w * h * 4, 50);
    VideoQueue packed(bgra.data(), w, h, 20, false, nullptr);
    AVResampler p(w, h, 20);
    std::vector<unsigned char> out(w * h * 4);
    ASSERT_TRUE(p.resampleVideo2(&packed, w, h, 20, out.data(), w, h, 20, 1));
    EXPECT_EQ(out[0], 50);
    EXPECT_FALSE(p.resampleVideo2(nullptr, w, h, 20, out.data(), w, h, 20, 1));
    // Code 5 has no pixel format in the table above, so the call must fail even with a valid
    // frame.
    AVResampler bad(w, h, 5);
    EXPECT_FALSE(bad.resampleVideo2(&packed, w, h, 5, out.data(), w, h, 20, 1));
}

// A picture converted into its own format at its own size comes out as it is, its chroma too,
// through every entry point and also after the converter scaled a larger input: an NV12 picture
// would otherwise keep its luma alone (the scaler's unscaled copy leaves the interleaved chroma
// as the buffer held it).
TEST(AVResampler, ItsOwnFormatAtItsOwnSizeComesOutWhole)
{
    const int w = 64, h = 36;
    struct Case {
        int code;
        const char* name;
    };
    for (const Case& c : {Case{7, "NV12"}, Case{1, "YUV420P"}, Case{11, "UYVY"}, Case{20, "BGRA"}}) {
        SCOPED_TRACE(c.name);
        const int bytes = AVResampler::dataSize(w * h, c.code);
        std::vector<unsigned char> picture(static_cast<size_t>(bytes));
        // Twice the width and height, thus four times the pixels, all 90: chroma left behind from
        // this picture would differ from the pattern below.
        const std::vector<unsigned char> larger(static_cast<size_t>(AVResampler::dataSize(4 * w * h, c.code)), 90);
        for (int i = 0; i < bytes; ++i)
            picture[size_t(i)] = static_cast<unsigned char>(40 + (i * 7) % 170);
        // Entry 0 is resampleVideo, 1 is resampleVideo_old and 2 is resampleVideo2.
        for (int entry = 0; entry < 3; ++entry) {
            SCOPED_TRACE(entry);
            AVResampler r(w, h, c.code);
            // Zero does not occur in the picture, so a byte the converter never writes counts as
            // differing.
            std::vector<unsigned char> out(static_cast<size_t>(bytes), 0);
            if (entry == 0) {
                // into its own buffer, after a larger input was scaled down into it
                ASSERT_TRUE(r.resampleVideo(const_cast<unsigned char*>(larger.data()), 2 * w, 2 * h, c.code, nullptr, w, h, c.code, 2, false));
                ASSERT_TRUE(r.resampleVideo(picture.data(), w, h, c.code, nullptr, w, h, c.code, 2, false));
                // The copy below reads this many bytes from the converter's buffer, so a smaller
                // result must end the test first.
                ASSERT_GE(r.videoDataSize(), bytes);
                out.assign(r.videoData(), r.videoData() + bytes);
            } else if (entry == 1) {
                ASSERT_TRUE(r.resampleVideo_old(picture.data(), w, h, c.code, out.data(), w, h, c.code, 2, false));
            } else {
                VideoQueue frame(picture.data(), w, h, c.code, false, nullptr);
                if (c.code == 7) {
                    // The planes are set by hand to point into the one picture buffer: luma at 0,
                    // interleaved chroma at 64 * 36 = 2304 with the same pitch as luma.
                    frame.setData(0, picture.data());
                    frame.setData(1, picture.data() + w * h);
                    frame.setPitch(0, w);
                    frame.setPitch(1, w);
                } else if (c.code == 1) {
                    frame.setData(0, picture.data());
                    frame.setData(1, picture.data() + w * h);
                    // V follows U, which takes a quarter of the luma size: 2304 * 5 / 4 = 2880.
                    frame.setData(2, picture.data() + w * h * 5 / 4);
                    frame.setPitch(0, w);
                    frame.setPitch(1, w / 2);
                    frame.setPitch(2, w / 2);
                }
                ASSERT_TRUE(r.resampleVideo2(&frame, w, h, c.code, out.data(), w, h, c.code, 2));
            }
            // Counting first gives one failure with the extent of the damage instead of one for
            // each byte.
            int differing = 0;
            for (int i = 0; i < bytes; ++i)
                differing += out[size_t(i)] != picture[size_t(i)] ? 1 : 0;
            EXPECT_EQ(differing, 0) << "of " << bytes << " bytes";
        }
    }
}
