// The movie source's frame upload on a real GL context: the first picture and a picture
// reached by a frame-number seek land in the source's texture; a picture decoded before a rewind
// that clears the queue never lands after it.

#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/tests/EngineGpuSupport.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

class MovieUpload : public enginetest::EngineGpuTest {};

struct Colour {
    int r, g, b;
};

// One second of blue, then one of orange, at 25 fps, every picture a key frame.
bool makeTwoColourClip(const QString& path)
{
    return tqtest::ffmpeg({"-f", "lavfi", "-i", "color=c=0x3060c0:s=160x96:r=25:d=1", "-f", "lavfi", "-i",
                           "color=c=0xc08030:s=160x96:r=25:d=1", "-filter_complex", "[0:v][1:v]concat=n=2:v=1",
                           "-pix_fmt", "yuv420p", "-c:v", "libx264", "-g", "1", "-bf", "0", path});
}

// Runs a hook on a decoded picture, before the movie hands it over.
class OnDecoded : public IDecodedCallback {
public:
    std::function<void()> hook;
    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override
    {
        if (hook)
            std::exchange(hook, nullptr)();
    }
    void decodedAudioCallback(unsigned char*, int) override {}
};

bool shows(GLTexture* texture, int r, int g, int b, int a, QString* why)
{
    const QImage picture = tqtest::readFramebuffer(texture->tempTextureFbo(0));
    return tqtest::pixelClose(picture, 80, 48, r, g, b, a, 12, why);
}

} // namespace

TEST_F(MovieUpload, FirstPictureAndSeekedPictureReachTheTexture)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("two.mp4");
    ASSERT_TRUE(makeTwoColourClip(path));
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

// A clip at its orange end is rewound with its queue cleared (as a take's end does) while a
// picture of its end is being decoded: that picture is dropped, and the first picture uploaded
// after the rewind is the clip's first, blue.
TEST_F(MovieUpload, APictureDecodedBeforeAClearingRewindNeverLandsAfterIt)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("two.mp4");
    ASSERT_TRUE(makeTwoColourClip(path));
    MediaPreset preset;
    preset.mediaInfo()->kind = EnumType::MediaStream;
    preset.mediaInfo()->url = path;
    preset.videoOutput()->frameRate = 25.0;
    Movie movie(preset);
    ASSERT_TRUE(movie.loadMedia(true));
    movie.play(false);
    QElapsedTimer timer;
    timer.start();
    while (!movie.isReady() && timer.elapsed() < 10000)
        if (!movie.decoding(-1))
            QThread::msleep(2);
    ASSERT_TRUE(movie.isReady());
    movie.pause();
    TimeStamp stamp;
    movie.setSeekFrame(40, false, false);
    ASSERT_TRUE(movie.runSeekStep());
    // The pictures queued before the seek go first.
    QString why;
    bool atEnd = false;
    for (int frame = 0; frame < 8 && !atEnd; ++frame) {
        movie.decodeVideo(&stamp);
        atEnd = movie.texture() && shows(movie.texture(), 0xc0, 0x80, 0x30, 255, &why);
    }
    ASSERT_TRUE(atEnd) << qPrintable(why);

    // The next picture of the end is decoded; before it is handed over the rewind comes.
    OnDecoded rewind;
    rewind.hook = [&] { movie.setSeekFrame(0, true, true); };
    movie.addCallback(&rewind);
    movie.setSeekFrame(45, false, false);
    ASSERT_TRUE(movie.runSeekStep());
    movie.removeCallback(&rewind);
    EXPECT_FALSE(rewind.hook) << "the rewind came during the decode";
    // The frame loop takes the next picture once the rewind's seek has decoded one: the clip's
    // first, never the end's.
    ASSERT_TRUE(movie.runSeekStep()) << "the rewind's seek";
    movie.decodeVideo(&stamp);
    EXPECT_TRUE(shows(movie.texture(), 0x30, 0x60, 0xc0, 255, &why)) << "the first picture: " << qPrintable(why);
    expectNoGLError("upload");
    movie.stop();
}
