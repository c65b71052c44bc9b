#include "CodecTestSupport.h"

#include "libencoder/codecs/video/OpenH264.h"
#include "libencoder/hardware/H264Poc.h"
#include "libencoder/hardware/linux/AppleH264.h"

#include "testsupport/MediaFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

// Picture order counts of real streams: OpenH264's, and libx264's with POC types 0 and 2
// (no B-frames, so the counts rise by two per frame from each IDR).
TEST(H264Poc, CountsOfRealStreams)
{
    {
        OpenH264 codec;
        OutputSettings s = enctest::smallProfile("H264", "AAC", 320, 180, 25);
        ASSERT_TRUE(codec.configure(s));
        h264poc parser;
        std::vector<unsigned char> out(320 * 180 * 4);
        std::vector<int> pocs = parser.decodePoc(codec.extraData(), codec.extraDataSize());
        EXPECT_TRUE(pocs.empty());
        for (int f = 0; f < 8; ++f) {
            auto in = enctest::pattern(320, 180, 1, f);
            unsigned size = 0, key = 0;
            long long pts = -1, dts = -1;
            ASSERT_TRUE(codec.encode(in.data(), unsigned(in.size()), 1, out.data(), size, key, pts, dts));
            const auto got = parser.decodePoc(out.data(), int(size));
            pocs.insert(pocs.end(), got.begin(), got.end());
        }
        ASSERT_EQ(pocs.size(), 8u);
        for (int f = 0; f < 8; ++f)
            EXPECT_EQ(pocs[size_t(f)], 2 * f);
    }
    for (int pocType : {0, 2}) {
        auto dir = tqtest::scratchDir();
        const QString file = dir->path() + "/x.h264";
        ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=0.48", "-c:v",
                                    "libx264", "-bf", "0", "-g", "6", "-x264-params",
                                    QString("pic-order-cnt-type=%1").arg(pocType), "-f", "h264", file}));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        h264poc parser;
        const auto pocs = parser.decodePoc(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
        ASSERT_EQ(pocs.size(), 12u) << pocType;
        for (size_t i = 0; i < pocs.size(); ++i)
            EXPECT_EQ(pocs[i], int(2 * (i % 6))) << "type " << pocType << " frame " << i;
    }
    // garbage is no crash
    h264poc parser;
    const uint8_t junk[] = {0, 0, 1, 0x65, 0xff, 0xff, 0, 0, 1, 0x67, 0, 0, 0, 1};
    EXPECT_TRUE(parser.decodePoc(junk, sizeof(junk)).empty());
    EXPECT_TRUE(parser.decodePoc(nullptr, 10).empty());
}

// No VAAPI device here: the hardware check fails and the adapter refuses to open, so the
// output falls back (tested with the recordings).
TEST(H264Poc, HardwareEncoderUnavailable)
{
    EXPECT_FALSE(AppleH264::enableCheck());
    AppleH264 hw;
    EXPECT_FALSE(hw.configure(enctest::smallProfile("H264(QuickSync)", "AAC")));
    EXPECT_EQ(hw.supportFormat(), 7);
    EXPECT_FALSE(hw.isHWSupport());
    EXPECT_EQ(hw.extraDataSize(), 0);
}
