// The switcher view's tiles as the operator works them: the layout of the big tiles, the
// sources and the splitter (kept in the settings), the label's gear button, and in the running
// program a clip with four coloured quadrants shown upright in its tile, cut to program by a
// right click, selected to preview by a left click and taken by AUTO on a double click on
// PREVIEW, with the tally colours of the labels following; at the window's default size each
// tile's name and gear lie inside its own tile, and its tool tip gives the whole name; a clip
// with Autoplay on that AUTO or TAKE brings to program plays; every source tile's name reads whole
// in the composed picture, in the first row as in the others; a keyer cut on while its still is
// missing shows TAKE lit and is saved on air; the saved project's thumbnail is upright.
#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "app/render/NormalItem.h"
#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "app/render/SingleRenderer.h"
#include "app/media/MediaListWidget.h"
#include "app/switcher/DskWidget.h"
#include "app/switcher/PTZWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/ConfigDialogFixture.h"
#include "app/tests/QuadrantClip.h"
#include "app/window/WindowManager.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QFile>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using apptest::TempHome;
using apptest::waitUntil;

namespace {

constexpr int kW = 320;
constexpr int kH = 180;

bool makeQuadrantClip(const QString& path, double seconds) { return apptest::makeQuadrantClip(path, seconds, kW, kH); }

void press(NormalRenderer& renderer, QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(pos), QPointF(pos), type == QEvent::MouseMove ? Qt::NoButton : button,
                      buttons, Qt::NoModifier);
    if (type == QEvent::MouseButtonPress)
        renderer.mousePressEvent(&event);
    else if (type == QEvent::MouseMove)
        renderer.mouseMoveEvent(&event);
    else
        renderer.mouseReleaseEvent(&event);
}

} // namespace

TEST(SwitcherLayout, SplitterDefaultsKeysAndDragLimits)
{
    TempHome home;
    EXPECT_DOUBLE_EQ(NormalRenderer::defaultPosition(true, 4), 0.63522);
    EXPECT_DOUBLE_EQ(NormalRenderer::defaultPosition(false, 2), 0.68);
    EXPECT_DOUBLE_EQ(NormalRenderer::defaultPosition(false, 4), 0.73);
    EXPECT_DOUBLE_EQ(NormalRenderer::defaultPosition(false, 1), 0.73);

    RenderViewGL view;
    view.resize(1000, 1000);
    {
        NormalRenderer landscape(&view);
        landscape.initialize(QSize(1920, 1080));
        EXPECT_FALSE(landscape.isPortrait());
        QResizeEvent resize(QSize(1000, 1000), QSize());
        landscape.resizeEvent(&resize);
        const int rows = SlotCount::SourceRows;
        const int start = int(NormalRenderer::defaultPosition(false, rows) * 1000);
        EXPECT_EQ(landscape.handleRect(), QRect(QPoint(0, start), QPoint(999, start + 4)));

        // Grabbed 2 pixels into the handle; a move above row 200 is refused, as is one leaving
        // the sources less than their minimum height; an odd row counts as the next even one.
        press(landscape, QEvent::MouseButtonPress, QPoint(500, start + 2));
        press(landscape, QEvent::MouseMove, QPoint(500, 197));
        EXPECT_EQ(landscape.handleRect().top(), start) << "197 counts as 198, above 200";
        press(landscape, QEvent::MouseMove, QPoint(500, 999));
        EXPECT_EQ(landscape.handleRect().top(), start) << "the sources keep their minimum";
        press(landscape, QEvent::MouseMove, QPoint(500, 601));
        EXPECT_EQ(landscape.handleRect().top(), start + (602 - (start + 2)));
        press(landscape, QEvent::MouseButtonRelease, QPoint(500, 601));
        EXPECT_NEAR(QSettings().value("tq.splitterpos.horizontal").toDouble(), (start + 600.0 - start) / 1000, 1e-9);

        // The tiles fill the two areas: PREVIEW and PROGRAM above the handle, the sources below.
        EXPECT_TRUE(landscape.containInputs(LayoutType::Clip, 1));
        EXPECT_FALSE(landscape.containInputs(LayoutType::Clip, SlotCount::Clip));
        landscape.setTitle(LayoutType::Clip, SlotCount::Clip, "none");
        EXPECT_EQ(landscape.items().size(), 2 + SlotCount::Cam + SlotCount::Clip + SlotCount::Still + SlotCount::Me);

        // Restore puts the default back and stores it.
        landscape.restoreGui();
        EXPECT_EQ(landscape.handleRect().top(), start);
        EXPECT_DOUBLE_EQ(QSettings().value("tq.splitterpos.horizontal").toDouble(),
                         NormalRenderer::defaultPosition(false, rows));
    }
    {
        // A stored position comes back; a canvas change moves the handle 1 % further.
        QSettings().setValue("tq.splitterpos.horizontal", 0.5);
        NormalRenderer again(&view);
        again.initialize(QSize(1920, 1080));
        QResizeEvent resize(QSize(1000, 1000), QSize());
        again.resizeEvent(&resize);
        EXPECT_EQ(again.handleRect().top(), 500);
        again.canvasChange(QSize(1280, 720));
        EXPECT_EQ(again.handleRect().top(), 510);
        EXPECT_DOUBLE_EQ(QSettings().value("tq.splitterpos.horizontal").toDouble(), 0.5) << "not saved";
    }
    {
        NormalRenderer portrait(&view);
        portrait.initialize(QSize(1080, 1920));
        EXPECT_TRUE(portrait.isPortrait());
        QResizeEvent resize(QSize(1000, 1000), QSize());
        portrait.resizeEvent(&resize);
        EXPECT_EQ(portrait.handleRect(), QRect(QPoint(635, 0), QPoint(639, 999)));
        portrait.restoreGui();
        EXPECT_DOUBLE_EQ(QSettings().value("tq.splitterpos.vertical").toDouble(), 0.63522);
    }
}

TEST(SwitcherTile, GearSquareAndLabelPlaces)
{
    NormalItem tile(LayoutType::Cam, 0, QRect());
    tile.setLayoutType(LayoutType::Cam, 0);
    EXPECT_EQ(tile.displayName(), "CAM 1");
    tile.setPreviewRect(QRect(40, 30, 400, 225));
    EXPECT_EQ(tile.gearRect(), QRect(QPoint(40 + 99, 30), QPoint(40 + 118, 30 + 19)));
    EXPECT_EQ(tile.textRect(1.0), QRect(40, 30, 120, 20));
    EXPECT_EQ(tile.textRect(1.2), QRect(40, 30, 144, 24));
    EXPECT_EQ(tile.minSize(), 120);
    EXPECT_EQ(tile.colorType(), 0) << "no engine: neutral";

    NormalItem preview(LayoutType::Preview, 0, QRect());
    preview.setLayoutType(LayoutType::Preview, 0);
    NormalItem program(LayoutType::Program, 0, QRect());
    program.setLayoutType(LayoutType::Program, 0);
    EXPECT_EQ(preview.colorType(), 1);
    EXPECT_EQ(program.colorType(), 2);
    EXPECT_FALSE(program.displayName().isEmpty());
}

TEST(SwitcherSingle, ProgramAloneFitsTheViewAndAnswersForTheSlots)
{
    RenderViewGL view;
    SingleRenderer single(&view);
    EXPECT_FALSE(single.containInputs(LayoutType::Program, 0)) << "nothing before initialize";
    single.initialize(QSize(1920, 1080));
    struct Case {
        QSize canvas;
        QSize view;
        QRect picture;
    };
    const Case cases[] = {
        {{1920, 1080}, {800, 600}, QRect(0, 75, 800, 450)},
        {{1440, 1080}, {600, 600}, QRect(0, 75, 600, 450)},
        {{1080, 1920}, {800, 600}, QRect(232, 0, 337, 600)},
    };
    for (const Case& c : cases) {
        single.canvasChange(c.canvas);
        QResizeEvent resize(c.view, QSize());
        single.resizeEvent(&resize);
        EXPECT_EQ(single.programRect(), c.picture) << c.canvas.width() << "x" << c.canvas.height();
    }
    EXPECT_TRUE(single.containInputs(LayoutType::Cam, 0));
    EXPECT_TRUE(single.containInputs(LayoutType::Me, SlotCount::Me - 1));
    EXPECT_TRUE(single.containInputs(LayoutType::Program, 0));
    EXPECT_FALSE(single.containInputs(LayoutType::Preview, 0));
}

// The program over its real engine as the configuration tests run it (320 x 180 at 25 fps).
class SwitcherTilesTest : public configtest::ConfigDialogTest {
protected:
    // The picture of rect (view coordinates) as the view composed it.
    QImage tilePicture(RenderViewGL* view, const QRect& rect)
    {
        const QImage shot = view->grabPicture(2000);
        if (shot.isNull())
            return shot;
        const double ratio = double(shot.width()) / view->width();
        return shot.copy(QRect(int(rect.x() * ratio), int(rect.y() * ratio), int(rect.width() * ratio),
                               int(rect.height() * ratio)));
    }
};

TEST_F(SwitcherTilesTest, ClipTileShowsItsPictureAndClicksCutSelectAndTake)
{
    const QString clip = folder.path() + "/quadrants.mp4";
    ASSERT_TRUE(makeQuadrantClip(clip, 4));
    ASSERT_TRUE(clipInSlot(0, clip));
    slot(LayoutType::Clip, 0)->play(false);

    WindowManager* window = WindowManager::instance();
    // Tiles large enough to see a picture under their labels.
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Clip, 0);
    ASSERT_NE(tile, nullptr);
    // The operator drags the splitter up to give the sources room.
    ASSERT_TRUE(waitUntil([&] {
        return renderer->handleRect().top() == int(renderer->splitterPosition() * view->height());
    }, 5000));
    QTest::qWait(100);
    const QRect handle = renderer->handleRect();
    const QPoint grip = handle.center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, grip);
    // (QTest moves the system pointer, which another window may cover: the move goes to the view.)
    constexpr int kDropY = 270; // high enough for tiles wider than 150 px below the status bar
    QMouseEvent move(QEvent::MouseMove, QPointF(grip.x(), kDropY), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(grip.x(), kDropY));
    const int top = handle.top() + kDropY - grip.y();
    EXPECT_EQ(renderer->handleRect().top(), top);
    EXPECT_NEAR(QSettings().value("tq.splitterpos.horizontal").toDouble(), double(top) / view->height(), 1e-9);
    ASSERT_TRUE(waitUntil([&] { return tile->previewRect().width() > 150; }, 5000));
    const QRect rect = tile->previewRect();

    // The clip's quadrants, upright, in the CLIP 1 tile (below the label).
    QString why;
    bool upright = false;
    for (int attempt = 0; attempt < 40 && !upright; ++attempt) {
        QCoreApplication::processEvents();
        const QRect picture = rect.adjusted(2, 21, -2, -2);
        const QImage shot = tilePicture(view, picture);
        upright = !shot.isNull() && enginetest::quadrantsUpright(shot, &why, 60);
    }
    EXPECT_TRUE(upright) << qPrintable(why);

    // A right click cuts CLIP 1 to program; its label turns red.
    const QPoint centre = rect.center() + QPoint(0, 8);
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, centre);
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->programMedia() == slot(LayoutType::Clip, 0); }, 5000));
    EXPECT_EQ(tile->colorType(), 2);
    NormalItem* programTile = renderer->item(LayoutType::Program, 0);
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; }, 10000));
    upright = false;
    for (int attempt = 0; attempt < 40 && !upright; ++attempt) {
        QCoreApplication::processEvents();
        const QImage shot = tilePicture(view, programTile->previewRect().adjusted(2, 21, -2, -2));
        upright = !shot.isNull() && enginetest::quadrantsUpright(shot, &why, 60);
    }
    EXPECT_TRUE(upright) << "program: " << qPrintable(why);

    // CLIP 1 on preview as well: still red. A left click on CAM 1 puts it on preview (green)
    // and shows that camera in the PTZ panel.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->previewMedia() == slot(LayoutType::Clip, 0); }, 5000));
    EXPECT_EQ(tile->colorType(), 2) << "on program and preview shows program";
    NormalItem* cam = renderer->item(LayoutType::Cam, 2);
    ASSERT_NE(cam, nullptr);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, cam->previewRect().center() + QPoint(0, 8));
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->previewMedia() == slot(LayoutType::Cam, 2); }, 5000));
    EXPECT_EQ(cam->colorType(), 1);
    EXPECT_EQ(window->ptzWidget()->camera(), 2);

    // The label in the composed picture: red behind CLIP 1's name, green behind CAM 3's.
    const auto labelColour = [&](NormalItem* item) {
        const QImage label = tilePicture(view, QRect(item->previewRect().topLeft() + QPoint(2, 2), QSize(4, 4)));
        return label.isNull() ? QColor() : label.pixelColor(1, 1);
    };
    EXPECT_TRUE(waitUntil([&] {
        const QColor red = labelColour(tile), green = labelColour(cam);
        return red.red() > red.green() + 30 && green.green() > green.red() + 30;
    }, 5000));

    // A double click on CAM 3 sends nothing; one on PREVIEW takes CAM 3 to program by AUTO.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, cam->previewRect().center() + QPoint(0, 8));
    NormalItem* previewTile = renderer->item(LayoutType::Preview, 0);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, previewTile->previewRect().center());
    EXPECT_TRUE(waitUntil([&] { return engine->transition(0)->programMedia() == slot(LayoutType::Cam, 2); }, 10000));
}

TEST_F(SwitcherTilesTest, ProgramAloneShowsTheProgramUntilADoubleClickOnIt)
{
    const QString clip = folder.path() + "/quadrants.mp4";
    ASSERT_TRUE(makeQuadrantClip(clip, 4));
    ASSERT_TRUE(clipInSlot(1, clip));
    engine->setProgram(0, slot(LayoutType::Clip, 1));
    RenderViewGL* view = WindowManager::instance()->renderer();
    view->renderModeChange(7);
    auto* single = dynamic_cast<SingleRenderer*>(view->currentRenderer());
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; }, 10000));
    const QRect picture = single->programRect();
    ASSERT_GT(picture.width(), 100);
    EXPECT_NEAR(double(picture.width()) / picture.height(), 16.0 / 9.0, 0.02);

    // The program's quadrants, upright, fill the picture (below the label).
    QString why;
    bool upright = false;
    for (int attempt = 0; attempt < 40 && !upright; ++attempt) {
        QCoreApplication::processEvents();
        const QImage shot = tilePicture(view, picture.adjusted(2, 22, -2, -2));
        upright = !shot.isNull() && enginetest::quadrantsUpright(shot, &why, 60);
    }
    EXPECT_TRUE(upright) << qPrintable(why);

    // A right double click, or one beside the picture, keeps the program alone; a left one on
    // it goes back to the tiles.
    QTest::mouseDClick(view, Qt::RightButton, Qt::NoModifier, picture.center());
    EXPECT_EQ(view->renderMode(), 1);
    if (picture.left() > 4)
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(picture.left() - 3, picture.center().y()));
    else if (picture.top() > 4)
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(picture.center().x(), picture.top() - 3));
    EXPECT_EQ(view->renderMode(), 1);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, picture.center());
    EXPECT_EQ(view->renderMode(), 0);
    EXPECT_NE(dynamic_cast<NormalRenderer*>(view->currentRenderer()), nullptr);
}

TEST_F(SwitcherTilesTest, AtTheDefaultSizeEachTilesNameAndGearLieInItsOwnTileAndOpenItsOwnSettings)
{
    ASSERT_TRUE(clipInSlot(0, 4.0));
    WindowManager* window = WindowManager::instance();
    window->resize(1650, 876);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view, 900, 1650));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* clip = renderer->item(LayoutType::Clip, 0);
    ASSERT_TRUE(waitUntil([&] { return !clip->gearRect().isEmpty() && clip->previewRect().width() < 120; }, 5000))
        << "tiles narrower than a full label";
    QTest::qWait(100);

    // Every label and gear inside its own tile and in no other.
    for (NormalItem* tile : renderer->items()) {
        const QString name = tile->displayName();
        EXPECT_TRUE(tile->previewRect().contains(tile->textRect(1.0))) << qPrintable(name);
        EXPECT_TRUE(tile->previewRect().contains(tile->gearRect())) << qPrintable(name);
        for (NormalItem* other : renderer->items())
            if (other != tile) {
                EXPECT_FALSE(other->previewRect().intersects(tile->gearRect()))
                    << qPrintable(name) << " gear over " << qPrintable(other->displayName());
            }
    }

    // The gears of CAM 24 and of its neighbour CLIP 1, clicked on the view: each opens its own tile.
    for (NormalItem* tile : {renderer->item(LayoutType::Cam, SlotCount::Cam - 1), clip}) {
        QString opened;
        apptest::answerNextModal([&](QWidget* modal) {
            opened = modal->windowTitle();
            modal->close();
        });
        const QPoint gear = tile->gearRect().center();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
        EXPECT_TRUE(waitUntil([&] { return !opened.isEmpty() && !dialog->isVisible(); }, 30000));
        EXPECT_EQ(opened, tile->displayName());
    }

    // A click on CLIP 1's name puts CLIP 1 on preview and opens nothing; the tool tip there
    // gives the full name the label has no room for.
    const QRect label = clip->textRect(1.0);
    const QPoint name(label.left() + 6, label.center().y());
    bool modal = false;
    apptest::answerNextModal([&](QWidget* w) {
        modal = true;
        w->close();
    }, 1500);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, name);
    EXPECT_TRUE(waitUntil([&] { return engine->transition(0)->previewMedia() == slot(LayoutType::Clip, 0); }, 5000));
    QTest::qWait(1600);
    EXPECT_FALSE(modal);
    QHelpEvent help(QEvent::ToolTip, name, view->mapToGlobal(name));
    QApplication::sendEvent(view, &help);
    EXPECT_TRUE(waitUntil([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text(), "CLIP 1");
    QToolTip::hideText();
}

TEST_F(SwitcherTilesTest, AtTheDefaultSizeEverySourceTilesNameReadsWhole)
{
    WindowManager* window = WindowManager::instance();
    window->resize(1650, 876);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view, 900, 1650));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* cam1 = renderer->item(LayoutType::Cam, 0);
    ASSERT_TRUE(waitUntil([&] { return !cam1->gearRect().isEmpty() && cam1->previewRect().width() < 120; }, 5000))
        << "tiles narrower than a full label";
    QTest::qWait(200);
    const QImage shot = view->grabPicture(2000);
    ASSERT_FALSE(shot.isNull());
    const double ratio = double(shot.width()) / view->width();

    // The label's text as the view shows it, left of its gear: the columns of light ink, in runs
    // (a glyph or a few touching ones), each with its height.
    struct Run {
        int left, right, top, bottom;
    };
    const auto inkRuns = [&](NormalItem* tile) {
        const QRect label = tile->textRect(1.0);
        const QRect text(int(label.left() * ratio), int(label.top() * ratio),
                         int((tile->gearRect().left() - label.left()) * ratio), int(label.height() * ratio));
        QVector<Run> runs;
        for (int x = text.left(); x <= text.right(); ++x) {
            int top = -1, bottom = -1;
            for (int y = text.top(); y <= text.bottom(); ++y)
                if (QColor(shot.pixel(x, y)).lightness() > 90) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
            if (top < 0)
                continue;
            if (!runs.isEmpty() && runs.last().right == x - 1) {
                Run& r = runs.last();
                r.right = x;
                r.top = std::min(r.top, top);
                r.bottom = std::max(r.bottom, bottom);
            } else {
                runs.append({x, x, top, bottom});
            }
        }
        return runs;
    };
    // A name cut in its middle shows an ellipsis: three dots, each a tiny run, one after the other.
    const auto hasEllipsis = [](const QVector<Run>& runs) {
        int dots = 0;
        for (const Run& r : runs) {
            dots = (r.right - r.left <= 2 && r.bottom - r.top <= 2) ? dots + 1 : 0;
            if (dots >= 3)
                return true;
        }
        return false;
    };
    // The name whole, at the smallest size a label sets it in (three quarters of the window's
    // font), is at least this wide.
    QFont smallest = window->font();
    smallest.setPixelSize(QFontInfo(window->font()).pixelSize() * 3 / 4);
    const QFontMetrics metrics(smallest);
    int checked = 0;
    for (NormalItem* tile : renderer->items()) {
        if (!tile->isSource() || tile->previewRect().isEmpty())
            continue;
        const QString name = tile->displayName();
        const QVector<Run> runs = inkRuns(tile);
        ASSERT_FALSE(runs.isEmpty()) << qPrintable(name);
        EXPECT_FALSE(hasEllipsis(runs)) << qPrintable(name) << " is cut";
        EXPECT_GE(int((runs.last().right - runs.first().left + 1) / ratio), metrics.tightBoundingRect(name).width() - 2)
            << qPrintable(name) << " is cut";
        ++checked;
    }
    EXPECT_GT(checked, SlotCount::Cam) << "the camera tiles and more were read";
}

TEST_F(SwitcherTilesTest, AClipTakenToProgramByAutoOrTakeWithAutoplayOnPlays)
{
    ASSERT_TRUE(clipInSlot(0, 8.0));
    MediaGroup* clip = slot(LayoutType::Clip, 0);
    ASSERT_TRUE(clip->isAutoPlay()) << "\"Cut in auto play\" is on by default";
    WindowManager* window = WindowManager::instance();
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Clip, 0);
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));
    auto* strip = window->findChild<SwitcherMixerWidget*>();
    ASSERT_NE(strip, nullptr);
    GfxTransition* bus = engine->transition(0);
    ASSERT_NE(bus->transition(), nullptr) << "the project's first transition, a scene";

    for (const char* buttonName : {"switcher_auto_btn", "switcher_take_btn"}) {
        SCOPED_TRACE(buttonName);
        clip->setPlay(0);
        ASSERT_TRUE(waitUntil([&] { return !clip->isPlay(); }, 3000));
        engine->setProgram(0, nullptr);
        // CLIP 1 to preview by a click on its tile, then the button.
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, tile->previewRect().center() + QPoint(0, 8));
        ASSERT_TRUE(waitUntil([&] { return bus->previewMedia() == clip; }, 5000));
        auto* button = strip->findChild<QPushButton*>(buttonName);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return bus->programMedia() == clip && bus->state() == GfxTransition::Idle; }, 10000));
        EXPECT_TRUE(waitUntil([&] { return clip->isPlay(); }, 3000)) << "the clip plays on program";
        QTest::qWait(200);
        EXPECT_TRUE(clip->isPlay());
    }
    clip->setPlay(0);
}

TEST_F(SwitcherTilesTest, AKeyerCutOnWhileItsStillIsMissingShowsTakeLitAndSavesItOnAir)
{
    // DSK 1 keys STILL 1, whose list is empty (its still removed while on air, or not loaded yet).
    WindowManager* window = WindowManager::instance();
    DskWidget* dsk = window->videoMixerWidget()->dskWidgets().first();
    ModelManager::instance()->variant(CommandType::DskSelectMedia, LayoutType::Dsk, 0)->setValue(QString("STILL 1"));
    MediaGroup* still = slot(LayoutType::Still, 0);
    ASSERT_EQ(still->media(), nullptr);
    GfxTransition* keyer = engine->transition(1);

    QTest::mouseClick(dsk->ui.dskTake, Qt::LeftButton);
    EXPECT_EQ(keyer->programMedia(), still) << "the keyer holds the slot";
    EXPECT_TRUE(dsk->ui.dskTake->isChecked()) << "TAKE says it is on air";

    // The still imported: the band is on program and TAKE stays lit; the project saves it so.
    const QString file = folder.path() + "/band.png";
    QImage band(160, 40, QImage::Format_RGB32);
    band.fill(Qt::red);
    ASSERT_TRUE(band.save(file));
    window->mediaListWidget(LayoutType::Still, 0)->loadMedia({file});
    ASSERT_TRUE(waitUntil([&] { return still->media() != nullptr; }, 10000));
    EXPECT_EQ(keyer->programMedia(), still);
    EXPECT_TRUE(dsk->ui.dskTake->isChecked());
    ModelManager::instance()->saveValues();
    EXPECT_EQ(manager.jsonObject().value("COMMAND").toObject().value("DSK 1").toObject().value("[DSK] TAKE").toString(), "1");

    // TAKE again takes it off: both the keyer and the button.
    QTest::mouseClick(dsk->ui.dskTake, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return keyer->programMedia() == nullptr; }, 5000));
    EXPECT_FALSE(dsk->ui.dskTake->isChecked());
    ModelManager::instance()->saveValues();
    EXPECT_EQ(manager.jsonObject().value("COMMAND").toObject().value("DSK 1").toObject().value("[DSK] TAKE").toString(), "0");
}

TEST_F(SwitcherTilesTest, TheSavedProjectsThumbnailShowsTheProgramUpright)
{
    ASSERT_TRUE(clipInSlot(0, 4.0));
    WindowManager* window = WindowManager::instance();
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Clip, 0);
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));
    // The operator cuts CLIP 1 to program (a right click on its tile), then saves.
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, tile->previewRect().center() + QPoint(0, 8));
    ASSERT_TRUE(waitUntil([&] { return engine->transition(0)->programMedia() == slot(LayoutType::Clip, 0); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; }, 10000));
    QTest::qWait(200);
    const QString path = home.path() + "/thumb.tqprj";
    ASSERT_TRUE(window->saveProject(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    const QImage thumbnail =
        MediaManager::pixmapFrom(saved.value("APPLICATION").toObject().value("SNAPSHOT").toString()).toImage();
    ASSERT_FALSE(thumbnail.isNull());
    QString why;
    EXPECT_TRUE(enginetest::quadrantsUpright(ImageOps::converted(thumbnail, QImage::Format_RGB32), &why, 60))
        << "red top left, white bottom right: " << qPrintable(why);
}
