#include "EngineGpuSupport.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/gpu/FboFactory.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/image/Image.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <QFile>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

using enginetest::EngineGpuTest;

using enginetest::CountingOwner;

namespace {

const int kW = 64;
const int kH = 36;

class PlayStatus : public IPlayStatusCallback {
public:
    void positionCallback(double seconds, bool) override { positions.push_back(seconds); }
    void endPlayCallback() override { ++ends; }
    std::vector<double> positions;
    int ends = 0;
};

MediaPreset imagePreset(const QString& path)
{
    MediaPreset preset;
    preset.mediaInfo()->kind = EnumType::MediaImage;
    preset.mediaInfo()->id = path;
    return preset;
}

// A picture whose upper half is red and lower half blue.
bool makeTwoTone(const QString& path)
{
    return tqtest::ffmpeg({"-f", "lavfi", "-i", QString("color=c=red:s=%1x%2").arg(kW).arg(kH), "-vf",
                           QString("drawbox=x=0:y=%1:w=%2:h=%1:c=blue:t=fill").arg(kH / 2).arg(kW), "-frames:v",
                           "1", path});
}

// Three frames of 100 ms: red, green, blue.
bool makeAnimation(const QString& path)
{
    return tqtest::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=32x18:r=10:d=0.3", "-vf",
                           "format=rgb24,geq=r='if(eq(N\\,0)\\,255\\,0)':g='if(eq(N\\,1)\\,255\\,0)':"
                           "b='if(eq(N\\,2)\\,255\\,0)',format=rgb8",
                           "-frames:v", "3", path});
}

// Rewrites the delay (centiseconds) of one frame's graphic control block.
bool setGifDelay(const QString& path, int frame, int centiseconds)
{
    QFile gif(path);
    if (!gif.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = gif.readAll();
    int seen = 0;
    for (int i = 0; i + 5 < bytes.size(); ++i) {
        if (bytes[i] == '\x21' && bytes[i + 1] == '\xf9' && bytes[i + 2] == '\x04') {
            if (seen++ == frame) {
                bytes[i + 4] = char(centiseconds & 0xff);
                bytes[i + 5] = char(centiseconds >> 8);
                gif.seek(0);
                return gif.write(bytes) == bytes.size();
            }
        }
    }
    return false;
}

TimeStamp tick(double rate = 25.0)
{
    TimeStamp s;
    s.frameRate = rate;
    s.highRate = rate >= 50.0;
    return s;
}

// Colour at the middle of the upper and lower half of a top-down picture.
QColor upper(const QImage& picture) { return picture.pixelColor(picture.width() / 2, picture.height() / 4); }
QColor lower(const QImage& picture) { return picture.pixelColor(picture.width() / 2, picture.height() * 3 / 4); }

bool near(const QColor& c, int r, int g, int b, int tolerance)
{
    return qAbs(c.red() - r) <= tolerance && qAbs(c.green() - g) <= tolerance && qAbs(c.blue() - b) <= tolerance;
}

} // namespace

class ImageSource : public EngineGpuTest {
protected:
    void SetUp() override
    {
        EngineGpuTest::SetUp();
        dir = tqtest::scratchDir();
    }
    QString file(const QString& name) const { return dir->filePath(name); }
    QImage shown() { return tqtest::readFramebuffer(textures->tempFbos(0)); }

    std::unique_ptr<QTemporaryDir> dir;
};

TEST_F(ImageSource, StillPicturesDrawOnceAfterTheLoad)
{
    struct Case {
        const char* name;
        int tolerance;
    };
    const Case cases[] = {{"still.png", 3}, {"still.jpg", 40}};
    for (const Case& c : cases) {
        const QString path = file(c.name);
        ASSERT_TRUE(makeTwoTone(path)) << c.name;
        MediaPreset preset = imagePreset(path);
        Image image(preset);
        CountingOwner owner;
        image.addRef(&owner);
        EXPECT_EQ(image.duration(), 5.0);
        ASSERT_TRUE(image.loadMedia(true)) << c.name;
        EXPECT_TRUE(image.enableVideo());
        EXPECT_FALSE(image.enableAudio());
        image.waitForLoad();
        ASSERT_TRUE(image.isLoaded()) << c.name;
        EXPECT_EQ(owner.initialized.load(), 1);
        EXPECT_EQ(image.mediaPreset()->mediaInfo()->width, kW);
        EXPECT_EQ(image.mediaPreset()->mediaInfo()->height, kH);
        EXPECT_EQ(image.boundingRect(), QRect(0, 0, kW, kH));
        EXPECT_EQ(image.duration(), 10.0) << "the display duration";
        EXPECT_EQ(image.width(), 0);
        EXPECT_EQ(image.height(), 0);
        EXPECT_EQ(image.fps(), 0.0);
        EXPECT_EQ(image.frameCount(), 0) << "a still picture has no animation frames";

        const TimeStamp s = tick();
        ASSERT_TRUE(image.decodeVideo(&s)) << c.name;
        ASSERT_NE(image.texture(), nullptr);
        EXPECT_EQ(image.texture()->rect(), QRect(0, 0, kW, kH));
        EXPECT_TRUE(image.texture()->enableTexture());
        EXPECT_EQ(owner.textures.load(), 1);
        // Picture rows reach temporary buffer 0 bottom-up, the engine's frame-buffer order.
        const QImage picture = shown();
        EXPECT_TRUE(near(upper(picture), 0, 0, 255, c.tolerance)) << c.name << " " << upper(picture).name().toStdString();
        EXPECT_TRUE(near(lower(picture), 255, 0, 0, c.tolerance)) << c.name << " " << lower(picture).name().toStdString();
        for (int frame = 0; frame < 5; ++frame)
            EXPECT_FALSE(image.decodeVideo(&s)) << c.name << " frame " << frame;
        EXPECT_EQ(owner.textures.load(), 1) << "the texture is kept";
        // An update request draws the picture again.
        image.mediaPreset()->updateRequest()[1] = 1;
        EXPECT_TRUE(image.decodeVideo(&s));
        EXPECT_EQ(image.mediaPreset()->updateRequest()[1], 0);
        EXPECT_FALSE(image.decodeVideo(&s));
        image.removeRef(&owner);
    }
    expectNoGLError("still");
}

TEST_F(ImageSource, PictureBeyondTheGpuLimitKeepsOneTexture)
{
    const QString path = file("large.png");
    ASSERT_TRUE(makeTwoTone(path));
    FboFactory::setMaxTextureSizeLimit(32);
    MediaPreset preset = imagePreset(path);
    Image image(preset);
    CountingOwner owner;
    image.addRef(&owner);
    ASSERT_TRUE(image.loadMedia(true));
    image.waitForLoad();
    const TimeStamp s = tick();
    EXPECT_TRUE(image.decodeVideo(&s));
    ASSERT_NE(image.texture(), nullptr);
    EXPECT_LE(image.texture()->width(), 32);
    GLTexture* first = image.texture();
    for (int frame = 0; frame < 3; ++frame)
        image.decodeVideo(&s);
    EXPECT_EQ(image.texture(), first) << "the scaled-down texture is kept";
    EXPECT_EQ(owner.textures.load(), 1);
    image.removeRef(&owner);
}

TEST_F(ImageSource, FilesThatCannotBeReadGiveAClearError)
{
    const QString truncated = file("cut.png");
    ASSERT_TRUE(makeTwoTone(file("whole.png")));
    {
        QFile whole(file("whole.png"));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile cut(truncated);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() / 3));
    }
    const QString garbage = file("noise.png");
    {
        QFile noise(garbage);
        ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
        noise.write(QByteArray(2000, '\x5a'));
    }
    struct Case {
        QString path;
        bool opens; // the reader accepts the file at first sight
        const char* log;
    };
    const Case cases[] = {
        {file("missing.png"), false, "Image::loadMedia cannot read"},
        {QString(), false, "Image::loadMedia cannot read"},
        {garbage, false, "Image::loadMedia cannot read"},
        {truncated, true, "failed Image::load"},
    };
    for (const Case& c : cases) {
        tqtest::LogCapture log;
        MediaPreset preset = imagePreset(c.path);
        Image image(preset);
        EXPECT_EQ(image.loadMedia(true), c.opens) << c.path.toStdString();
        image.waitForLoad();
        EXPECT_FALSE(image.isLoaded());
        EXPECT_TRUE(tqtest::LogCapture::all().contains(c.log)) << tqtest::LogCapture::all().toStdString();
        const TimeStamp s = tick();
        EXPECT_FALSE(image.decodeVideo(&s));
        EXPECT_EQ(image.texture(), nullptr) << "no texture for a picture that did not load";
    }
}

TEST_F(ImageSource, FactoryMakesImagesAndDropsUnreadableOnes)
{
    const QString path = file("factory.png");
    ASSERT_TRUE(makeTwoTone(path));
    MediaRegistry registry;
    CountingOwner owner;
    MediaPreset good = imagePreset(path);
    Media* media = registry.createMedia(&owner, good, false);
    ASSERT_NE(media, nullptr);
    auto* image = dynamic_cast<Image*>(media);
    ASSERT_NE(image, nullptr);
    image->waitForLoad();
    EXPECT_TRUE(image->isLoaded());
    EXPECT_EQ(registry.mediaList().size(), 1);
    registry.deleteMedia(&owner, media);
    EXPECT_TRUE(registry.mediaList().isEmpty());

    tqtest::LogCapture log;
    MediaPreset bad = imagePreset(file("nothing-here.png"));
    EXPECT_EQ(registry.createMedia(&owner, bad, false), nullptr);
    EXPECT_TRUE(tqtest::LogCapture::all().contains("loadMedia Failed")) << tqtest::LogCapture::all().toStdString();
}

TEST_F(ImageSource, DestroyedWhileItsLoadRuns)
{
    // The pool task must never outlive its source.
    const QString path = file("race.gif");
    ASSERT_TRUE(makeAnimation(path));
    for (int round = 0; round < 20; ++round) {
        MediaPreset preset = imagePreset(path);
        auto image = std::make_unique<Image>(preset);
        image->setSleeper([](int) { QThread::msleep(1); });
        ASSERT_TRUE(image->loadMedia(true));
        image.reset();
    }
}

TEST_F(ImageSource, ClockRunsForTheDisplayDurationThenStops)
{
    const QString path = file("clock.png");
    ASSERT_TRUE(makeTwoTone(path));
    struct Case {
        double rate;
        double duration;
        int positions; // position reports before the end
    };
    const Case cases[] = {{25.0, 10.0, 10}, {50.0, 3.0, 3}, {29.97, 2.0, 2}};
    for (const Case& c : cases) {
        MediaPreset preset = imagePreset(path);
        preset.mediaInfo()->duration = c.duration;
        Image image(preset);
        PlayStatus status;
        image.addPlayStatusCallback(&status);
        image.addPlayStatusCallback(&status);
        ASSERT_TRUE(image.loadMedia(true));
        image.waitForLoad();
        image.play(true);
        EXPECT_EQ(image.playState(), 2);
        const TimeStamp s = tick(c.rate);
        const int frames = int(c.duration * c.rate) + 3;
        int frame = 0;
        for (; frame < frames && status.ends == 0; ++frame)
            image.decodeVideo(&s);
        ASSERT_EQ(status.ends, 1) << "rate " << c.rate;
        EXPECT_EQ(int(status.positions.size()), c.positions) << "rate " << c.rate << ": one report per second";
        for (size_t i = 0; i < status.positions.size(); ++i) {
            EXPECT_GE(status.positions[i], double(i + 1) - 1e-9);
            EXPECT_LT(status.positions[i], double(i + 1) + 1.0 / c.rate + 1e-9);
        }
        EXPECT_EQ(image.playState(), 0) << "the source stops itself";
        EXPECT_EQ(image.seekTime(), 0.0);
        // The next play starts again from 0.
        image.play(true);
        image.decodeVideo(&s);
        EXPECT_NEAR(image.seekTime(), 1.0 / c.rate, 1e-9);
        image.removePlayStatusCallback(&status);
        status.positions.clear();
        image.setSeekTime(0.99);
        image.decodeVideo(&s);
        EXPECT_TRUE(status.positions.empty()) << "removed listeners hear nothing";
    }
    // A stamp without a frame rate leaves the clock alone instead of jumping to the end.
    MediaPreset preset = imagePreset(path);
    Image image(preset);
    ASSERT_TRUE(image.loadMedia(true));
    image.waitForLoad();
    const TimeStamp none = tick(0.0);
    image.decodeVideo(&none);
    EXPECT_EQ(image.seekTime(), 0.0);
}

TEST_F(ImageSource, AnimationStepsThroughItsFramesWithTheirDelays)
{
    struct Case {
        const char* name;
        int secondDelay; // centiseconds written into the second frame; -1 leaves ffmpeg's 10
        QStringList cycle; // one cycle of the thread's shows and pauses
    };
    const Case cases[] = {
        {"three frames of 100 ms", -1,
         {"show 0", "sleep 100", "show 1", "sleep 100", "show 2", "sleep 100", "sleep 10"}},
        // Each frame keeps its own delay.
        {"a longer second frame", 25,
         {"show 0", "sleep 100", "show 1", "sleep 250", "show 2", "sleep 100", "sleep 10"}},
    };
    for (const Case& c : cases) {
        const QString path = file(QString("anim%1.gif").arg(c.secondDelay));
        ASSERT_TRUE(makeAnimation(path));
        if (c.secondDelay >= 0) {
            ASSERT_TRUE(setGifDelay(path, 1, c.secondDelay));
        }
        // The thread's shows and pauses, in order; the pauses take 1 ms instead of their length.
        // Declared before the image: its thread reports into them until the image is gone.
        QMutex mutex;
        QStringList events;
        std::atomic<int> shows{0};
        MediaPreset preset = imagePreset(path);
        Image image(preset);

        image.setSleeper([&](int ms) {
            {
                QMutexLocker lock(&mutex);
                events << QString("sleep %1").arg(ms);
            }
            QThread::msleep(1);
        });
        image.setFrameShownHook([&](int index) {
            QMutexLocker lock(&mutex);
            events << QString("show %1").arg(index);
            ++shows;
        });
        ASSERT_TRUE(image.loadMedia(true));
        image.waitForLoad();
        ASSERT_TRUE(image.isLoaded());

        // The first picture is there before the thread runs.
        const TimeStamp s = tick();
        ASSERT_TRUE(image.decodeVideo(&s));
        EXPECT_TRUE(near(upper(shown()), 255, 0, 0, 8)) << upper(shown()).name().toStdString();

        for (int wait = 0; wait < 5000 && shows.load() < 7; ++wait)
            QThread::msleep(1);
        ASSERT_GE(shows.load(), 7) << c.name;
        EXPECT_EQ(image.frameCount(), 3);
        // After reading the remaining frames the thread pauses, then cycles.
        const QStringList expected = QStringList{"sleep 10"} + c.cycle + c.cycle;
        QStringList seen;
        {
            QMutexLocker lock(&mutex);
            seen = events.mid(0, expected.size());
        }
        EXPECT_EQ(seen, expected) << c.name << ": " << seen.join(", ").toStdString();

        // Each shown frame asks for a draw; the last queued picture is one of the three colours.
        EXPECT_TRUE(image.decodeVideo(&s));
        const QColor now = upper(shown());
        EXPECT_TRUE(near(now, 255, 0, 0, 8) || near(now, 0, 255, 0, 8) || near(now, 0, 0, 255, 8))
            << now.name().toStdString();
        EXPECT_EQ(image.mediaPreset()->mediaInfo()->width, 32);
        EXPECT_EQ(image.mediaPreset()->mediaInfo()->height, 18);
    }
}

// An animation whose frames come faster than the engine draws them fills the uploader's queue,
// which refuses the frames after it whole. The frame such a run stops on (the animation rests
// there for its delay) is still drawn, after those queued before it, and stays.
TEST_F(ImageSource, AnimationFramesFasterThanTheEngineEndOnTheFrameTheyStopOn)
{
    // The load's picture and the three frames shown fill a queue shorter than four pictures.
    const int depth = std::max(1, preset.processing()->uploadQueueSize);
    ASSERT_LT(depth, 4) << "this case needs a queue that three frames overflow";
    const QString path = file("quick.gif");
    ASSERT_TRUE(makeAnimation(path));

    // The thread shows red, green and blue without waiting, then rests on blue until the end.
    // Declared before the image: its thread waits on them until the image is gone.
    QMutex mutex;
    QWaitCondition released;
    bool ending = false;
    int shows = 0;
    bool resting = false;
    MediaPreset imagePresetOfFile = imagePreset(path);
    auto image = std::make_unique<Image>(imagePresetOfFile);
    image->setSleeper([&](int) {
        QMutexLocker lock(&mutex);
        if (shows < 3)
            return;
        resting = true;
        released.wakeAll();
        while (!ending)
            released.wait(&mutex);
    });
    image->setFrameShownHook([&](int) {
        QMutexLocker lock(&mutex);
        ++shows;
    });
    // However the test ends, the thread is let go before the image stops it.
    struct LetGo {
        QMutex& mutex;
        QWaitCondition& released;
        bool& ending;
        ~LetGo()
        {
            QMutexLocker lock(&mutex);
            ending = true;
            released.wakeAll();
        }
    } letGo{mutex, released, ending};
    ASSERT_TRUE(image->loadMedia(true));
    image->waitForLoad();
    ASSERT_TRUE(image->isLoaded());
    {
        QMutexLocker lock(&mutex);
        while (!resting)
            ASSERT_TRUE(released.wait(&mutex, 30000)) << "the animation never came to rest";
    }

    // One engine frame draws one queued picture: the last frame shows once those before it
    // have been drawn, and every frame after keeps it.
    const TimeStamp s = tick();
    bool blue = false;
    for (int frame = 0; frame < 4 + 2 && !blue; ++frame) {
        image->decodeVideo(&s);
        blue = near(upper(shown()), 0, 0, 255, 8);
    }
    EXPECT_TRUE(blue) << "the animation rests on blue, the source shows " << upper(shown()).name().toStdString();
    for (int frame = 0; frame < depth + 2; ++frame) {
        image->decodeVideo(&s);
        EXPECT_TRUE(near(upper(shown()), 0, 0, 255, 8)) << "frame " << frame << ": "
                                                        << upper(shown()).name().toStdString();
    }
    expectNoGLError("quick animation");
}
