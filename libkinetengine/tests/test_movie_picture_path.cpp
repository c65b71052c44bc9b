// The movie source's picture path on a real GL context: interlaced files go through the
// deinterlacing upload with the source's setting and the field order the decoder reports, and
// the video delay line holds pictures back by its length.

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/gpu/Deinterlace.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/EngineGpuSupport.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class MoviePicturePath : public enginetest::EngineGpuTest {
protected:
    // Loads path and decodes until the first picture is there.
    std::unique_ptr<Movie> open(MediaPreset& preset, const QString& path)
    {
        preset.mediaInfo()->kind = EnumType::MediaStream;
        preset.mediaInfo()->url = path;
        preset.videoOutput()->frameRate = 25.0;
        auto movie = std::make_unique<Movie>(preset);
        if (!movie->loadMedia(true))
            return nullptr;
        movie->play(false);
        QElapsedTimer timer;
        timer.start();
        while (!movie->isReady() && timer.elapsed() < 10000)
            if (!movie->decoding(-1))
                QThread::msleep(2);
        if (!movie->isReady())
            return nullptr;
        return movie;
    }

    QImage shown(Movie& movie)
    {
        if (!movie.texture())
            return QImage();
        return tqtest::readFramebuffer(movie.texture()->tempTextureFbo(0));
    }
};

// Grey level of a read-back pixel (the three channels averaged).
int grey(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return (c.red() + c.green() + c.blue()) / 3;
}

// Interlaced clip: each picture is two fields of 50 Hz pictures, coded as interlaced H.264
// with the given field order.
bool makeInterlacedClip(const QString& path, bool topFirst)
{
    // Even 50 Hz pictures go to the top rows, odd ones to the bottom rows; the field coded
    // first is bright (grey 200), the other dark (grey 40).
    const QString order = topFirst ? "tff" : "bff";
    const QString top = topFirst ? "200" : "40";
    const QString bottom = topFirst ? "40" : "200";
    return tqtest::ffmpeg({"-f", "lavfi", "-i",
                           QString("color=black:s=96x32:r=50:d=0.4,format=gray,geq=lum='if(mod(N,2),%2,%1)',"
                                   "format=yuv420p,tinterlace=mode=merge,setfield=%3")
                               .arg(top, bottom, order),
                           "-c:v", "mpeg2video", "-flags", "+ildct+ilme", "-top", topFirst ? "1" : "0", "-g", "1",
                           "-bf", "0", "-q:v", "1", "-pix_fmt", "yuv420p", path});
}

TEST_F(MoviePicturePath, InterlacedFramesAreDeinterlacedBySettingAndFieldOrder)
{
    auto dir = tqtest::scratchDir();
    const QString tff = dir->filePath("tff.mkv");
    const QString bff = dir->filePath("bff.mkv");
    ASSERT_TRUE(makeInterlacedClip(tff, true));
    ASSERT_TRUE(makeInterlacedClip(bff, false));
    const int dark = 40, mean = 120;

    struct Case {
        const char* name;
        const QString* path;
        int usage;       // 0 automatic, 1 manual
        int deinterlace; // the setting under manual use
        int expectedSetting;
        EnumType::FieldOrder expectedOrder;
        int expectedEven; // grey of rows 10 and 11 read back; -1: the two differ
        int expectedOdd;
    };
    const Case cases[] = {
        {"automatic blends", &tff, 0, 0, EnumType::DeinterlaceBlend, EnumType::FieldOrderTopFirst, mean, mean},
        {"none keeps the lines", &tff, 1, 0, EnumType::DeinterlaceNone, EnumType::FieldOrderTopFirst, -1, -1},
        // One frame per tick: discard keeps the later field, whichever order it was coded in.
        {"discard, top first", &tff, 1, 1, EnumType::DeinterlaceDiscard, EnumType::FieldOrderTopFirst, dark, dark},
        {"discard, bottom first", &bff, 1, 1, EnumType::DeinterlaceDiscard, EnumType::FieldOrderBottomFirst, dark,
         dark},
        {"a setting no method has uploads unchanged", &tff, 1, 7, 7, EnumType::FieldOrderTopFirst, -1, -1},
        {"blend, bottom first", &bff, 1, 2, EnumType::DeinterlaceBlend, EnumType::FieldOrderBottomFirst, mean, mean},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaPreset preset;
        preset.processing()->deinterlaceUsage = c.usage;
        preset.mediaInfo()->deinterlace = c.deinterlace;
        std::unique_ptr<Movie> movie = open(preset, *c.path);
        ASSERT_NE(movie, nullptr);
        EXPECT_TRUE(movie->interlaced());
        EXPECT_EQ(movie->fieldOrder(), c.expectedOrder);
        EXPECT_EQ(movie->mediaPreset()->mediaInfo()->deinterlace, c.expectedSetting);

        TimeStamp stamp;
        stamp.frameRate = 25.0;
        ASSERT_TRUE(movie->decodeVideo(&stamp));
        EXPECT_EQ(movie->texture()->interlaceFbo() != nullptr, c.expectedEven >= 0) << "only a method uses it";
        const QImage picture = shown(*movie);
        ASSERT_EQ(picture.size(), QSize(96, 64));
        const int even = grey(picture, 48, 30);
        const int odd = grey(picture, 48, 31);
        if (c.expectedEven < 0) {
            EXPECT_GT(std::abs(even - odd), 120) << even << " " << odd;
        } else {
            EXPECT_NEAR(even, c.expectedEven, 12);
            EXPECT_NEAR(odd, c.expectedOdd, 12);
        }
        // A tick without a new picture leaves the shown one in place.
        movie->decodeVideo(&stamp);
        EXPECT_NEAR(grey(shown(*movie), 48, 30), even, 4);
        expectNoGLError(c.name);
        movie->stop();
    }
}

TEST_F(MoviePicturePath, FieldRateShowsBothFieldsOfOnePicture)
{
    auto dir = tqtest::scratchDir();
    const QString tff = dir->filePath("tff.mkv");
    ASSERT_TRUE(makeInterlacedClip(tff, true));
    MediaPreset preset;
    preset.processing()->deinterlaceUsage = 1;
    preset.mediaInfo()->deinterlace = EnumType::DeinterlaceDiscard;
    std::unique_ptr<Movie> movie = open(preset, tff);
    ASSERT_NE(movie, nullptr);
    TimeStamp stamp;
    stamp.highRate = true;
    stamp.frameRate = 50.0;
    int seen[2] = {0, 0};
    for (int phase = 1; phase <= 2; ++phase) {
        stamp.phase = phase;
        ASSERT_TRUE(movie->decodeVideo(&stamp)) << "phase " << phase;
        const QImage picture = shown(*movie);
        seen[phase - 1] = grey(picture, 48, 30);
        EXPECT_NEAR(grey(picture, 48, 31), seen[phase - 1], 12) << "one field, lines doubled";
    }
    // The first tick shows the earlier (bright) field, the second the later one.
    EXPECT_NEAR(seen[0], 200, 12);
    EXPECT_NEAR(seen[1], 40, 12);
    movie->stop();
}

TEST_F(MoviePicturePath, VideoDelayHoldsPicturesBackByItsLength)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("ramp.mp4");
    // Picture n is grey 16 + 20 n, each a key frame.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i",
                                "color=black:s=64x36:r=25:d=0.4,format=gray,geq=lum='16+20*N',format=yuv420p",
                                "-c:v", "libx264", "-g", "1", "-bf", "0", "-qp", "0", "-pix_fmt", "yuv420p", path}));
    struct Case {
        int delayMs;
        int lag; // pictures: slots at 25 fps, less one
    };
    const Case cases[] = {{0, 0}, {120, 2}, {200, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delayMs);
        MediaPreset preset;
        preset.mediaInfo()->videoDelay = c.delayMs;
        std::unique_ptr<Movie> movie = open(preset, path);
        ASSERT_NE(movie, nullptr);
        TimeStamp stamp;
        stamp.frameRate = 25.0;
        const bool first = movie->decodeVideo(&stamp);
        EXPECT_EQ(first, c.lag == 0) << "the first picture waits in the line like any other";
        // Pictures pushed in this order (0 is the first picture); the line gives each back
        // lag pushes later.
        const int pushed[] = {0, 5, 2, 8, 4, 9, 1, 7, 3};
        for (int step = 1; step < int(sizeof(pushed) / sizeof(pushed[0])); ++step) {
            SCOPED_TRACE(step);
            movie->setSeekFrame(pushed[step], false, false);
            movie->mediaPreset()->updateRequest()[0] = 0;
            ASSERT_TRUE(movie->runSeekStep());
            ASSERT_EQ(movie->mediaPreset()->updateRequest()[0], 3) << "the seek delivered a picture";
            const bool drawn = movie->decodeVideo(&stamp);
            if (step < c.lag) {
                EXPECT_FALSE(drawn) << "nothing while the line fills";
                continue;
            }
            ASSERT_TRUE(drawn);
            const int shownFrame = int(std::lround((grey(shown(*movie), 32, 18) - 16) / 20.0));
            EXPECT_EQ(shownFrame, pushed[step - c.lag]);
        }
        movie->stop();
    }
}

} // namespace
