// The program-output delay in the running program: the "Output Delay" dialog applying and
// buffering the engine's delay ring, its two control values from macros and remote, a delay
// that does not fit in memory, and the "Delay Monitor" input of a CAM slot with its slider.
#include "app/config/ConfigDialog.h"
#include "app/config/OutputDelaySetup.h"
#include "app/config/delay/OutputDelaySlider.h"
#include "app/config/pages/CameraConfig.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/tests/ConfigDialogFixture.h"
#include "libkinetengine/sources/MemoryInfo.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/RangeSlider.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

using apptest::waitUntil;
using configtest::ConfigDialogTest;

namespace {

// Enters a value the way a user does, with key events. Selecting the old text first makes the
// digits replace it instead of adding to it. With keyboard tracking on, typing 10 passes through
// 1; the closing Tab ends the edit, so the spin box holds the final number whichever way tracking
// is set.
void typeSeconds(QSpinBox* spin, int seconds)
{
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(seconds));
    QTest::keyClick(spin, Qt::Key_Tab);
}

} // namespace

// One long walk through the same dialog, where each step starts from the duration the last one
// left: 0, 10, 0, 1, then 5 from the control value. Moving a step changes what the later ones must
// expect.
TEST_F(ConfigDialogTest, OutputDelayAppliesBuffersAndFollowsItsControlValues)
{
    OutputDelaySetup* setup = window->outputDelaySetupDialog();
    ASSERT_NE(setup, nullptr);
    OutputDelay* delay = engine->outputDelay();
    ASSERT_NE(delay, nullptr);
    ASSERT_TRUE(delay->trySetDuration(0));
    Ui_OutputDelaySetup* ui = setup->form();
    EXPECT_EQ(setup->windowTitle(), "Output Delay");
    EXPECT_EQ(setup->layoutType(), 0) << "NONE at start";
    EXPECT_EQ(ui->switchMedia->itemText(0), "NONE");
    setup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(setup));
    EXPECT_FALSE(ui->apply->isEnabled());
    EXPECT_FALSE(ui->buffering->isVisible());

    // 10 s at 25 frames: the bar fills towards 250 frames.
    typeSeconds(ui->delayTime, 10);
    EXPECT_EQ(ui->delaySlider->value(), 10);
    EXPECT_TRUE(ui->apply->isEnabled()) << "a change only enables Apply while the dialog shows";
    // Typing must not reach the engine: the ring keeps the 0 set at the start until Apply is
    // clicked.
    EXPECT_EQ(delay->duration(), 0.0);
    QTest::mouseClick(ui->apply, Qt::LeftButton);
    EXPECT_EQ(delay->duration(), 10.0);
    EXPECT_EQ(ui->buffering->maximum(), 250);
    EXPECT_TRUE(ui->buffering->isVisible());
    EXPECT_TRUE(ui->bufferingLabel->isVisible());
    EXPECT_FALSE(ui->apply->isEnabled());
    // Only the first rise is awaited here; the ring need not reach all 250 frames before the next
    // step cuts it off.
    EXPECT_TRUE(waitUntil([&] { return ui->buffering->value() > 0; }, 5000)) << "the bar rises";

    // 0 hides the bar at once and stops the poll.
    typeSeconds(ui->delayTime, 0);
    QTest::mouseClick(ui->apply, Qt::LeftButton);
    EXPECT_EQ(delay->duration(), 0.0);
    EXPECT_FALSE(ui->buffering->isVisible());
    // A hidden bar alone would not show that polling ended, so the timer is checked too.
    EXPECT_FALSE(setup->bufferingTimer()->isActive());

    // A one-second ring fills and the bar goes by itself.
    typeSeconds(ui->delayTime, 1);
    QTest::mouseClick(ui->apply, Qt::LeftButton);
    EXPECT_TRUE(ui->buffering->isVisible());
    // One second is only 25 frames, so the bar can go by itself soon. The check of the ring after
    // this wait shows that the bar went because the buffer was full, not because the delay was
    // dropped.
    EXPECT_TRUE(waitUntil([&] { return !ui->buffering->isVisible(); }, 10000)) << "the ring is full";
    EXPECT_TRUE(delay->isBufferFull());
    EXPECT_FALSE(ui->apply->isEnabled());

    // An edit that was not applied is dropped when the dialog closes.
    typeSeconds(ui->delayTime, 20);
    setup->hide();
    // Closing goes back to the last applied value, 1, and not to the 20 just typed.
    EXPECT_EQ(ui->delayTime->value(), 1);

    // "[DELAY] DURATION" from a macro: applied at once while the dialog is hidden...
    ModelManager* model = ModelManager::instance();
    Variant* duration = model->variant(CommandType::DelayDuration, LayoutType::ProgramDelay, 0);
    duration->setValue(5);
    // There is no wait after setting the value, so the change has to reach both the ring and the
    // dialog before setValue returns.
    EXPECT_EQ(delay->duration(), 5.0);
    EXPECT_EQ(setup->duration(), 5);
    // ... and only enables Apply while it shows.
    setup->show();
    duration->setValue(3);
    EXPECT_EQ(delay->duration(), 5.0);
    EXPECT_TRUE(ui->apply->isEnabled());
    setup->hide();

    // "[DELAY] MEDIA" both ways, by untranslated slot names.
    Variant* chosen = model->variant(CommandType::DelayMedia, LayoutType::ProgramDelay, 0);
    ui->switchMedia->setCurrentIndex(ui->switchMedia->findText("CLIP 2"));
    EXPECT_EQ(chosen->strValue, "CLIP 2");
    EXPECT_EQ(setup->layoutType(), LayoutType::Clip);
    // Slot names count from 1 and layout indexes from 0: "CLIP 2" is index 1, and "CAM 3" below is
    // index 2.
    EXPECT_EQ(setup->layoutIndex(), 1);
    chosen->setValue(QString("CAM 3"));
    EXPECT_EQ(ui->switchMedia->currentText(), "CAM 3");
    EXPECT_EQ(setup->layoutType(), LayoutType::Cam);
    EXPECT_EQ(setup->layoutIndex(), 2);
    ASSERT_TRUE(delay->trySetDuration(0));
}

// A refused apply must leave three places agreeing on the old 2 seconds: the ring, the spin box
// and the control value. The same dialog must then accept a smaller delay without being reopened.
TEST_F(ConfigDialogTest, ADelayThatDoesNotFitKeepsTheOldOneAndSaysWhy)
{
    OutputDelaySetup* setup = window->outputDelaySetupDialog();
    OutputDelay* delay = engine->outputDelay();
    ASSERT_TRUE(delay->trySetDuration(2));
    Ui_OutputDelaySetup* ui = setup->form();
    setup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(setup));
    // The bar of the 2 second delay must be gone first, or the later check that no buffering
    // display starts could see this one.
    ASSERT_TRUE(waitUntil([&] { return !ui->buffering->isVisible(); }));
    // The machine has 4 MB to spare: 60 s of 320 x 180 frames do not fit.
    MemoryInfo::setProvider([] { return qint64(4) * 1024 * 1024; });
    // The provider is global, so the guard puts it back on any way out of the test. The size is
    // far from the limit: 60 s at 25 frames is 1500 frames of 57,600 pixels, over 86 million bytes
    // even at one byte a pixel, against about 4.2 million to spare.
    auto restore = qScopeGuard([] { MemoryInfo::setProvider({}); });
    ui->delayTime->setValue(60);
    QTest::mouseClick(ui->apply, Qt::LeftButton);
    EXPECT_EQ(delay->duration(), 2.0) << "the old delay stays";
    EXPECT_EQ(ui->delayTime->value(), 2);
    EXPECT_EQ(ModelManager::instance()->variant(CommandType::DelayDuration, LayoutType::ProgramDelay, 0)->intValue(), 2);
    EXPECT_FALSE(ui->buffering->isVisible()) << "no buffering display starts";
    EXPECT_FALSE(setup->bufferingTimer()->isActive());
    EXPECT_TRUE(ui->error->isVisible());
    // The message names the delay that was asked for, although the spin box already shows 2 again.
    EXPECT_TRUE(ui->error->text().contains("60 seconds")) << qPrintable(ui->error->text());
    EXPECT_TRUE(ui->error->text().contains("memory")) << qPrintable(ui->error->text());
    // A delay that fits clears the message.
    restore.dismiss();
    // Reset by hand because the guard would act only at the end of the test, after the apply below
    // that needs the memory.
    MemoryInfo::setProvider({});
    ui->delayTime->setValue(1);
    QTest::mouseClick(ui->apply, Qt::LeftButton);
    EXPECT_EQ(delay->duration(), 1.0);
    EXPECT_FALSE(ui->error->isVisible());
    setup->hide();
    ASSERT_TRUE(delay->trySetDuration(0));
}

TEST_F(ConfigDialogTest, DelayMonitorPutsTheDelayRingIntoACamSlotWithItsSlider)
{
    OutputDelay* delay = engine->outputDelay();
    ASSERT_TRUE(delay->trySetDuration(4));
    dialog->setLayoutType(LayoutType::Cam, 0, 0);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    Ui_ConfigDialog* ui = dialog->form();
    ComboBox* kind = ui->cameraConfig->inputType();
    EXPECT_EQ(kind->currentText(), "None") << "an empty CAM slot";
    EXPECT_FALSE(ui->delaySlider->isVisible());
    kind->setFocus();
    // Steps with the keyboard from "None" through the inputs in between, so the test depends on
    // their order: an input added above "Delay Monitor" changes the number of presses.
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(kind, Qt::Key_Down);
    EXPECT_EQ(kind->currentText(), "Delay Monitor");
    MediaGroup* cam = slot(LayoutType::Cam, 0);
    ASSERT_NE(cam->media(), nullptr);
    // Compares addresses: the slot has to hold the engine's own delay object, not a second source
    // with a ring of its own.
    EXPECT_EQ(cam->media(), static_cast<Media*>(delay)) << "the engine's one delay source";
    EXPECT_EQ(cam->mediaPreset()->mediaInfo()->kind, EnumType::MediaDelayMonitor);
    // A missing key gives an empty object at each level, so the one check below covers a missing
    // "CAMERA" as well as a missing "CAM 1".
    const QJsonObject stored = manager.jsonObject().value("CAMERA").toObject().value("CAM 1").toObject();
    EXPECT_FALSE(stored.isEmpty()) << "the slot's input in \"CAMERA\"";
    EXPECT_TRUE(ui->delaySlider->isVisible());
    RangeSlider* ring = ui->delaySlider->slider();
    EXPECT_EQ(ring->minimum(), 0);
    EXPECT_EQ(ring->maximum(), 100) << "4 s at 25 frames";
    EXPECT_EQ(ring->mainValue(), 100) << "the seek time an apply sets: the whole ring";
    EXPECT_TRUE(ui->delaySlider->elapsedTime->text().startsWith("00:00:00 ("));
    // Moving the handle seeks within the ring.
    ring->setMainValue(50);
    // The slider counts frames and the seek time seconds: 50 / 25 = 2.0.
    EXPECT_DOUBLE_EQ(delay->seekTime(), 2.0);
    EXPECT_EQ(ui->delaySlider->elapsedTime->text(), "00:00:00 (00:02:00)");

    // Opened again the slot still shows "Delay Monitor"; "None" empties it and its entry.
    dialog->setLayoutType(LayoutType::Cam, 0, 0);
    EXPECT_EQ(kind->currentText(), "Delay Monitor");
    EXPECT_EQ(cam->media(), static_cast<Media*>(delay)) << "binding never restarts the source";
    kind->setCurrentIndex(0);
    EXPECT_EQ(cam->media(), nullptr);
    EXPECT_FALSE(ui->delaySlider->isVisible());
    EXPECT_FALSE(manager.jsonObject().value("CAMERA").toObject().contains("CAM 1"));
    dialog->hide();
    // The ring is still used after the slot let go of it, so emptying a slot must not destroy the
    // delay.
    ASSERT_TRUE(delay->trySetDuration(0));
}

namespace {

// The mean colour of a tile's picture (below its label) as the view composed it.
QColor tileColour(RenderViewGL* view, NormalItem* tile)
{
    // A grab can give no picture; the invalid colour returned then lets a caller's wait try again.
    const QImage shot = view->grabPicture(2000);
    if (shot.isNull())
        return QColor();
    // Tile rectangles are in widget units, while the picture may have more pixels on a scaled
    // screen: a 3800 pixel picture of a 1900 wide view gives 2.0, and the rectangle is scaled by
    // that.
    const double ratio = double(shot.width()) / view->width();
    const QRect rect = tile->previewRect().adjusted(8, 26, -8, -8);
    const QImage part = shot.copy(QRect(int(rect.x() * ratio), int(rect.y() * ratio), int(rect.width() * ratio),
                                        int(rect.height() * ratio)));
    // The result is the pixel in the middle of the cut-out part, well away from the frame and
    // label: a part of 200 x 100 is read at (100, 50).
    const QColor c = part.isNull() ? QColor() : part.pixelColor(part.width() / 2, part.height() / 2);
    return c;
}

// The limits are wide because encoding and colour conversion shift pure blue a little. An invalid
// colour is not blue, so a failed grab cannot end a wait for blue.
bool isBlue(const QColor& c)
{
    return c.isValid() && c.blue() > 150 && c.red() < 100;
}

} // namespace

// Runs the whole path: a clip goes to the program, the program fills the ring, and CAM 1 shows the
// ring. The colour change acts as a time mark, and the time between its two appearances is the
// delay measured.
TEST_F(ConfigDialogTest, TheDelayMonitorShowsTheProgramOfTheDelayBefore)
{
    // Two seconds of red, then blue.
    const QString path = folder.path() + "/turn.mp4";
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=320x180:r=25:d=2", "-f", "lavfi", "-i",
                                "color=c=blue:s=320x180:r=25:d=3", "-filter_complex",
                                "[0][1]concat=n=2:v=1,format=yuv420p[v]", "-map", "[v]", "-c:v", "libx264", path}));
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaStream;
    SourcePath::set(p, path);
    ASSERT_TRUE(media->setMedia(LayoutType::Clip, 0, &p));
    MediaGroup* clip = slot(LayoutType::Clip, 0);
    ASSERT_TRUE(waitUntil([&] { return clip->texture() && clip->texture()->textureFbo(); }, 20000));

    // One second of delay applied in the dialog, the ring shown in CAM 1.
    OutputDelaySetup* setup = window->outputDelaySetupDialog();
    OutputDelay* delay = engine->outputDelay();
    setup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(setup));
    typeSeconds(setup->form()->delayTime, 1);
    QTest::mouseClick(setup->form()->apply, Qt::LeftButton);
    setup->hide();
    ASSERT_EQ(delay->duration(), 1.0);
    dialog->setLayoutType(LayoutType::Cam, 0, 0);
    dialog->form()->cameraConfig->inputType()->setCurrentIndex(CameraConfig::DelayMonitor);
    dialog->hide();
    ASSERT_EQ(slot(LayoutType::Cam, 0)->media(), static_cast<Media*>(delay));

    ModelManager::instance()->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CLIP 1"));
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    // The switch to CLIP 1 must be complete, or the program tile could show a mix of two pictures.
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; }, 10000));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* program = renderer->item(LayoutType::Program, 0);
    NormalItem* monitor = renderer->item(LayoutType::Cam, 0);
    ASSERT_TRUE(waitUntil([&] { return delay->isBufferFull(); }, 10000)) << "the ring fills from the program";
    ASSERT_FALSE(isBlue(tileColour(view, program)));

    // Started only once the ring is full, so a whole second of red lies between the program and
    // the monitor when blue arrives.
    clip->play(false);
    QElapsedTimer clock;
    ASSERT_TRUE(waitUntil([&] { return isBlue(tileColour(view, program)); }, 10000)) << "the clip turns blue";
    clock.start();
    EXPECT_FALSE(isBlue(tileColour(view, monitor))) << "the monitor still shows the red of a second before";
    ASSERT_TRUE(waitUntil([&] { return isBlue(tileColour(view, monitor)); }, 10000));
    // A frame lasts 40 ms at 25 frames a second, so one second should give 25. The bounds allow
    // 600 to 1600 ms, since grabbing and polling add time to both sightings.
    const double frames = clock.elapsed() / 40.0;
    EXPECT_GT(frames, 15.0) << "about 25 frames later";
    EXPECT_LT(frames, 40.0);
    // The slot lets go of the ring before its duration goes back to 0.
    media->setMedia(LayoutType::Cam, 0, nullptr);
    ASSERT_TRUE(delay->trySetDuration(0));
}
