// The monitor windows as the operator opens them: the project's outputs name a projector of the
// program and a multiview of 10 tiles on two screens (one X screen each, on an Xvfb this
// program starts itself), the Playout button of the main window opens them full screen on
// their screens while the main view keeps painting, and what each screen shows is read back
// from the X server: the clip's quadrants upright on the projector and in the multiview's
// PROGRAM and CLIP 1 tiles, tally frames after a TAKE, black bands and black for the delayed
// program. Escape closes one window and the outputs go on; closing the last turns "PLAYOUT" off.
#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "app/render/Multiview.h"
#include "app/render/MultiviewRenderer.h"
#include "app/render/NormalItem.h"
#include "app/render/NormalRenderer.h"
#include "app/render/Projector.h"
#include "app/render/RenderViewGL.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/MonitorProjectFixture.h"
#include "app/tests/QuadrantClip.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "libcommon/image/ImageOps.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/tests/EngineTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using apptest::waitUntil;

// This program runs on an Xvfb of its own with these two X screens (the test main starts it).
extern "C" const char* const tqTestScreens = "1280x720x24,1920x1200x24";

namespace {

using monitortest::kH;
using monitortest::kW;

// Whether a window closed with Qt::WA_DeleteOnClose is gone (its deletion is deferred).
template <typename T> bool deleted(const QPointer<T>& window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
}

QColor average(const QImage& image, const QRect& rect)
{
    long r = 0, g = 0, b = 0, n = 0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

class MonitorOutputsTest : public monitortest::MonitorProjectTest {
protected:
    void SetUp() override
    {
        MonitorProjectTest::SetUp();
        if (HasFatalFailure())
            return;
        clip = folder.path() + "/quadrants.mp4";
        ASSERT_TRUE(apptest::makeQuadrantClip(clip, 6, kW, kH));
    }

    static QJsonObject row(const QScreen* screen, const QString& source)
    {
        return QJsonObject{{"DeviceName", MonitorOutput::screenText(screen)},
                           {"DisplayModeName", "180p25"},
                           {"TextureSource", source},
                           {"DeviceIdx", 0}};
    }

    bool clipInSlot(int index) { return MonitorProjectTest::clipInSlot(index, clip); }

    Variant* value(int command, int layoutType) const { return ModelManager::instance()->variant(command, layoutType, 0); }

    // The Playout button of the main window, as the operator presses it.
    void pressPlayout()
    {
        QPushButton* playout = window->form()->playout;
        ASSERT_NE(playout, nullptr);
        QTest::mouseClick(playout, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return engine->deviceOutputs() != nullptr; }, 5000)) << "the outputs did not start";
    }

    // A click on a tile of the main view.
    void clickTile(int type, int index, Qt::MouseButton button)
    {
        RenderViewGL* view = window->renderer();
        ASSERT_TRUE(apptest::viewLaidOut(view, 600));
        auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
        ASSERT_NE(renderer, nullptr);
        NormalItem* tile = renderer->item(type, index);
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(view, button, Qt::NoModifier, tile->previewRect().center() + QPoint(0, 8));
    }

    // What the screen shows, read from the X server, once check accepts it (up to timeoutMs).
    bool screenShows(QScreen* screen, const std::function<bool(const QImage&)>& check, QString* why, int timeoutMs = 10000)
    {
        QImage shot;
        const bool ok = waitUntil([&] {
            shot = ImageOps::converted(screen->grabWindow(0).toImage(), QImage::Format_RGB32);
            return !shot.isNull() && check(shot);
        }, timeoutMs);
        // TQ_KEEP_SHOTS=<folder> keeps what each screen showed last, for a look.
        if (qEnvironmentVariableIsSet("TQ_KEEP_SHOTS"))
            shot.save(qEnvironmentVariable("TQ_KEEP_SHOTS") + "/" + MonitorOutput::screenText(screen) + ".png");
        if (!ok && why)
            *why += QString(" (%1: %2x%3)").arg(MonitorOutput::screenText(screen)).arg(shot.width()).arg(shot.height());
        return ok;
    }

    QString clip;
};

} // namespace

TEST_F(MonitorOutputsTest, PlayoutOpensAProjectorAndAMultiviewOnTheirScreensBesideTheMainView)
{
    // The multiview's tiles 2 and 3 show CLIP 1 and CLIP 2.
    open(QJsonObject{{"EXTERNAL 1", row(wide, "MULTIVIEW 11")}, {"EXTERNAL 2", row(small, "PROGRAM")}});
    if (HasFatalFailure())
        return;
    manager.write("MULTIVIEW", QJsonObject{{"MULTIVIEW 10", QJsonObject{{"Sources", QJsonObject{{"0", "PREVIEW"}, {"1", "PROGRAM"}, {"2", "CLIP 1"}, {"3", "CLIP 2"}}}}}});
    ASSERT_TRUE(clipInSlot(0));
    ASSERT_TRUE(clipInSlot(1));
    ASSERT_NO_FATAL_FAILURE(pressPlayout());
    EXPECT_EQ(value(CommandType::Playout, LayoutType::System)->strValue, "1");

    auto* projector = output<Projector>();
    auto* multiview = output<Multiview>();
    ASSERT_TRUE(projector && multiview);
    EXPECT_EQ(projector->windowTitle(), "Projector - PROGRAM");
    EXPECT_EQ(projector->targetScreen(), small);
    EXPECT_EQ(projector->windowHandle()->screen(), small);
    EXPECT_EQ(projector->geometry(), small->geometry());
    EXPECT_TRUE(projector->isFullScreen());
    EXPECT_TRUE(projector->sharesEngineContext()) << "on the engine's screen";
    EXPECT_EQ(multiview->targetScreen(), wide);
    EXPECT_EQ(multiview->windowHandle()->screen(), wide);
    EXPECT_EQ(multiview->size(), QSize(1920, 1200));
    EXPECT_FALSE(multiview->sharesEngineContext()) << "an X screen of its own";
    MultiviewRenderer* tiles = multiview->renderer();
    EXPECT_EQ(tiles->canvasOffset(), QPoint(0, 60));
    const QList<NormalItem*> items = tiles->items();
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items.at(2)->layoutType(), LayoutType::Clip);

    // CLIP 1 to preview by a click on its tile in the main view, then a TAKE; CLIP 2 to preview.
    clickTile(LayoutType::Clip, 0, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->previewMedia() == slot(LayoutType::Clip, 0); }, 5000));
    // The TAKE button's value, as the switcher panel's button sends it.
    value(CommandType::SwitcherTake, LayoutType::Switcher)->click();
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->programMedia() == slot(LayoutType::Clip, 0); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; }, 10000));
    clickTile(LayoutType::Clip, 1, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->previewMedia() == slot(LayoutType::Clip, 1); }, 5000));

    // The projector's screen: the program's quadrants upright over the whole screen.
    QString why;
    EXPECT_TRUE(screenShows(small, [&](const QImage& shot) {
        why.clear();
        return enginetest::quadrantsUpright(shot.copy(QRect(8, 8, 1264, 704)), &why, 60);
    }, &why)) << "projector: " << qPrintable(why);

    // The multiview's screen: black bands of 60 rows, the program and CLIP 1 upright in their
    // tiles (above the title), a red frame around CLIP 1 (on program), a green one around CLIP 2.
    const QPoint offset(0, 60);
    const auto inside = [&](int i) {
        return items.at(i)->previewRect().translated(offset).adjusted(6, 6, -6, -60);
    };
    why.clear();
    EXPECT_TRUE(screenShows(wide, [&](const QImage& shot) {
        why.clear();
        if (average(shot, QRect(0, 0, 1920, 58)).value() > 20 || average(shot, QRect(0, 1142, 1920, 58)).value() > 20) {
            why = "no black bands";
            return false;
        }
        if (!enginetest::quadrantsUpright(shot.copy(inside(1)), &why, 60)) {
            why.prepend("PROGRAM tile: ");
            return false;
        }
        if (!enginetest::quadrantsUpright(shot.copy(inside(2)), &why, 60)) {
            why.prepend("CLIP 1 tile: ");
            return false;
        }
        const QRect clip1 = items.at(2)->previewRect().translated(offset);
        const QRect clip2 = items.at(3)->previewRect().translated(offset);
        const QColor red = average(shot, QRect(clip1.left() - 3, clip1.center().y(), 2, 20));
        const QColor green = average(shot, QRect(clip2.left() - 3, clip2.center().y(), 2, 20));
        if (!(red.red() > 200 && red.green() < 60) || !(green.green() > 200 && green.red() < 60)) {
            why = QString("tally frames %1 and %2").arg(red.name(), green.name());
            return false;
        }
        return true;
    }, &why)) << "multiview: " << qPrintable(why);
    EXPECT_GT(window->renderer()->composedPictures(), 0) << "the main view paints beside them";

    // Escape on the projector: it goes, the multiview and "PLAYOUT" stay.
    QPointer<Projector> gone(projector);
    QTest::keyClick(projector, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return deleted(gone); }, 5000));
    ASSERT_NE(engine->deviceOutputs(), nullptr);
    EXPECT_EQ(engine->deviceOutputs()->devices().size(), 1);
    EXPECT_EQ(value(CommandType::Playout, LayoutType::System)->strValue, "1");
    const qint64 before = multiview->picturesShown();
    EXPECT_TRUE(waitUntil([&] { return multiview->picturesShown() > before + 3; }, 5000)) << "the multiview goes on";

    // Escape on the multiview, the last output: the outputs stop, "PLAYOUT" goes off, the
    // setting is kept in the project.
    QPointer<Multiview> last(multiview);
    QTest::keyClick(multiview, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return deleted(last); }, 5000));
    EXPECT_EQ(engine->deviceOutputs(), nullptr);
    EXPECT_EQ(value(CommandType::Playout, LayoutType::System)->strValue, "0");
    EXPECT_FALSE(window->form()->playout->isChecked());
    const QJsonObject saved = manager.jsonObject().value("MULTIVIEW").toObject().value("MULTIVIEW 10").toObject();
    EXPECT_EQ(saved.value("Sources").toObject().value("2").toString(), "CLIP 1");
    EXPECT_EQ(saved.value("BorderStyle").toInt(), 4);
}

TEST_F(MonitorOutputsTest, AProgramProjectorLeavesBlackBandsAndTheDelayedProgramIsBlack)
{
    open(QJsonObject{{"EXTERNAL 1", row(wide, "PROGRAM")}});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(clipInSlot(0));
    engine->setProgram(0, slot(LayoutType::Clip, 0));
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; }, 10000));
    ASSERT_NO_FATAL_FAILURE(pressPlayout());
    QString why;
    // 1920 x 1080 of picture centred on the 1920 x 1200 screen: 60 black rows above and below.
    EXPECT_TRUE(screenShows(wide, [&](const QImage& shot) {
        why.clear();
        const bool bands = average(shot, QRect(0, 0, 1920, 59)).value() < 20 && average(shot, QRect(0, 1141, 1920, 59)).value() < 20;
        if (!bands)
            why = "no black bands";
        return bands && enginetest::quadrantsUpright(shot.copy(QRect(0, 62, 1920, 1076)), &why, 60);
    }, &why)) << qPrintable(why);

    // The outputs dialog offers no delayed program: a projector of it made as the factory makes
    // one shows black over the program.
    OutputInfo delayed;
    delayed.deviceType = 1;
    delayed.usage = LayoutType::ProgramDelay;
    delayed.deviceName = MonitorOutput::screenText(small);
    std::unique_ptr<IOutputDevice> device(CommandManager::CreateMonitorOutput(&delayed));
    auto* projector = dynamic_cast<Projector*>(device.get());
    ASSERT_NE(projector, nullptr);
    ASSERT_TRUE(projector->initialize(engine->projectPreset(), delayed));
    EXPECT_EQ(projector->windowTitle(), "Projector - PROGRAM(DELAY)");
    ASSERT_TRUE(projector->start());
    EXPECT_TRUE(waitUntil([&] { return projector->picturesShown() > 5; }, 5000));
    EXPECT_TRUE(screenShows(small, [&](const QImage& shot) { return average(shot, shot.rect()).value() < 10; }, &why))
        << "the delayed program shows black" << qPrintable(why);
    projector->stop();
}

namespace {

// Chooses the entry at path (submenu titles, then the entry) in the next pop-up menu, with
// clicks on the menus as the operator makes them.
void chooseInNextMenu(const QStringList& path, QPointer<QScreen>* shownOn = nullptr)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, path, shownOn] {
        // The menu shown last is the active pop-up: the deepest entry of the path it holds is
        // clicked, which opens the next submenu or chooses the entry.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        if (shownOn && menu->windowHandle())
            *shownOn = menu->windowHandle()->screen();
        for (int k = path.size() - 1; k >= 0; --k)
            for (QAction* action : menu->actions()) {
                if (action->text() != path.at(k))
                    continue;
                if (k < path.size() - 1 && action->menu() && action->menu()->isVisible())
                    return;
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                if (k == path.size() - 1) {
                    timer->stop();
                    timer->deleteLater();
                }
                return;
            }
    });
    timer->start(50);
}

} // namespace

TEST_F(MonitorOutputsTest, TheMultiviewMenuChangesSourcesAndLayoutsWhilePicturesGoOn)
{
    open(QJsonObject{{"EXTERNAL 1", row(wide, "MULTIVIEW 10")}});
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(pressPlayout());
    auto* multiview = output<Multiview>();
    ASSERT_NE(multiview, nullptr);
    MultiviewRenderer* tiles = multiview->renderer();
    ASSERT_EQ(tiles->items().size(), 9);
    const auto project = [&](int layout) {
        return manager.jsonObject().value("MULTIVIEW").toObject().value(QString("MULTIVIEW %1").arg(layout)).toObject();
    };
    const auto rightClick = [&](NormalItem* tile) {
        const QPoint at = tile->previewRect().center() + tiles->canvasOffset();
        QTest::mouseClick(multiview->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    };

    // A right click on tile 2 (CAM 1), "Source", "CLIP 2": the tile shows CLIP 2 at once and
    // the project keeps it.
    NormalItem* third = tiles->items().at(2);
    EXPECT_EQ(third->layoutType(), LayoutType::Cam);
    QPointer<QScreen> menuScreen;
    chooseInNextMenu({"Source", "CLIP 2"}, &menuScreen);
    rightClick(third);
    ASSERT_TRUE(waitUntil([&] { return third->layoutType() == LayoutType::Clip; }, 5000));
    EXPECT_EQ(menuScreen, wide) << "the menu opens on the multiview's screen";
    EXPECT_EQ(third->layoutIndex(), 1);
    EXPECT_EQ(project(9).value("Sources").toObject().value("2").toString(), "CLIP 2");

    // "Layout", "Multiview 16": sixteen tiles from the next picture on, saved under the new
    // layout's key; the 9-tile entry stays as it was.
    const QJsonObject nine = project(9);
    chooseInNextMenu({"Layout", "Multiview 16"});
    rightClick(third);
    ASSERT_TRUE(waitUntil([&] { return tiles->items().size() == 16 && !project(16).isEmpty(); }, 5000));
    EXPECT_EQ(project(9), nine);
    EXPECT_EQ(project(16).value("Sources").toObject().size(), 16);

    // Changes made while the display thread draws: every picture sees a whole setting.
    const qint64 before = multiview->picturesShown();
    for (int i = 0; i < 40; ++i) {
        MultiviewSetting next = tiles->setting();
        next.layout = i % 2 ? 13 : 4;
        next.borderStyle = i % 3 ? 4 : 1;
        tiles->setSetting(next);
        tiles->setTextPosition(i % 6);
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_TRUE(waitUntil([&] { return multiview->picturesShown() > before + 5; }, 5000)) << "pictures go on";
    EXPECT_EQ(tiles->items().size(), 13);

    // "Close" in the menu: the last output goes and "PLAYOUT" is off.
    QPointer<Multiview> last(multiview);
    chooseInNextMenu({"Close"});
    rightClick(tiles->items().at(0));
    ASSERT_TRUE(waitUntil([&] { return deleted(last); }, 5000));
    EXPECT_EQ(engine->deviceOutputs(), nullptr);
    EXPECT_EQ(value(CommandType::Playout, LayoutType::System)->strValue, "0");
}
