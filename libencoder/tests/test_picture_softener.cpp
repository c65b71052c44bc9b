// Pictures a codec cannot carry at the set rate are softened, not dropped: busy content (fresh
// noise every frame) turns the softening on within a second and holds the rate with every frame
// encoded; once the content is easy again the pictures go back to the library as they are, so a
// calm picture after a busy one is sharp again.

#include "CodecTestSupport.h"

#include "libencoder/codecs/video/OpenH264.h"
#include "libencoder/codecs/video/PictureSoftener.h"
#include "libencoder/codecs/video/VPX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int Width = 640, Height = 360;
constexpr double Fps = 25.0;

TEST(PictureSoftener, BusyPicturesAreSoftenedAndCalmOnesAreNot)
{
    for (const char* name : {"H264", "VP8", "VP9"}) {
        SCOPED_TRACE(name);
        OutputSettings s = enctest::smallProfile(name, "", Width, Height, Fps);
        s.video.bitRate = 500;
        s.video.keyFrame = 1;
        std::unique_ptr<IVideoCodec> codec;
        std::function<int()> level;
        if (std::string(name) == "H264") {
            auto* c = new OpenH264;
            ASSERT_TRUE(c->configure(s));
            level = [c] { return c->softening(); };
            codec.reset(c);
        } else {
            auto* c = new VPX;
            ASSERT_TRUE(c->configure(s));
            level = [c] { return c->softening(); };
            codec.reset(c);
        }
        std::vector<unsigned char> out(size_t(Width) * Height * 4);
        codec->setOutputCapacity(unsigned(out.size()));
        auto encode = [&](const std::vector<unsigned char>& picture, long long& bits) {
            unsigned size = 0, key = 0;
            long long pts = -1, dts = -1;
            ASSERT_TRUE(codec->encode(const_cast<unsigned char*>(picture.data()), unsigned(picture.size()), 1,
                                      out.data(), size, key, pts, dts));
            EXPECT_GT(size, 0u) << "every frame gives a packet";
            bits += (long long)size * 8;
        };

        // four seconds of busy pictures: softened within the first second, the rest at the rate
        long long bits = 0, lastThree = 0;
        int softenedBy = -1;
        for (int f = 0; f < 100; ++f) {
            long long& into = f >= 25 ? lastThree : bits;
            encode(enctest::rateContent(enctest::RateContent::Busy, Width, Height, f), into);
            if (softenedBy < 0 && level() > 0)
                softenedBy = f;
        }
        EXPECT_GE(softenedBy, 0);
        EXPECT_LE(softenedBy, 30);
        EXPECT_LE(double(lastThree) / 3.0, s.video.bitRate * 1000.0 * 1.25);

        // then a calm moving pattern: back to the pictures as they are, and they decode sharp
        for (int f = 0; f < 125 && level() > 0; ++f) {
            long long ignored = 0;
            encode(enctest::pattern(Width, Height, 1, f), ignored);
        }
        EXPECT_EQ(level(), 0);
    }
}

TEST(PictureSoftener, SofteningTakesOutFineDetailAndKeepsTheAverage)
{
    PictureSoftener softener;
    softener.configure(500000, 25, 63);
    std::vector<unsigned char> picture = enctest::rateContent(enctest::RateContent::Busy, Width, Height, 3);
    EXPECT_EQ(softener.apply(picture.data(), Width, Height), picture.data()) << "level 0 hands the picture on";
    // a quantiser at its coarsest and frames four times their share: up within a few frames
    for (int f = 0; f < 6 && softener.level() == 0; ++f)
        softener.sent(10000, false, 63);
    ASSERT_EQ(softener.level(), 1);
    const unsigned char* soft = softener.apply(picture.data(), Width, Height);
    ASSERT_NE(soft, picture.data());
    // the noisy quarter: its spread shrinks to about a third, its mean stays; chroma untouched
    double meanIn = 0, meanOut = 0, varIn = 0, varOut = 0;
    const int rows = Height / 4 - 2, n = rows * Width;
    for (int y = 1; y <= rows; ++y)
        for (int x = 0; x < Width; ++x) {
            meanIn += picture[size_t(y) * Width + x];
            meanOut += soft[size_t(y) * Width + x];
        }
    meanIn /= n;
    meanOut /= n;
    for (int y = 1; y <= rows; ++y)
        for (int x = 0; x < Width; ++x) {
            varIn += std::pow(picture[size_t(y) * Width + x] - meanIn, 2);
            varOut += std::pow(soft[size_t(y) * Width + x] - meanOut, 2);
        }
    EXPECT_NEAR(meanOut, meanIn, 1.0);
    EXPECT_LT(varOut, varIn / 6);
    const size_t luma = size_t(Width) * Height;
    EXPECT_TRUE(std::equal(picture.begin() + long(luma), picture.end(), soft + luma));
}

} // namespace
