// The compiled-in fog mask: a 512 x 512 white picture with a soft, cloud-like alpha.

#include "libcommon/image/ImageOps.h"
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>

TEST(FogResource, IsAWhiteSoftAlphaMask)
{
    const QImage fog(":/resources/fog.png");
    ASSERT_FALSE(fog.isNull()) << "the resource is compiled into libeffect";
    EXPECT_EQ(fog.size(), QSize(512, 512));
    EXPECT_TRUE(fog.hasAlphaChannel());
    // ARGB32 keeps colour and alpha separate. In a premultiplied format a half transparent white
    // would have channels near 128 and the whiteness check would not work.
    const QImage img = ImageOps::converted(fog, QImage::Format_ARGB32);
    // The extremes start at the opposite ends, so the first pixel replaces them.
    int lowest = 255, highest = 0, steepest = 0;
    long long sum = 0;
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const QRgb p = img.pixel(x, y);
            // The bitwise and is 255 only if all three channels are 255; a single 254 makes it
            // 254. Fully transparent pixels must be white too.
            ASSERT_EQ(qRed(p) & qGreen(p) & qBlue(p), 255) << x << "," << y;
            lowest = qMin(lowest, qAlpha(p));
            highest = qMax(highest, qAlpha(p));
            sum += qAlpha(p);
            // Neighbours differ by little (soft), also across the wrap (it tiles).
            steepest = qMax(steepest, std::abs(qAlpha(p) - qAlpha(img.pixel((x + 1) % 512, y))));
            steepest = qMax(steepest, std::abs(qAlpha(p) - qAlpha(img.pixel(x, (y + 1) % 512))));
        }
    }
    EXPECT_EQ(lowest, 0) << "gaps between the clouds";
    EXPECT_EQ(highest, 255) << "dense cloud somewhere";
    const double mean = double(sum) / (512.0 * 512.0);
    EXPECT_GT(mean, 60.0);
    EXPECT_LT(mean, 200.0);
    EXPECT_LT(steepest, 48);
}
