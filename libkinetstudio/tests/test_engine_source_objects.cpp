// Scene objects that own an engine source, on the video-capture kind with the engine tests'
// hand-fed cameras: which source exists after each preset change, sizing from the source's
// picture, engine notifications brought to the user-interface thread without ever waiting on
// it, and the factory's creation steps.

#include "EngineSourceFixture.h"
#include "libcommon/presets/MediaRecords.h"
#include "libkinetstudio/media/VideoCaptureEditor.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace KStudio;
using StudioTest::EngineSourceTest;
using StudioTest::ProbeCamera;
using StudioTest::cameraPreset;

namespace {

// Narrows the engine fixture to the video-capture kind. Objects come from the fixture's make, and
// the same fixture lists the engine's sources, so a test can compare what an object holds with
// what the engine still knows.
class VideoCaptureObjects : public EngineSourceTest {
protected:
    // A null size leaves the object without a size of its own, so it takes the one of the camera
    // picture. With reference set, an object whose device is already open joins that source
    // instead of opening a second one.
    VideoCaptureEditor* camera(const MediaPreset& p, const QRectF& size = QRectF(), bool reference = false)
    {
        return make<VideoCaptureEditor>("VideoCapture", &p, size, reference);
    }
    // The cast is unchecked and holds only while the object's source is one of the hand-fed
    // cameras. A null source stays null through it, so callers can test the result.
    static ProbeCamera* probe(BaseEditor* object) { return static_cast<ProbeCamera*>(object->media()); }
};

// Each row opens camA afresh, changes one aspect of the object's own preset, applies it unforced
// and checks what became of the source.
TEST_F(VideoCaptureObjects, PresetRulesKeepReplaceOrDropTheSource)
{
    enum class Source { Kept, Replaced, None };
    struct Case {
        const char* name;
        std::function<void(MediaPreset&)> change;
        Source source;
        // This count and the next are compared only for a kept source. In the other two outcomes
        // the old camera has been given back, and its counters are not read.
        int formatChanges;
        int delays;
        bool stored; // whether the property takes the new value
    };
    const Case cases[] = {
        {"connection of the same device", [](MediaPreset& p) { p.videoDevice()->connection = 2; }, Source::Kept, 1, 0,
         true},
        {"audio input of the same device", [](MediaPreset& p) { p.audioDevice()->name = "mic"; }, Source::Kept, 1, 0,
         true},
        {"audio delay only", [](MediaPreset& p) { p.mediaInfo()->audioDelay = 120; }, Source::Kept, 0, 1, true},
        {"deinterlace and alpha only",
         [](MediaPreset& p) {
             p.mediaInfo()->deinterlace = 2;
             p.mediaInfo()->useAlpha = true;
         },
         Source::Kept, 0, 0, true},
        {"project part only", [](MediaPreset& p) { p.videoOutput()->width = 1280; }, Source::Kept, 0, 0, false},
        {"another device", [](MediaPreset& p) { p.videoDevice()->name = "camB"; }, Source::Replaced, 0, 0, true},
        {"a kind the engine does not make",
         [](MediaPreset& p) {
             p.videoDevice()->name = "camC";
             // The preset is stored although no source can be made for it, so the object ends with
             // the new settings and a null source.
             p.mediaInfo()->kind = 0x40000000;
         },
         Source::None, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MediaPreset first = cameraPreset(project, "camA");
        VideoCaptureEditor* object = camera(first);
        ASSERT_NE(object, nullptr);
        ProbeCamera* old = probe(object);
        ASSERT_NE(old, nullptr);
        // One reference means this object is the sole owner, so dropping the source must take it
        // off the engine's list.
        EXPECT_EQ(old->refCount(), 1);
        EXPECT_TRUE(listed(old));

        // Starting from the preset the object holds now makes the row's change the only difference
        // that setMediaPreset can see.
        MediaPreset next = object->mediaPreset();
        c.change(next);
        const int madeBefore = created.load();
        object->setMediaPreset(next, false);

        // This also holds for the project part row, where 1280 is not taken over: sameSettings
        // leaves the output part out of the comparison, which is why the width gets a check of its
        // own.
        EXPECT_EQ(MediaRecords::sameSettings(object->mediaPreset(), next), true);
        EXPECT_EQ(object->mediaPreset().videoOutput()->width, c.stored ? next.videoOutput()->width
                                                                      : first.videoOutput()->width);
        switch (c.source) {
        case Source::Kept:
            EXPECT_EQ(object->media(), old);
            EXPECT_EQ(old->formatChanges.load(), c.formatChanges);
            EXPECT_EQ(old->delays.load(), c.delays);
            EXPECT_EQ(created.load(), madeBefore);
            // The source carries its own copy of the settings. The deinterlace and alpha row
            // expects both counters at 0, so these three lines are what shows that such a change
            // still reaches the source.
            EXPECT_EQ(old->mediaPreset()->mediaInfo()->audioDelay, next.mediaInfo()->audioDelay);
            EXPECT_EQ(old->mediaPreset()->mediaInfo()->deinterlace, next.mediaInfo()->deinterlace);
            EXPECT_EQ(old->mediaPreset()->mediaInfo()->useAlpha, next.mediaInfo()->useAlpha);
            break;
        case Source::Replaced:
            ASSERT_NE(object->media(), nullptr);
            EXPECT_NE(object->media(), old);
            // From here on old serves as an address to look up and is not dereferenced, since its
            // one reference has been given back.
            EXPECT_TRUE(listedAtCreation.contains(old)) << "the new source is made before the old one goes";
            EXPECT_FALSE(listed(old));
            EXPECT_TRUE(listed(object->media()));
            EXPECT_EQ(object->media()->refCount(), 1);
            break;
        case Source::None:
            EXPECT_EQ(object->media(), nullptr);
            EXPECT_FALSE(listed(old)) << "a failed replacement still gives the old source back";
            break;
        }
        // Read before destroy, because the object is gone afterwards. In the row without a source
        // this is null, and listed must answer false for null as well.
        Media* last = object->media();
        destroy(object);
        EXPECT_FALSE(listed(last));
        // The next row opens camA again and counts its references from 1, so nothing may be left
        // over from this one.
        EXPECT_TRUE(engine->mediaList().isEmpty());
    }
}

// An unforced call compares the new preset with the object's stored one, not with the source's
// copy, and stops when the settings agree.
TEST_F(VideoCaptureObjects, AnEqualPresetReachesNoSetterUnlessForced)
{
    VideoCaptureEditor* object = camera(cameraPreset(project, "camA"));
    ProbeCamera* source = probe(object);
    MediaPreset same = object->mediaPreset();
    same.videoOutput()->frameRate = 50.0; // the project part
    *same.updateRequest() = 3;            // a per-frame field
    object->setMediaPreset(same, false);
    EXPECT_DOUBLE_EQ(object->mediaPreset().videoOutput()->frameRate, project.videoOutput()->frameRate);
    MediaPreset changed = same;
    changed.videoDevice()->connection = 1;
    EXPECT_EQ(source->formatChanges.load(), 0);
    object->setMediaPreset(changed, false);
    EXPECT_EQ(source->formatChanges.load(), 1);
    // Forced, the same value reaches the setter again.
    changed.mediaInfo()->audioDelay = object->mediaPreset().mediaInfo()->audioDelay;
    // Written straight into the source, behind the object's back. Object and source now disagree
    // on the delay, but the object's own value still equals the one in changed, so the unforced
    // call sees nothing to do and only the forced one repairs it.
    source->mediaPreset()->mediaInfo()->audioDelay = 77;
    object->setMediaPreset(changed, false);
    EXPECT_EQ(source->delays.load(), 0) << "unforced and equal: no setter";
    object->setMediaPreset(changed, true);
    EXPECT_EQ(source->delays.load(), 1) << "forced: the setter runs and restores the delay";
    EXPECT_EQ(object->media(), source);
}

// Follows a size from a frame on a foreign thread, through the queued notification, to the
// rectangles of two objects sharing one camera.
TEST_F(VideoCaptureObjects, TheCameraSizesObjectsFromItsFrameThreadUnlessTheyHaveASize)
{
    VideoCaptureEditor* plain = camera(cameraPreset(project, "camA"));
    VideoCaptureEditor* sized = camera(cameraPreset(project, "camA"), QRectF(-20, -10, 40, 20), true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(sized, nullptr);
    ProbeCamera* source = probe(plain);
    ASSERT_EQ(sized->media(), source) << "the reference flag shares the open camera";
    EXPECT_EQ(source->refCount(), 2);
    EXPECT_TRUE(plain->nativeRect().isEmpty());

    bool fed = false;
    // The feed runs on a second thread, as camera frames do. Joining before fed is read avoids a
    // data race and ensures the notifications have been queued by the time they are checked.
    std::thread frames([&] { fed = source->feed(kW + 1, kH); });
    frames.join();
    ASSERT_TRUE(fed);
    // The size reached the objects as queued notifications, not yet run.
    EXPECT_TRUE(plain->nativeRect().isEmpty());
    // This thread has not processed events since the feed, so the calls are still counted as
    // pending and the rectangle is still empty.
    EXPECT_GT(plain->notifier()->pending(), 0);
    ASSERT_TRUE(enginetest::waitFor([&] { return !plain->nativeRect().isEmpty(); }));
    // The odd width shows the rounding: 65 / 2 is 32.5 and gives a left edge of -32, while the
    // full width of 65 is kept. The height of 36 halves evenly to -18.
    EXPECT_EQ(plain->nativeRect(), QRectF(-32, -18, 65, 36)) << "halves truncated toward zero";
    EXPECT_EQ(plain->baseRect(), QRectF(-32, -18, 65, 36));
    EXPECT_EQ(plain->mediaPreset().mediaInfo()->width, kW + 1) << "the source's preset is stored";
    EXPECT_EQ(sized->nativeRect(), QRectF(-20, -10, 40, 20)) << "a size of its own survives";

    // A third owner joining the running camera is sized at once, without a notification.
    VideoCaptureEditor* joined = camera(cameraPreset(project, "camA"), QRectF(), true);
    ASSERT_EQ(joined->media(), source);
    EXPECT_EQ(joined->nativeRect(), QRectF(-32, -18, 65, 36));

    // Reset of Size alone restores the source's size; with another channel it does not.
    plain->setNativeRect(QRectF(0, 0, 10, 10));
    plain->reset(AnimationType(int(AnimationSize) | int(AnimationPosition)));
    EXPECT_EQ(plain->nativeRect(), QRectF(0, 0, 10, 10));
    plain->reset(AnimationSize);
    EXPECT_EQ(plain->nativeRect(), QRectF(-32, -18, 65, 36));
}

// Recreates the mutual wait that would freeze the program: one thread holds the mutex and
// notifies, the other wants the mutex and so cannot serve a notification.
TEST_F(VideoCaptureObjects, EngineNotificationsNeverWaitForTheUserInterfaceThread)
{
    VideoCaptureEditor* object = camera(cameraPreset(project, "camA"));
    ASSERT_NE(object->media(), nullptr);
    // No frame is fed in this test, so the size is put into the source's preset by hand for
    // initializeCallback to pick up.
    object->media()->mediaPreset()->mediaInfo()->width = 48;
    object->media()->mediaPreset()->mediaInfo()->height = 20;
    MediaModel::VideoDevice video = *object->mediaPreset().videoDevice();
    video.connection = 3;
    const MediaModel::AudioDevice audio = *object->mediaPreset().audioDevice();

    // An engine thread notifies while it holds the canvas-change mutex, and the user-interface
    // thread waits for that mutex meanwhile (as TrackerItem::shape does).
    QMutex* canvasMutex = engine->canvasChangeMutex();
    // Without this flag the main thread could take the mutex before the engine thread does, and
    // the test would pass without having tested the wait.
    std::atomic<bool> holding{false};
    std::atomic<bool> notified{false};
    std::thread engineThread([&] {
        canvasMutex->lock();
        holding = true;
        // Gives the main thread time to get into tryLock, so that the three notifications are sent
        // while it is really blocked.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        object->initializeCallback();
        object->formatChanged(video, audio);
        object->connectionChanged(video, audio);
        notified = true;
        canvasMutex->unlock();
    });
    // Spins without processing events, so nothing the engine thread queues can run here early.
    while (!holding.load())
        std::this_thread::yield();
    // The time limit turns a deadlock into a failure: if a notification waited for this thread,
    // the mutex would not be released within the five seconds.
    ASSERT_TRUE(canvasMutex->tryLock(5000)) << "the notifying thread waited for the user-interface thread";
    canvasMutex->unlock();
    engineThread.join();
    EXPECT_TRUE(notified.load());

    // Nothing may be read from the object until the pending count is back at 0, because the queued
    // calls set both the rectangle and the stored preset. The 48 by 20 source then gives (-24,
    // -10).
    ASSERT_TRUE(enginetest::waitFor([&] { return object->notifier()->pending() == 0; }));
    EXPECT_EQ(object->nativeRect(), QRectF(-24, -10, 48, 20));
    EXPECT_EQ(object->mediaPreset().videoDevice()->connection, 3) << "the device's records are followed";
}

// Covers calls that are already queued when their object goes. The thread is joined before
// destroy, so no notification is being sent during the deletion itself.
TEST_F(VideoCaptureObjects, ANotificationForADeletedObjectIsDropped)
{
    for (int round = 0; round < 20; ++round) {
        // A name per round, cam0 to cam19, gives each object a camera of its own.
        VideoCaptureEditor* object = camera(cameraPreset(project, QString("cam%1").arg(round)));
        ASSERT_NE(object, nullptr);
        std::thread engineThread([&] {
            for (int i = 0; i < 10; ++i) {
                object->initializeCallback();
                object->formatChanged(MediaModel::VideoDevice(), MediaModel::AudioDevice());
            }
        });
        engineThread.join();
        EXPECT_GT(object->notifier()->pending(), 0);
        destroy(object);
        QCoreApplication::processEvents(); // the queued calls find no object and do nothing
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine->mediaList().isEmpty());
}

TEST_F(VideoCaptureObjects, TheFactoryMakesTheKindWithItsCategoriesAndSteps)
{
    BaseEditorFactory* factory = d->doc->getEditorObjectFactory("VideoCapture");
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->editorType(), 200);
    const PropertyDef* def = factory->getPropertyDefinition("mediaPreset");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->type, PT_MEDIA_PRESET);
    EXPECT_EQ(def->group, QString("VideoCapture::MediaPreset"));
    EXPECT_EQ(def->description, QString("mediaPreset of the object."));
    EXPECT_NE(factory->getPropertyDefinition("fill"), nullptr) << "every definition of the shape kind";

    MediaPreset p = cameraPreset(project, "camA");
    // The device name stays camA, so the alias checked below can only come from this path: the
    // last part is usb-Cam.v4l, and without its suffix that is usb-Cam.
    p.mediaInfo()->url = "/dev/by-id/usb-Cam.v4l";
    VideoCaptureEditor* object = camera(p, QRectF(-320, -180, 640, 360));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->objectType(), ObjectVideoCapture);
    EXPECT_EQ(int(object->childAcceptTypes()), 0x3FFA3F40);
    EXPECT_EQ(int(object->animationTypes()), 0x1019FA);
    EXPECT_EQ(object->aliasName(), QString("usb-Cam")) << "the base name of the preset's path";
    EXPECT_TRUE(object->name().startsWith('{'));
    // A size given at creation goes into both the native and the base rectangle, with no frame
    // needed.
    EXPECT_EQ(object->nativeRect(), QRectF(-320, -180, 640, 360));
    EXPECT_EQ(object->baseRect(), QRectF(-320, -180, 640, 360));
    EXPECT_EQ(object->layoutType(), -1);
    EXPECT_EQ(object->layoutIndex(), -1);
    ASSERT_NE(object->media(), nullptr);

    // Unloading keeps the source; loading again leaves it as it is.
    Media* source = object->media();
    object->unLoad();
    object->load(true);
    EXPECT_EQ(object->media(), source);
}

TEST_F(VideoCaptureObjects, NothingIsDrawnOutsideTheFrameRangeOrWithoutOpenGL)
{
    VideoCaptureEditor* object = camera(cameraPreset(project, "camA"), QRectF(-16, -9, 32, 18));
    ProbeCamera* source = probe(object);
    // The camera gets a picture and the engine three ticks before painting, so a blank image
    // cannot be put down to a source that had no frame.
    ASSERT_TRUE(source->feed(kW, kH));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(enginetest::tickEngine(*engine, view));
    QImage raster(32, 18, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this fill the alpha check would read
    // leftovers.
    raster.fill(Qt::transparent);
    QPainter painter(&raster);
    // The object's rectangle runs from (-16, -9) to (16, 9). Moving the origin by (16, 9) lays it
    // exactly over the image, so anything drawn would land on a checked pixel.
    painter.translate(16, 9);
    object->paint(&painter, nullptr, nullptr);
    painter.end();
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            ASSERT_EQ(qAlpha(raster.pixel(x, y)), 0) << "a raster painter draws nothing";
}

// The crop rectangle is read as four margins: left, top, right and bottom. In the second row x is
// 10, the width 1920 - 10 - 30 = 1880, y starts at 1080 - 40 = 1040, and the height of -(1080 - 20
// - 40) = -1020 runs back up to 20. The third row shows fractions being dropped: 1.7 gives 1 and
// 50.6 gives 50.
TEST(EngineSourceGeometry, TheTextureRectangleCutsTheCropAndTurnsThePictureUpright)
{
    struct Row {
        QRectF native, crop, expected;
    } rows[] = {
        {QRectF(-960, -540, 1920, 1080), QRectF(), QRectF(0, 1080, 1920, -1080)},
        {QRectF(-960, -540, 1920, 1080), QRectF(10, 20, 30, 40), QRectF(10, 1040, 1880, -1020)},
        {QRectF(0, 0, 100.9, 50.6), QRectF(1.7, 2.2, 0, 0), QRectF(1, 50, 99, -48)},
    };
    for (const Row& r : rows) {
        // Deriving makes the inherited function callable from the test. It is static, so neither
        // an object nor the engine fixture is needed.
        struct Probe : VideoCaptureEditor {
            using VideoCaptureEditor::textureSourceRect;
        };
        EXPECT_EQ(Probe::textureSourceRect(r.native, r.crop), r.expected);
    }
}

} // namespace
