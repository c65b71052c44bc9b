// The movie source's frame upload on a real GL context: the first picture and a picture
// reached by a frame-number seek land in the source's texture.

#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/tests/EngineGpuSupport.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class MovieUpload : public enginetest::EngineGpuTest {};

struct Colour {
    int r, g, b;
};

} // namespace

TEST_F(MovieUpload, FirstPictureAndSeekedPictureReachTheTexture)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("two.mp4");
    // One second of each colour, every picture a key frame.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "color=c=0x3060c0:s=160x96:r=25:d=1", "-f", "lavfi", "-i",
                                "color=c=0xc08030:s=160x96:r=25:d=1", "-filter_complex", "[0:v][1:v]concat=n=2:v=1",
                                "-pix_fmt", "yuv420p", "-c:v", "libx264", "-g", "1", "-bf", "0", path}));
    MediaPreset preset;
    preset.mediaInfo()->kind = EnumType::MediaStream;
    preset.mediaInfo()->url = path;
    preset.videoOutput()->frameRate = 25.0;
    Movie movie(preset);
    ASSERT_TRUE(movie.loadMedia(true));
    EXPECT_FALSE(movie.decodeVideo(static_cast<const TimeStamp*>(nullptr))); // nothing before the first picture
    movie.play(false);
    QElapsedTimer timer;
    timer.start();
    while (!movie.isReady() && timer.elapsed() < 10000)
        if (!movie.decoding(-1))
            QThread::msleep(2);
    ASSERT_TRUE(movie.isReady());

    struct Step {
        int seekFrame; // -1: the first picture
        Colour expected;
    };
    const Step steps[] = {{-1, {0x30, 0x60, 0xc0}}, {40, {0xc0, 0x80, 0x30}}, {3, {0x30, 0x60, 0xc0}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seekFrame);
        if (step.seekFrame >= 0) {
            movie.setSeekFrame(step.seekFrame, false, false);
            ASSERT_TRUE(movie.runSeekStep());
        }
        TimeStamp stamp;
        EXPECT_TRUE(movie.decodeVideo(&stamp));
        ASSERT_NE(movie.texture(), nullptr);
        ASSERT_EQ(movie.texture()->width(), 160);
        const QImage picture = tqtest::readFramebuffer(movie.texture()->tempTextureFbo(0));
        ASSERT_EQ(picture.size(), QSize(160, 96));
        QString why;
        for (const QPoint& at : {QPoint(10, 10), QPoint(80, 48), QPoint(150, 86)})
            EXPECT_TRUE(tqtest::pixelClose(picture, at.x(), at.y(), step.expected.r, step.expected.g,
                                           step.expected.b, 255, 12, &why))
                << why.toStdString();
        expectNoGLError("upload");
    }
    movie.stop();
}
