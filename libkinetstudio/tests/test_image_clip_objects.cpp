// Picture and clip objects with the engine's own image and movie sources: the picture read from
// the opened scene package under its file name and drawn upright through the GL canvas, the
// preset rules of both kinds, and the three ends of a clip (loop, stop, remove) on files made
// with the ffmpeg tool.

#include "EngineSourceFixture.h"
#include "libkinetstudio/media/ClipEditor.h"
#include "libkinetstudio/media/ImageEditor.h"

#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/HeldListener.h"
#include "libcommon/gl/GLWrappers.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/MediaFixtures.h"

#include <QImage>
#include <QPainter>
#include <QResource>
#include <gtest/gtest.h>

#include <thread>

using namespace KStudio;
using StudioTest::EngineSourceTest;

namespace {

// A movie source that counts what the clip asks of it.
class ProbeMovie : public Movie {
public:
    using Movie::Movie;
    // Counts the call and then passes it on, so the movie behaves as usual.
    void createThread() override
    {
        ++threads;
        Movie::createThread();
    }
    void setAudioDelay(int ms) override
    {
        ++delays;
        Movie::setAudioDelay(ms);
    }
    // Atomic because the counts may be raised on one thread while the test reads them on another.
    std::atomic<int> threads{0};
    std::atomic<int> delays{0};
};

// Counts how often a movie reports its end and ignores positions. The count is atomic because the
// report comes while the pulse thread drives the engine.
struct EndCounter : IPlayStatusCallback {
    void positionCallback(double, bool) override {}
    void endPlayCallback() override { ++ends; }
    std::atomic<int> ends{0};
};

// Quadrants that show orientation: red top left, green top right, blue bottom left, white
// bottom right.
QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, y < h / 2 ? (x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                           : (x < w / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    return image;
}

class ImageClipObjects : public EngineSourceTest {
protected:
    void SetUp() override
    {
        EngineSourceTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone, so it has
        // to be checked here before the engine is touched.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Both movie kinds are created as ProbeMovie, which is what makes the static_casts from
        // media() in the tests valid. This has to be in place before the first clip is made. The
        // list just remembers the pointers; it does not own them.
        auto movie = [this](MediaPreset& p) -> Media* {
            auto* m = new ProbeMovie(p);
            movies.push_back(m);
            return m;
        };
        engine->registry()->setCreator(EnumType::MediaStream, movie);
        engine->registry()->setCreator(EnumType::MediaAudioFile, movie);
        dir = tqtest::scratchDir();
    }
    void TearDown() override
    {
        // The pulse thread calls into the engine, so it has to be joined before the base class
        // takes the engine down. A std::thread destroyed while still joinable would also end the
        // program.
        stopPulse();
        EngineSourceTest::TearDown();
    }

    MediaPreset filePreset(int kind, const QString& path) const
    {
        MediaPreset p(project);
        p.mediaInfo()->kind = kind;
        p.mediaInfo()->url = path;
        p.mediaInfo()->id = path;
        return p;
    }
    // The reference flag is passed through for pictures as well, so a test can show that it has no
    // effect on them.
    ImageEditor* image(const MediaPreset& p, bool reference = false)
    {
        return make<ImageEditor>("Image", &p, QRectF(), reference);
    }
    ClipEditor* clip(const MediaPreset& p, bool reference = false)
    {
        return make<ClipEditor>("Clip", &p, QRectF(), reference);
    }
    // Paints the object on a GL frame-buffer of the canvas size, its origin at the centre.
    QImage paintOnGl(BaseEditor* object)
    {
        // The framebuffer object needs a current context when it is created and when it is read.
        tqtest::GLTestContext::shared()->makeCurrent();
        GLFramebufferObject target(kW, kH);
        {
            // The inner block ends the painter before the pixels are read; until then drawing may
            // still be pending.
            QPainter painter(&target);
            painter.fillRect(QRect(0, 0, kW, kH), Qt::black);
            painter.translate(kW / 2, kH / 2);
            object->paint(&painter, nullptr, nullptr);
        }
        return tqtest::readFramebuffer(&target);
    }
    // Calls the engine's timer about every 10 ms in place of a real output clock. Start it once
    // per test: assigning over a running thread would end the program, and the stop flag is not
    // cleared again.
    void startPulse()
    {
        pulse = std::thread([this] {
            while (!stopping.load()) {
                engine->timerCallback();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    // Can be called more than once, as the second call finds nothing to join. Tests may stop the
    // pulse early and TearDown calls it anyway.
    void stopPulse()
    {
        stopping = true;
        if (pulse.joinable())
            pulse.join();
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::vector<ProbeMovie*> movies;
    std::thread pulse;
    std::atomic<bool> stopping{false};
};

TEST_F(ImageClipObjects, AnImageIsReadFromTheOpenedPackageUnderItsFileNameAndDrawnUpright)
{
    const QString logo = dir->filePath("logo.png");
    ASSERT_TRUE(quadrants(kW, kH).save(logo));
    const QString package = dir->filePath("show.ksprj");
    ASSERT_TRUE(d->doc->addMediaPath(logo));
    ASSERT_TRUE(d->doc->saveScene(package)) << qPrintable(d->doc->lastError());
    // With the original gone, the picture can come from nowhere but the package.
    QFile::remove(logo);
    // The saved scene is registered as a Qt resource file, which makes its contents readable under
    // paths starting with ":/".
    ASSERT_TRUE(QResource::registerResource(package));

    // The directory does not exist and just the file name matches the packed picture, so finding
    // it proves the lookup goes by file name.
    const QString stored = "/nonexistent/a/logo.png";
    ImageEditor* object = image(filePreset(EnumType::MediaImage, stored));
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->media(), nullptr) << "the package's picture";
    EXPECT_EQ(object->media()->mediaPreset()->mediaInfo()->url, QString(":/project/logo.png"));
    EXPECT_EQ(object->mediaPreset().mediaInfo()->url, stored) << "the property keeps the stored path";
    EXPECT_EQ(object->aliasName(), QString("logo"));
    // The size arrives from the engine some time after the object is made, so it has to be waited
    // for.
    ASSERT_TRUE(enginetest::waitFor([&] { return !object->nativeRect().isEmpty(); }));
    EXPECT_EQ(object->nativeRect(), QRectF(-kW / 2, -kH / 2, kW, kH));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(enginetest::tickEngine(*engine, view));

    const QImage drawn = paintOnGl(object);
    QString why;
    // Each sample lies 4 pixels in from a corner, clear of the edges. A picture drawn upside down
    // would show blue here instead of red.
    EXPECT_TRUE(tqtest::pixelClose(drawn, 4, 4, 255, 0, 0, 255, 10, &why)) << qPrintable(why);
    EXPECT_TRUE(tqtest::pixelClose(drawn, kW - 4, 4, 0, 255, 0, 255, 10, &why)) << qPrintable(why);
    EXPECT_TRUE(tqtest::pixelClose(drawn, 4, kH - 4, 0, 0, 255, 255, 10, &why)) << qPrintable(why);
    EXPECT_TRUE(tqtest::pixelClose(drawn, kW - 4, kH - 4, 255, 255, 255, 255, 10, &why)) << qPrintable(why);

    // Cropped by 8 on the left the picture's left edge is cut, not squeezed.
    object->setCrop(QRectF(8, 0, 0, 0));
    const QImage cropped = paintOnGl(object);
    // Column 2 lies in the 8 that were cut and shows the black fill; column 12 lies past the cut
    // and is still red.
    EXPECT_TRUE(tqtest::pixelClose(cropped, 2, 4, 0, 0, 0, 255, 10, &why)) << "cut away: " << qPrintable(why);
    EXPECT_TRUE(tqtest::pixelClose(cropped, 12, 4, 255, 0, 0, 255, 10, &why)) << qPrintable(why);

    // Outside its frame range nothing is drawn.
    object->setStartFrame(10);
    object->setEndFrame(20);
    const QImage outside = paintOnGl(object);
    EXPECT_TRUE(tqtest::pixelClose(outside, kW / 2, kH / 2, 0, 0, 0, 255, 4, &why)) << qPrintable(why);

    // The object goes first because unregisterResource reports failure while something still
    // refers to the resource.
    destroy(object);
    ASSERT_TRUE(QResource::unregisterResource(package));
    // Without the package the stored path is read (and here there is none).
    ImageEditor* missing = image(filePreset(EnumType::MediaImage, stored));
    // The object is made even though its file cannot be read; it has no media and keeps the path
    // it was given.
    EXPECT_EQ(missing->media(), nullptr);
    EXPECT_EQ(missing->mediaPreset().mediaInfo()->url, stored);
}

TEST_F(ImageClipObjects, AnImageKeepsItsSourceUnlessThePathChangesAndNeverReusesARunningOne)
{
    // The extra dot shows how the alias is formed: "a.b.png" gives "a", the name up to the first
    // dot.
    const QString a = dir->filePath("a.b.png"), b = dir->filePath("b.png");
    ASSERT_TRUE(quadrants(16, 8).save(a));
    ASSERT_TRUE(quadrants(8, 16).save(b));
    ImageEditor* first = image(filePreset(EnumType::MediaImage, a));
    ImageEditor* second = image(filePreset(EnumType::MediaImage, a), true);
    ASSERT_NE(first->media(), nullptr);
    ASSERT_NE(second->media(), nullptr);
    EXPECT_NE(first->media(), second->media()) << "the reference flag does not share a picture";
    // Two objects on the same file have a source each, and each source has one user.
    EXPECT_EQ(second->media()->refCount(), 1);
    EXPECT_EQ(first->aliasName(), QString("a"));

    Media* old = first->media();
    MediaPreset p = first->mediaPreset();
    p.mediaInfo()->audioDelay = 40;
    p.mediaInfo()->deinterlace = 2;
    first->setMediaPreset(p, false);
    EXPECT_EQ(first->media(), old);
    // For a picture the path decides: with the same path the source stays and its own preset is
    // not updated.
    EXPECT_EQ(old->mediaPreset()->mediaInfo()->deinterlace, 0) << "other fields never reach the engine";

    p.mediaInfo()->url = b;
    first->setMediaPreset(p, false);
    ASSERT_NE(first->media(), nullptr);
    EXPECT_NE(first->media(), old);
    // The old source may be gone by now, so its pointer is just looked up in the engine's list and
    // not followed.
    EXPECT_FALSE(listed(old));
    ASSERT_TRUE(enginetest::waitFor([&] { return first->nativeRect().width() > 0; }));
}

TEST_F(ImageClipObjects, AClipLoopsStopsOrVanishesAtItsEnd)
{
    const QString file = dir->filePath("tone.mkv");
    // 0.4 s at 25 frames a second is 10 frames, so the end comes quickly in all three cases.
    ASSERT_TRUE(tqtest::makeTestClip(file, 0.4, kW, kH, 25.0, false));
    startPulse();
    struct Case {
        int action;
        const char* name;
    } cases[] = {{ClipEditor::Loop, "loop"}, {ClipEditor::Stop, "stop"}, {ClipEditor::Remove, "remove"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipEditor* object = clip(filePreset(EnumType::MediaStream, file));
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->media(), nullptr);
        auto* movie = static_cast<ProbeMovie*>(object->media());
        EXPECT_EQ(movie->threads.load(), 1) << "a file the clip opened starts decoding";
        object->setFinishAction(c.action);
        ASSERT_TRUE(enginetest::waitFor([&] { return !object->nativeRect().isEmpty(); }, 15000));
        EndCounter ends;
        // Registered before play so that the first end cannot be missed, and removed below before
        // the counter goes out of scope.
        movie->addPlayStatusCallback(&ends);
        object->play();
        ASSERT_TRUE(enginetest::waitFor([&] { return ends.ends.load() >= 1; }, 15000));
        // The clip's own reaction runs on the user-interface thread.
        ASSERT_TRUE(enginetest::waitFor([&] { return object->notifier()->pending() == 0; }));
        switch (c.action) {
        case ClipEditor::Loop:
            // A second end can come only if the clip started over after the first.
            EXPECT_TRUE(enginetest::waitFor([&] { return ends.ends.load() >= 2; }, 15000)) << "played again";
            EXPECT_FALSE(object->isRemoved());
            break;
        case ClipEditor::Stop:
            EXPECT_FALSE(object->isRemoved());
            // Waits a little and then runs the queued events, so that a removal arriving late
            // would be noticed.
            QThread::msleep(300);
            QCoreApplication::processEvents();
            EXPECT_FALSE(object->isRemoved()) << "keeps its last picture";
            break;
        case ClipEditor::Remove:
            EXPECT_TRUE(object->isRemoved());
            object->play();
            EXPECT_FALSE(object->isRemoved()) << "play shows it again";
            break;
        }
        movie->removePlayStatusCallback(&ends);
        destroy(object);
    }
}

// A clip deleted while its movie's decoding is on its way to it: the decoding holds in the call
// of a listener listed before it while the clip goes, then goes on, and never reaches the clip.
TEST_F(ImageClipObjects, AClipDeletedWhileTheDecodingIsOnItsWayToItIsNeverCalled)
{
    // Four seconds give 100 frames, enough for the decoding to be still under way while the second
    // clip is deleted.
    const QString file = dir->filePath("listened.mkv");
    ASSERT_TRUE(tqtest::makeTestClip(file, 4.0, kW, kH, 25.0, false));
    ClipEditor* first = clip(filePreset(EnumType::MediaStream, file), true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->media(), nullptr);
    auto* movie = static_cast<ProbeMovie*>(first->media());
    ASSERT_TRUE(enginetest::waitFor([&] { return !first->nativeRect().isEmpty(); }, 15000));
    enginetest::HeldListener held;
    // Listed before the second clip; it leaves the movie before it goes, also when the test
    // stops early.
    struct Listening {
        Media* movie;
        enginetest::HeldListener* held;
        ~Listening()
        {
            // Letting go comes first: the decoding thread may still be held inside the listener's
            // call and must be able to leave it before the listener is taken off. Being declared
            // after the listener, this guard also runs before the listener is destroyed.
            held->letGo();
            movie->removeCallback(held);
            movie->removePlayStatusCallback(held);
        }
    } listening{movie, &held};
    movie->addCallback(&held);
    movie->addPlayStatusCallback(&held);
    ClipEditor* second = clip(filePreset(EnumType::MediaStream, file), true);
    ASSERT_EQ(second->media(), movie) << "the clips share the movie, listed after the held listener";
    startPulse();
    first->play();
    held.arm();
    ASSERT_TRUE(held.waitHeld()) << "the decoding holds in the listener's call";
    // The first clip still uses the movie, so it is the second clip that goes here and not the
    // movie, whose thread is waiting in the listener.
    destroy(second);
    const int before = held.calls();
    held.letGo();
    // Three more calls mean the decoding has gone on past the place where the deleted clip was
    // listed.
    EXPECT_TRUE(enginetest::waitFor([&] { return held.calls() >= before + 3; }, 15000)) << "the decoding goes on";
    stopPulse();
}

TEST_F(ImageClipObjects, ClipPresetsFinishActionsAndSoundOnlyFiles)
{
    const QString file = dir->filePath("clip.mkv");
    const QString sound = dir->filePath("tone.wav");
    ASSERT_TRUE(tqtest::makeTestClip(file, 1.0, kW, kH, 25.0, true));
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:duration=1:sample_rate=44100", sound}));

    ClipEditor* first = clip(filePreset(EnumType::MediaStream, file), true);
    ClipEditor* shared = clip(filePreset(EnumType::MediaStream, file), true);
    ASSERT_NE(first->media(), nullptr);
    ASSERT_EQ(shared->media(), first->media()) << "the reference flag shares the open file";
    auto* movie = static_cast<ProbeMovie*>(first->media());
    // Each clip that shares the movie counts as one user of it.
    EXPECT_EQ(movie->refCount(), 2);
    EXPECT_EQ(movie->threads.load(), 1) << "a shared source is not started again";
    EXPECT_NE(first->aliasName(), QString("clip")) << "a clip keeps the kind's name";

    // Only the audio delay: the source stays and hears it once.
    MediaPreset p = first->mediaPreset();
    p.mediaInfo()->audioDelay = 80;
    first->setMediaPreset(p, false);
    EXPECT_EQ(first->media(), movie);
    // Of the whole preset the changed delay is passed on, through one call, without reopening the
    // file.
    EXPECT_EQ(movie->delays.load(), 1);
    p.mediaInfo()->deinterlace = 2;
    first->setMediaPreset(p, false);
    // The preset still carries the delay of 80, but it has not changed since the last call, so the
    // movie is not told again. The new deinterlace value does reach it, unlike with a picture.
    EXPECT_EQ(movie->delays.load(), 1);
    EXPECT_EQ(movie->mediaPreset()->mediaInfo()->deinterlace, 2);

    // Setting the finish action through the object shows a removed clip again; through the
    // property it does not.
    first->setFinishAction(ClipEditor::Remove);
    // Calls the end report directly instead of playing the file through. The reaction is queued
    // for the user-interface thread, so the events have to run before the clip counts as removed.
    first->endPlayCallback();
    QCoreApplication::processEvents();
    ASSERT_TRUE(first->isRemoved());
    first->getProperty("finishAction")->setVariantValue(ClipEditor::Stop);
    // Through the property the new action is stored, but the clip stays removed until the setter
    // or play shows it.
    EXPECT_TRUE(first->isRemoved());
    EXPECT_EQ(first->finishAction(), int(ClipEditor::Stop));
    first->setFinishAction(ClipEditor::Stop);
    EXPECT_FALSE(first->isRemoved());

    // A sound file draws nothing and cannot be picked or moved.
    ClipEditor* tone = clip(filePreset(EnumType::MediaAudioFile, sound));
    ASSERT_NE(tone->media(), nullptr);
    EXPECT_EQ(tone->mediaType(), int(EnumType::MediaAudioFile));
    EXPECT_TRUE(tone->flags() & QGraphicsItem::ItemHasNoContents);
    EXPECT_FALSE(tone->flags() & QGraphicsItem::ItemIsSelectable);
    EXPECT_FALSE(tone->flags() & QGraphicsItem::ItemIsMovable);

    // Without a path there is no source; the kind still answers.
    ClipEditor* empty = clip(filePreset(EnumType::MediaStream, QString()));
    EXPECT_EQ(empty->media(), nullptr);
    // Playing with no source must simply do nothing.
    empty->play();
    // The kind comes from the preset, so it is known even when no media was opened.
    EXPECT_EQ(empty->mediaType(), int(EnumType::MediaStream));
}

} // namespace
