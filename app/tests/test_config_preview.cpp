// The input configuration dialog's live preview: the crop tracker's handles, aspect lock and
// limits written to the slot's source as margins, the PTZ pad's commands to a camera on a
// loopback TCP link, and the effect editors writing the source's own effect models between
// engine frames.
#include "app/inputs/NotifycationManager.h"
#include "app/config/effects/Collapsible.h"
#include "app/config/effects/EffectRows.h"
#include "app/config/effects/EffectWidget.h"
#include "app/config/pages/CameraConfig.h"
#include "app/config/pages/MediaConfig.h"
#include "app/config/pages/PtzConfig.h"
#include "app/config/preview/JoyStick.h"
#include "app/config/preview/PreviewItem.h"
#include "app/config/preview/PreviewWidget.h"
#include "app/tests/ConfigDialogFixture.h"
#include "libcamctl/link/PtzControl.h"
#include "libcamctl/protocols/PelcoD.h"
#include "libcamctl/protocols/Visca.h"
#include "libcamctl/registry/PtzManager.h"
#include "libeffect/model/EffectModel.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/tests/GeneratedSource.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <thread>

using apptest::waitUntil;
using configtest::ConfigDialogTest;
using configtest::kH;
using configtest::kW;

namespace {

// A mouse event of the item's scene at an exact source-pixel position.
void sceneMouse(QGraphicsItem* item, QEvent::Type type, const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The event is built by hand because a real mouse works in whole view pixels, and the crop
    // checks need positions such as 10.9. The scene's sendEvent hands it straight to the item with
    // no hit test, so a position beyond the item's edge still arrives.
    QGraphicsSceneMouseEvent event(type);
    event.setPos(at);
    event.setScenePos(item->mapToScene(at));
    // Qt's convention: a move names no button as its cause but lists the held one, and a release
    // names the button but no longer lists it as held.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    event.setModifiers(modifiers);
    item->scene()->sendEvent(item, &event);
}

void dragItem(QGraphicsItem* item, const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // One press, one move and one release, so the item sees the whole distance in a single step.
    // The modifiers go with all three, as they would with a key held down throughout.
    sceneMouse(item, QEvent::GraphicsSceneMousePress, from, modifiers);
    sceneMouse(item, QEvent::GraphicsSceneMouseMove, to, modifiers);
    sceneMouse(item, QEvent::GraphicsSceneMouseRelease, to, modifiers);
}

} // namespace

TEST_F(ConfigDialogTest, CropHandlesKeepTheShapeStayInsideAndWriteTruncatedMargins)
{
    ASSERT_TRUE(clipInSlot(0, 2.0));
    MediaGroup* clip = slot(LayoutType::Clip, 0);
    dialog->setLayoutType(LayoutType::Clip, 0, 0);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    PreviewWidget* preview = dialog->form()->graphicsView;
    PreviewItem* item = preview->previewItem();
    // The drags below are given in source pixels, so the scene has to reach the size of the
    // picture before a handle is asked for its place.
    ASSERT_TRUE(waitUntil([&] { return preview->scene()->sceneRect().size() == QSizeF(kW, kH); }, 10000));
    item->setMedia(clip);
    // 160 / 320 is 0.5 and 100 / 180 is about 0.56; the smaller factor wins, which gives 160 x 90.
    // This minimum also carries the ratio that the locked cases below divide by.
    EXPECT_EQ(item->minimumSize(), QSize(160, 90)) << "320 x 180 fitted into 160 x 100";
    const auto reset = [&] {
        // The crop is four margins kept in a QRect, not a rectangle of the picture. Built from two
        // corner points, right() and bottom() are 0; QRect(0, 0, 0, 0) would give -1 for both,
        // since Qt counts the last pixel as inside.
        clip->setCrop(QRect(QPoint(0, 0), QPoint(0, 0)));
        item->setMedia(clip);
    };

    struct Case {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        // Expected height of the tracker after the drag. Locked to 16:9, a width of 250 gives
        // 140.625; with the shape free, the height follows the mouse to 100.
        double height;
    };
    // Handle 4 from the bottom-right corner to (250, 100).
    const Case cases[] = {{"no modifier keeps 16:9", Qt::NoModifier, 250.0 / (160.0 / 90.0)},
                          {"Shift alone frees the shape", Qt::ShiftModifier, 100.0},
                          {"Shift with Control still locks", Qt::ShiftModifier | Qt::ControlModifier, 250.0 / (160.0 / 90.0)}};
    for (const Case& c : cases) {
        // Without it a case would start from the crop the previous one left, with handle 4 no
        // longer in the picture's corner.
        reset();
        dragItem(item, item->handle(4).center(), QPointF(250, 100), c.modifiers);
        EXPECT_DOUBLE_EQ(item->cropRect().width(), 250.0) << c.what;
        EXPECT_NEAR(item->cropRect().height(), c.height, 1e-9) << c.what;
        EXPECT_EQ(clip->crop().right(), kW - 250) << c.what;
        // With the shape locked, 180 - 140.625 is 39.375, written as 39; with the shape free it is
        // 80. The right margin is 320 - 250 = 70 in every case.
        EXPECT_EQ(clip->crop().bottom(), int(kH - c.height)) << c.what << ": truncated";
    }

    // The left handle past the right edge: the minimum width, the right edge where it was.
    reset();
    dragItem(item, item->handle(7).center(), QPointF(kW + 40, kH / 2));
    // The mouse ends at x = 360, 40 pixels past the right edge at 320. The width stops at 160, so
    // the left edge stands at 320 - 160 = 160, which is also the left margin.
    EXPECT_DOUBLE_EQ(item->cropRect().width(), 160.0);
    EXPECT_DOUBLE_EQ(item->cropRect().right(), double(kW));
    EXPECT_EQ(clip->crop().left(), kW - 160);
    EXPECT_EQ(clip->crop().right(), 0);

    // Margins are truncated: an edge 10.9 pixels in is a margin of 10.
    reset();
    // Rounding to the nearest pixel would write 11 here.
    dragItem(item, item->handle(7).center(), QPointF(10.9, kH / 2));
    EXPECT_EQ(clip->crop().left(), 10);

    // The whole rectangle moved beyond the picture stops at its border, its size kept.
    reset();
    dragItem(item, item->handle(4).center(), QPointF(200, 200), Qt::ShiftModifier);
    // The size is read back instead of being written as 200 x 200, because the drag ended at y =
    // 200, below a picture that is 180 high.
    const QSizeF size = item->cropRect().size();
    // A press inside the rectangle, away from the handles, moves it as a whole. The drag asks for
    // 300 pixels each way, far more than there is room for.
    dragItem(item, QPointF(100, 100), QPointF(400, 400));
    EXPECT_EQ(item->cropRect().size(), size);
    EXPECT_DOUBLE_EQ(item->cropRect().right(), double(kW));
    EXPECT_DOUBLE_EQ(item->cropRect().bottom(), double(kH));

    // A crop dragged to exactly the picture writes no margins.
    reset();
    dragItem(item, item->handle(4).center(), QPointF(kW, kH));
    EXPECT_EQ(clip->crop(), QRect(QPoint(0, 0), QPoint(0, 0)));

    // A notification about another slot leaves the tracker; one about its own emptied slot
    // resets it to the project size.
    dragItem(item, item->handle(4).center(), QPointF(250, 150), Qt::ShiftModifier);
    const QRectF cropped = item->cropRect();
    // The item is told directly, with the group of slot 1, while it shows slot 0; it has to
    // compare the group with its own before it touches the crop.
    item->mediaChanged(0, slot(LayoutType::Clip, 1));
    EXPECT_EQ(item->cropRect(), cropped);
    media->setMedia(LayoutType::Clip, 0, nullptr);
    // The emptied slot is announced through the notification manager, so pending events are run
    // before the tracker is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(item->cropRect(), QRectF(0, 0, kW, kH));

    // With the PTZ pad on the tracker answers no handle.
    preview->setEnablePtz(true);
    // containsTracker returns the index of the handle under a point, or -1 for none. The same
    // point gives 0 again once the pad is off, so the handle itself has not moved.
    EXPECT_EQ(item->containsTracker(item->handle(0).center()), -1);
    preview->setEnablePtz(false);
    EXPECT_EQ(item->containsTracker(item->handle(0).center()), 0);
}

TEST_F(ConfigDialogTest, CropAndEffectWritesWaitForTheFrameThatHoldsTheCanvas)
{
    ASSERT_TRUE(clipInSlot(0, 2.0));
    MediaGroup* clip = slot(LayoutType::Clip, 0);
    dialog->setLayoutType(LayoutType::Clip, 0, 0);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    PreviewItem* item = dialog->form()->graphicsView->previewItem();
    item->setMedia(clip);
    EffectWidget* effects = dialog->form()->mediaConfig->form()->effectWidget;
    ASSERT_FALSE(effects->editors().isEmpty());
    Collapsible* editor = effects->editors().first();

    // A frame (any holder of the canvas-change mutex) holds the canvas for 200 ms: neither
    // write lands while it runs.
    const auto whileHeld = [&](const std::function<void()>& write, const std::function<bool()>& landed) {
        // Set once the thread owns the mutex. If the write began before that, it could finish
        // without meeting the lock, and the test would prove nothing.
        std::atomic<bool> held{false};
        std::thread frame([&] {
            QMutexLocker lock(engine->canvasChangeMutex());
            held = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Looked at after the sleep and still under the lock, when the write on the test's
            // thread has had about 200 ms to slip through.
            EXPECT_FALSE(landed()) << "written while the frame held the canvas";
        });
        while (!held)
            std::this_thread::yield();
        QElapsedTimer clock;
        clock.start();
        write();
        // Taken before the join, so it measures the write's own wait and not the end of the
        // thread.
        const qint64 waited = clock.elapsed();
        frame.join();
        // The frame holds the mutex for 200 ms, but the clock starts a little after it was taken;
        // 120 leaves 80 ms for a late start of this thread.
        EXPECT_GE(waited, 120);
        EXPECT_TRUE(landed());
    };
    // Handle 3 sits on the right edge: dragged to x = 200, it leaves a right margin of 320 - 200 =
    // 120.
    whileHeld([&] { dragItem(item, item->handle(3).center(), QPointF(200, kH / 2)); },
              [&] { return clip->crop().right() == kW - 200; });
    // The effect has to be off beforehand, or the check inside the frame would find it enabled
    // before anything was written.
    whileHeld([&] { editor->visibleEffect(true); }, [&] { return clip->effectModels().first().isEnabled(); });
}

namespace {

// A live source that comes up at a new size every other frame, as a network stream does when it
// connects: each such frame the processing thread deletes the slot's texture and makes a new one.
class ReconnectingSource : public tqtest::GeneratedSource {
public:
    using GeneratedSource::GeneratedSource;
    bool decodeVideo(const TimeStamp* stamp) override
    {
        // The counter goes up before the division: call 1 gives 0, calls 2 and 3 give 1 and ask
        // for the half size, calls 4 and 5 give 0 again, and so on in pairs.
        if ((++m_frames / 2) % 2)
            fitTexture(kW / 2, kH / 2);
        return GeneratedSource::decodeVideo(stamp);
    }

private:
    int m_frames = 0;
};

} // namespace

TEST_F(ConfigDialogTest, ALiveSourceConnectingAndDisconnectingWhileThePreviewPaintsFreesNoTextureInUse)
{
    // The registry's creator for capture devices is replaced, so that setMedia with the live
    // preset below builds this source and needs no real camera.
    engine->registry()->setCreator(EnumType::MediaCapture, [](MediaPreset& p) -> Media* {
        auto* source = new ReconnectingSource(p);
        source->setSize(kW, kH);
        return source;
    });
    // A copy, so the fixture's own preset keeps its kind and device.
    MediaPreset live(preset);
    live.mediaInfo()->kind = EnumType::MediaCapture;
    live.mediaInfo()->live = true;
    live.videoDevice()->name = "Reconnecting Camera";
    MediaGroup* cam = slot(LayoutType::Cam, 0);
    dialog->setLayoutType(LayoutType::Cam, 0, 0);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    PreviewWidget* preview = dialog->form()->graphicsView;
    PreviewItem* item = preview->previewItem();
    const auto textured = [&] {
        // The processing thread may delete and replace the texture between two frames, so both the
        // pointer and its framebuffer are read under the mutex. An empty slot has no media, which
        // is checked before the texture is asked for.
        QMutexLocker lock(engine->canvasChangeMutex());
        GLTexture* texture = cam->media() ? cam->texture() : nullptr;
        return texture && texture->textureFbo();
    };

    // Connected and disconnected 50 times, the preview painting all along.
    int connectionsShown = 0;
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(media->setMedia(LayoutType::Cam, 0, &live)) << "round " << round;
        item->setMedia(cam);
        // Counted from here, so pictures painted in earlier rounds do not make this connection
        // look shown.
        const int before = item->paintedPictures();
        QElapsedTimer clock;
        clock.start();
        // Three more pictures within 3 seconds count as shown. The loop paints by itself instead
        // of just waiting, because the paints have to overlap the frames that replace the texture.
        while (clock.elapsed() < 3000 && item->paintedPictures() < before + 3) {
            preview->viewport()->repaint();
            QCoreApplication::processEvents();
        }
        // A slow round is counted and does not stop the test, so the remaining connects and
        // disconnects still run and the total tells how many failed.
        connectionsShown += item->paintedPictures() >= before + 3 ? 1 : 0;
        ASSERT_TRUE(media->setMedia(LayoutType::Cam, 0, nullptr));
        // Painting goes on after the slot is emptied: a preview that had kept the old texture
        // would use it here.
        for (int i = 0; i < 3; ++i) {
            preview->viewport()->repaint();
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(connectionsShown, 50) << "every connection reached the preview";

    // The preview reads the texture only while no frame holds the canvas: a paint waits for a
    // frame that holds it for 200 ms.
    ASSERT_TRUE(media->setMedia(LayoutType::Cam, 0, &live));
    item->setMedia(cam);
    // Without a texture the paint might have nothing to read and so no reason to wait for the
    // frame.
    ASSERT_TRUE(waitUntil(textured, 10000));
    std::atomic<bool> held{false};
    std::thread frame([&] {
        QMutexLocker lock(engine->canvasChangeMutex());
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    while (!held)
        std::this_thread::yield();
    QElapsedTimer clock;
    clock.start();
    // repaint() paints before it returns, unlike update(), so the elapsed time includes any wait
    // for the mutex.
    preview->viewport()->repaint();
    const qint64 waited = clock.elapsed();
    frame.join();
    EXPECT_GE(waited, 120) << "the preview painted while a frame held the canvas";
    ASSERT_TRUE(media->setMedia(LayoutType::Cam, 0, nullptr));
}

TEST(ConfigJoyStick, SectorsBeginAbove26DegreesAndTheDistanceStopsAtTheRadius)
{
    // A point on a circle of radius 100, with angles counted counter-clockwise from the right and
    // y pointing up, unlike widget coordinates.
    const auto at = [](double degrees) {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        return JoyStick::getDirection(float(100 * std::cos(r)), float(100 * std::sin(r)));
    };
    // The numbers run clockwise from 0 for up: 1 up-right, 2 right, 3 down-right, 4 down, 5
    // down-left, 6 left, 7 up-left.
    EXPECT_EQ(at(25.9), 2);
    EXPECT_EQ(at(26.1), 1);
    EXPECT_EQ(at(90), 0);
    EXPECT_EQ(at(135), 7);
    EXPECT_EQ(at(180), 6);
    EXPECT_EQ(at(225), 5);
    EXPECT_EQ(at(270), 4);
    EXPECT_EQ(at(315), 3);
    EXPECT_EQ(at(341.1), 2);
    // The centre gives the same number as down-right, so the direction alone cannot tell a stick
    // at rest; the distance has to be looked at too.
    EXPECT_EQ(JoyStick::getDirection(0, 0), 3) << "the centre";
    EXPECT_EQ(JoyStick::getDirection(1, 0), 2) << "360 degrees";
    JoyStick stick;
    stick.setSize(400, 300, 100);
    int direction = -1, distance = -1;
    // The centre is (200, 150), half of 400 x 300. This point is 150 straight above it, so the
    // direction is 0 and the distance is already cut to 100.
    stick.mouseMove(QPoint(200, 0), &direction, &distance);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(distance, 100);
    // 200 to the right and 150 down is a distance of 250, cut to 100, at about 323 degrees, which
    // lies in the down-right sector.
    stick.mouseMove(QPoint(400, 300), &direction, &distance);
    EXPECT_EQ(direction, 3);
    EXPECT_EQ(distance, 100) << "limited to the radius";
}

TEST_F(ConfigDialogTest, ThePtzPadDrivesTheCamerasLinkAndStopsOnRelease)
{
    ASSERT_TRUE(firstRecallMade());
    QTcpServer camera;
    // No port is named, so the system picks a free one; the settings take it from serverPort()
    // afterwards.
    ASSERT_TRUE(camera.listen(QHostAddress::LocalHost));
    PtzSettings settings = PtzManager::defaultSetting();
    settings.type = PtzSettings::LINK_TCP;
    settings.portName = "127.0.0.1";
    settings.port = camera.serverPort();
    settings.address = 1;
    auto* link = new PtzControl;
    // Despite its name the call opens a TCP connection here, as the settings' type says; the
    // server sees it arrive below.
    ASSERT_TRUE(link->openSerialPort(settings));
    ASSERT_NE(PtzManager::m_instance, nullptr);
    PtzManager::m_instance->addPtzControl(link);
    ASSERT_TRUE(camera.waitForNewConnection(3000));
    QTcpSocket* peer = camera.nextPendingConnection();
    MediaGroup* cam = slot(LayoutType::Cam, 0);
    // The slot carries the same port name and camera address as the registered link, so the pad's
    // commands have a link to go to.
    cam->setPtzSetting(settings, false);

    dialog->setLayoutType(LayoutType::Cam, 0, 1);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    PreviewWidget* preview = dialog->form()->graphicsView;
    EXPECT_TRUE(preview->ptzControl().isVisible()) << "the PTZ tab shows the pad";
    QWidget* viewport = preview->viewport();
    const auto received = [&](int bytes) {
        QByteArray got;
        waitUntil([&] {
            // TCP may deliver a command in pieces, so the bytes are gathered until enough have
            // come. After 3 seconds whatever arrived is returned, and the caller's comparison
            // shows what is missing.
            got += peer->readAll();
            return got.size() >= bytes;
        }, 3000);
        return got;
    };
    // The pan/tilt knob dragged straight up by half the preview's height.
    const auto dragUp = [&] {
        const QPoint knob = preview->ptzControl().panTiltRect().center().toPoint();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, knob);
        // Built by hand so that the move carries the left button as held, which makes it a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(knob.x(), knob.y() - preview->height() / 2), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QApplication::sendEvent(viewport, &move); // unchanged: nothing more is sent
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, knob);
    };
    PtzCommand up;
    up.type = PtzCommand::UP;
    up.address = 1;
    PtzCommand stop;
    stop.type = PtzCommand::PAN_TILT_STOP;
    stop.address = 1;

    dragUp();
    Visca visca;
    up.panSpeed = up.tiltSpeed = 24;
    // The expected bytes come from the protocol class itself: what is tested is which commands the
    // pad chooses, at which speed and in which order, not their encoding.
    const QByteArray viscaExpected = visca.command(up) + visca.command(stop);
    EXPECT_EQ(received(viscaExpected.size()).toHex(' '), viscaExpected.toHex(' ')) << "kind 6 at 24/24, then stop";

    // The protocol is changed in the slot's settings alone, with the link left open. The same drag
    // now has to come out as Pelco-D with speed 63 where VISCA had 24.
    settings.protocol = PELCO_D;
    cam->setPtzSetting(settings, false);
    dragUp();
    PelcoD pelco;
    up.panSpeed = up.tiltSpeed = 63;
    const QByteArray pelcoExpected = pelco.command(up) + pelco.command(stop);
    EXPECT_EQ(received(pelcoExpected.size()).toHex(' '), pelcoExpected.toHex(' ')) << "kind 6 at 63/63, then stop";

    // The zoom knob dragged sideways sends the zoom stop, released once more.
    const QPoint zoom = preview->ptzControl().zoomRect().center().toPoint();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, zoom);
    // The height stays the same, so there is no zoom to ask for: the move itself sends a stop and
    // the release sends a second one.
    QMouseEvent side(QEvent::MouseMove, QPointF(zoom.x() + 150, zoom.y()), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &side);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, zoom);
    PtzCommand zoomStop;
    zoomStop.type = PtzCommand::ZOOM_STOP;
    zoomStop.address = 1;
    const QByteArray zoomExpected = pelco.command(zoomStop) + pelco.command(zoomStop);
    EXPECT_EQ(received(zoomExpected.size()).toHex(' '), zoomExpected.toHex(' '));

    // The Input tab hides the pad; the tracker takes the mouse again.
    dialog->setLayoutType(LayoutType::Cam, 0, 0);
    EXPECT_FALSE(preview->ptzControl().isVisible());
    // The next test registers its own link under this same port name, so this one has to be taken
    // out of the manager.
    PtzManager::m_instance->removePtzControl("127.0.0.1");
}

TEST_F(ConfigDialogTest, OpeningThePtzTabSendsNothingAndOnlyAChosenPresetIsRecalled)
{
    ASSERT_TRUE(firstRecallMade());
    QTcpServer camera;
    ASSERT_TRUE(camera.listen(QHostAddress::LocalHost));
    PtzSettings settings = PtzManager::defaultSetting();
    settings.type = PtzSettings::LINK_TCP;
    settings.portName = "127.0.0.1";
    settings.port = camera.serverPort();
    settings.address = 1;
    // Presets are numbered from 0 here, so row 2 of the list is the one to be marked.
    settings.currentPreset = 2; // the camera was last sent to preset 3
    settings.presets.insert(4, "Stage");
    auto* link = new PtzControl;
    ASSERT_TRUE(link->openSerialPort(settings));
    PtzManager::m_instance->addPtzControl(link);
    ASSERT_TRUE(camera.waitForNewConnection(3000));
    QTcpSocket* peer = camera.nextPendingConnection();
    MediaGroup* cam = slot(LayoutType::Cam, 0);
    cam->setPtzSetting(settings, false);
    // What the camera got so far; the link is one ordered stream, so whatever opening the tab
    // sent comes before the recall the operator's click sends at the end.
    QByteArray got;
    const auto received = [&] {
        QCoreApplication::processEvents();
        // The bytes are added up and never cleared, so one that arrives after an early check still
        // shows in the final comparison.
        got += peer->readAll();
        return got;
    };

    // The dialog open on the Input tab; the operator clicks the PTZ tab, twice over.
    dialog->setLayoutType(LayoutType::Cam, 0, 0);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    TabWidget* tabs = dialog->form()->cameraConfig->form()->tabWidget;
    Ui_PtzConfig* ptz = dialog->form()->cameraConfig->form()->ptzWidget->form();
    int ptzTab = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "PTZ")
            ptzTab = i;
    ASSERT_GE(ptzTab, 0);
    // The second round opens the page when its list has already been filled and a row is already
    // marked.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(ptzTab).center());
        ASSERT_EQ(tabs->currentIndex(), ptzTab);
        ASSERT_TRUE(ptz->presetList->isVisible());
        EXPECT_EQ(ptz->presetList->currentRow(), 2) << "the page marks the current preset";
        EXPECT_TRUE(received().isEmpty()) << "opening the tab sent " << got.toHex(' ').constData();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(0).center());
    }
    // The same through the dialog opened straight on the PTZ tab of another camera and back.
    dialog->setLayoutType(LayoutType::Cam, 1, 1);
    // Coming back from another camera makes the page load this slot's settings again and mark its
    // row, without a click from the operator.
    dialog->setLayoutType(LayoutType::Cam, 0, 1);
    EXPECT_TRUE(received().isEmpty()) << "opening the tab sent " << got.toHex(' ').constData();

    // The operator's click on preset 5 recalls it (VISCA numbers presets from 0).
    QListWidgetItem* stage = ptz->presetList->item(4);
    // The click goes to the list's viewport, because visualItemRect() is given in the viewport's
    // coordinates.
    QTest::mouseClick(ptz->presetList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      ptz->presetList->visualItemRect(stage).center());
    PtzCommand recall;
    recall.type = PtzCommand::PRESET_RECALL;
    recall.address = 1;
    recall.preset = 4;
    const QByteArray expected = Visca().command(recall);
    waitUntil([&] { return received().size() >= expected.size(); }, 10000);
    // The whole stream is compared, so a stray command ahead of the recall fails here even if it
    // came too late for the checks above.
    EXPECT_EQ(got.toHex(' '), expected.toHex(' ')) << "the chosen preset's recall, and nothing before it";
    EXPECT_EQ(ptz->presetName->text(), "Stage");
    EXPECT_EQ(cam->ptzSetting().currentPreset, 4);
    PtzManager::m_instance->removePtzControl("127.0.0.1");
}

TEST_F(ConfigDialogTest, EffectEditorsEditWholeStepsResetKeepsTheSwitchAndOnlyTheirSlotRebuildsThem)
{
    // A number from 0.5 to 10.5 is edited in whole steps from 0 to 10.
    EffectModel model("Test", "Steps");
    model.setValues({EffectValue("Amount", "amount", 0.5, 10.5, 3.7),
                     EffectValue("Mode", "mode", QStringList{"a", "b"}, "c")});
    Collapsible steps(&model);
    auto* row = qobject_cast<DoublValue*>(steps.row("Amount"));
    ASSERT_NE(row, nullptr);
    // Both limits lose their fraction: 0.5 becomes 0 and 10.5 becomes 10, where rounding 10.5 up
    // would give 11.
    EXPECT_EQ(row->spinBox->minimum(), 0);
    EXPECT_EQ(row->spinBox->maximum(), 10);
    // The start value 3.7 is no whole step; what matters is that the two controls agree on the one
    // they show.
    EXPECT_EQ(row->slider->value(), row->spinBox->value());
    auto* choice = qobject_cast<ListValue*>(steps.row("Mode"));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->list->currentIndex(), -1) << "a current item not in the list shows nothing";
    QSignalSpy changed(&steps, &Collapsible::effectChanged);
    ASSERT_FALSE(model.isEnabled());
    row->spinBox->setValue(7.0);
    EXPECT_EQ(row->slider->value(), 7);
    EXPECT_EQ(model.values().first().value, 7.0);
    EXPECT_TRUE(model.isEnabled()) << "a changed value switches an effect that is off on";
    EXPECT_TRUE(steps.form().enabledBtn->isChecked());
    // At least one signal: a single edit passes through both the spin box and the slider and may
    // be reported more than once.
    EXPECT_GE(changed.count(), 1);
    steps.visibleEffect(false);
    EXPECT_FALSE(model.isEnabled());
    // The same path from the other control: the slider writes the model and switches the effect
    // back on.
    row->slider->setValue(9);
    EXPECT_EQ(model.values().first().value, 9.0);
    EXPECT_TRUE(model.isEnabled());

    // On a slot: reset restores the library's values and keeps the switch.
    ASSERT_TRUE(clipInSlot(0, 2.0));
    // The second clip is needed at the end, as the other slot whose notification must leave the
    // page alone.
    ASSERT_TRUE(clipInSlot(1, 2.0));
    dialog->setLayoutType(LayoutType::Clip, 0, 0);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EffectWidget* page = dialog->form()->mediaConfig->form()->effectWidget;
    ASSERT_EQ(page->editors().size(), 3);
    Collapsible* brightness = page->editors().first();
    QTest::mouseClick(brightness->form().collapseBtn, Qt::LeftButton);
    auto* level = qobject_cast<DoublValue*>(brightness->row("Brightness"));
    ASSERT_NE(level, nullptr);
    level->spinBox->setValue(30.0);
    EXPECT_EQ(brightness->model()->values().first().value, 30.0);
    for (bool on : {false, true}) {
        // The value is edited before the switch is set, because an edit turns the effect on; in
        // the reverse order the round for off would reach the reset with the effect on. The values
        // are 30 and then 31.
        level->spinBox->setValue(30.0 + on);
        brightness->visibleEffect(on);
        QTest::mouseClick(brightness->form().resetBtn, Qt::LeftButton);
        EXPECT_EQ(brightness->model()->values().first().value, 0.0);
        EXPECT_EQ(level->spinBox->value(), 0);
        EXPECT_EQ(brightness->model()->isEnabled(), on);
    }
    // Folding rebuilds the scroll area around the same editors.
    QTest::mouseClick(brightness->form().collapseBtn, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->editors().first(), brightness);
    // Going up from the editor: the scroll area's content widget, its viewport, then the scroll
    // area itself.
    EXPECT_EQ(brightness->parentWidget()->parentWidget()->parentWidget(), page->scrollArea());

    // Another slot's new source leaves the page; this slot's rebuilds it.
    QPointer<Collapsible> shown(brightness);
    NotifycationManager::instance()->addNotifycation(0, slot(LayoutType::Clip, 1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown.isNull());
    NotifycationManager::instance()->addNotifycation(0, slot(LayoutType::Clip, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.isNull()) << "the page was rebuilt";
    // The list is read afresh from the page: the earlier editor and its row went with the rebuild,
    // so those plain pointers must not be used past this point.
    EXPECT_EQ(page->editors().size(), 3);
}
