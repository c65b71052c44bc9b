/*
 * Pins the sizes of shared name tables and a sample of their entries, partly indexed by
 * enumerator, and checks which colour formats report alpha.
 */
#include "libcommon/constants/SharedConstants.h"

#include <gtest/gtest.h>
#include <iterator>

TEST(SharedConstants, TablesHaveTheirEntries)
{
    EXPECT_EQ(std::size(PixelFormatNames), 28u);
    EXPECT_EQ(PixelFormatNames[EnumType::NONE], "NONE");
    EXPECT_EQ(PixelFormatNames[EnumType::YUV420P], "YUV420P");
    EXPECT_EQ(PixelFormatNames[EnumType::UYVA], "UYVA");
    EXPECT_EQ(PixelFormatNames[EnumType::RGBA], "RGBA");
    EXPECT_EQ(PixelFormatNames[EnumType::TEXTURE], "TEXTURE");
    EXPECT_EQ(std::size(VideoConnectorNames), 6u);
    EXPECT_EQ(VideoConnectorNames[5], "S-Video");
    EXPECT_EQ(std::size(AudioConnectorNames), 7u);
    EXPECT_EQ(AudioConnectorNames[1], "AES/EBU");
    EXPECT_EQ(QualityNames[4], "4444");
    EXPECT_EQ(AudioDriverNames[3], "COREAUDIO");
}

TEST(SharedConstants, AlphaFormats)
{
    int withAlpha = 0;
    // Walks the whole enum range, so a format that wrongly gains or loses alpha shifts the total
    // from 4 even when no check names it.
    for (int i = 0; i < EnumType::ColorSpaceCount; ++i)
        withAlpha += EnumType::hasAlpha(EnumType::ColorSpace(i)) ? 1 : 0;
    EXPECT_EQ(withAlpha, 4);
    EXPECT_TRUE(EnumType::hasAlpha(EnumType::ARGB));
    EXPECT_FALSE(EnumType::hasAlpha(EnumType::RGBX));
}
