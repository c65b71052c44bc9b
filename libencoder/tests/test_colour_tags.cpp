// Recordings say what colours they hold: a picture of four coloured quadrants, handed over as
// the engine gives it (limited-range BT.709), recorded with each codec, then turned back into
// RGB by the ffmpeg tool with its default conversion, reads as the colours that were shown;
// and the file carries its colour tags (primaries, transfer, matrix, range) where the container
// has a place for them.

#include "CodecTestSupport.h"
#include "EncodeRun.h"

#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int Width = 640, Height = 360, Frames = 12;

struct Rgb {
    int r, g, b;
};

// top left, top right, bottom left, bottom right
const Rgb kQuadrants[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

int quadrantOf(int x, int y)
{
    return (y < Height / 2 ? 0 : 2) + (x < Width / 2 ? 0 : 1);
}

// The quadrants as the engine's read-back delivers them: limited-range BT.709 YUV420P.
std::vector<unsigned char> quadrantPicture()
{
    std::vector<unsigned char> out(size_t(Width) * Height * 3 / 2);
    auto yuv = [](const Rgb& c, double& y, double& cb, double& cr) {
        const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
        const double l = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        y = 16 + 219 * l;
        cb = 128 + 224 * (b - l) / 1.8556;
        cr = 128 + 224 * (r - l) / 1.5748;
    };
    unsigned char* u = out.data() + size_t(Width) * Height;
    unsigned char* v = u + size_t(Width / 2) * (Height / 2);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            double Y, Cb, Cr;
            yuv(kQuadrants[quadrantOf(x, y)], Y, Cb, Cr);
            out[size_t(y) * Width + x] = (unsigned char)std::lround(Y);
            if (x % 2 == 0 && y % 2 == 0) {
                u[size_t(y / 2) * (Width / 2) + x / 2] = (unsigned char)std::lround(Cb);
                v[size_t(y / 2) * (Width / 2) + x / 2] = (unsigned char)std::lround(Cr);
            }
        }
    return out;
}

// Frame `frame` of a file as RGB24 through ffmpeg's default conversion.
QByteArray decodedRgb(const QString& file, int frame)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", file, "-vf", QString("select=eq(n\\,%1)").arg(frame), "-frames:v", "1",
                       "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

struct ColourCase {
    const char* codec;
    const char* container;
    const char* range;     // as ffprobe names it
    const char* matrix;
    const char* primaries; // "" where the container has no place for it
};

std::ostream& operator<<(std::ostream& os, const ColourCase& c)
{
    return os << c.codec << "/" << c.container;
}

class RecordingColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(RecordingColours, DecodeAsTheColoursShown)
{
    const ColourCase c = GetParam();
    auto dir = tqtest::scratchDir();
    CodecPreset* preset = enctest::makePreset(c.container, c.codec, "", Width, Height, 25.0, dir->path());
    preset->videoCodec()->bitRate = std::string(c.codec) == "MJPEG" ? 20000 : 4000;
    preset->videoCodec()->quality = 2; // ProRes: standard
    preset->videoCodec()->profile = 100;
    const std::vector<unsigned char> picture = quadrantPicture();
    auto run = enctest::runEncoder({preset}, Frames, 1, {}, 1000, 20000, 0, [&picture](int) { return picture; });
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(run.files.size(), 1);

    const auto p = enctest::probe(run.files[0]);
    EXPECT_EQ(p.value("stream.0.color_range"), c.range);
    EXPECT_EQ(p.value("stream.0.color_space"), c.matrix);
    if (*c.primaries) {
        EXPECT_EQ(p.value("stream.0.color_primaries"), c.primaries);
        EXPECT_EQ(p.value("stream.0.color_transfer"), c.primaries);
    }

    for (int frame : {0, Frames - 2}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const QByteArray rgb = decodedRgb(run.files[0], frame);
        ASSERT_EQ(rgb.size(), Width * Height * 3);
        // the middle of each quadrant, away from the chroma of its neighbours
        for (int q = 0; q < 4; ++q) {
            const int cx = (q % 2) * Width / 2 + Width / 4, cy = (q / 2) * Height / 2 + Height / 4;
            const auto* px = reinterpret_cast<const unsigned char*>(rgb.constData()) + (size_t(cy) * Width + cx) * 3;
            const Rgb want = kQuadrants[q];
            EXPECT_LE(std::abs(px[0] - want.r), 3) << "quadrant " << q << " red " << int(px[0]);
            EXPECT_LE(std::abs(px[1] - want.g), 3) << "quadrant " << q << " green " << int(px[1]);
            EXPECT_LE(std::abs(px[2] - want.b), 3) << "quadrant " << q << " blue " << int(px[2]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, RecordingColours,
                         ::testing::Values(
                             // JPEG is read as full-range BT.601, VP8 as BT.601: converted to it
                             ColourCase{"MJPEG", "avi", "pc", "bt470bg", ""},
                             ColourCase{"MJPEG", "mov", "pc", "bt470bg", "bt709"},
                             ColourCase{"Apple ProRes", "mov", "tv", "bt709", "bt709"},
                             ColourCase{"X264", "mp4", "tv", "bt709", "bt709"},
                             ColourCase{"H264", "mkv", "tv", "bt709", "bt709"},
                             ColourCase{"VP9", "webm", "tv", "bt709", "bt709"},
                             ColourCase{"VP8", "webm", "tv", "bt470bg", "bt709"}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) {
                             std::string n = std::string(info.param.codec) + "_" + info.param.container;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

} // namespace
