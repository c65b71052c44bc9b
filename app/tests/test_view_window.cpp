// The switcher view on the software renderer puts on its window only the tiles that changed;
// the window, read back from the X server, shows the composed picture all the same: the moving
// program tile, a label changed on a kept tile, and the rest as the last whole picture left it.
// Under a window manager the main window is grown, maximised, restored, minimised and restored
// and covered by a dialog that closes, and after each the window shows the composed picture.
// At each of those sizes a TAKE, and a tile changed at the view's edges (the monitors at its
// left or top, a tile of the bottom row), are on the window with the picture that first has
// them, not only once the renderer next draws its whole picture.

#include "app/render/NormalItem.h"
#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/DesktopWindowManager.h"
#include "app/tests/PulsedProgramFixture.h"
#include "app/window/WindowManager.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QDialog>
#include <QGuiApplication>
#include <QWindow>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>

namespace {

// The view's window as the X server holds it, device pixels.
QImage onWindow(RenderViewGL* view)
{
    QScreen* screen = view->windowHandle() ? view->windowHandle()->screen() : QGuiApplication::primaryScreen();
    return ImageOps::converted(screen->grabWindow(view->winId()).toImage(), QImage::Format_RGB32);
}

// Pixels of a and b (same size) whose channels differ by more than 2; -1 when the sizes differ.
int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2
                || std::abs(qBlue(p) - qBlue(q)) > 2)
                ++differing;
        }
    return differing;
}

// Waits until the window, read back from the X server, is the picture the view composed (at the
// view's size); the pixels that differed at the last look go to *differing (-1: sizes apart).
bool windowShowsComposed(RenderViewGL* view, int* differing, int timeoutMs = 10000)
{
    *differing = -1;
    return apptest::waitUntil(
        [&] {
            const QImage composed = ImageOps::converted(view->grabPicture(5000), QImage::Format_RGB32);
            if (composed.isNull())
                return false;
            *differing = differingPixels(onWindow(view), composed);
            return *differing == 0;
        },
        timeoutMs);
}

NormalRenderer* tilesOf(RenderViewGL* view)
{
    return dynamic_cast<NormalRenderer*>(view->renderers().first());
}

// A view rectangle in the window's device pixels.
QRect devicePixels(const RenderViewGL* view, const QRect& rect)
{
    const double ratio = view->devicePixelRatioF();
    return QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
}

// An empty slot's tile takes a new name (the second camera slot's unless told). The picture
// that first has it puts that tile on the window alone (the rest stays as it was), and the
// window read back at once is the composed picture: the new name where it stands and everything
// else.
void expectRenamedTileOnWindow(RenderViewGL* view, const QString& name, NormalItem* empty = nullptr)
{
    NormalRenderer* tiles = tilesOf(view);
    ASSERT_NE(tiles, nullptr);
    if (!empty)
        empty = tiles->item(LayoutType::Cam, 1);
    ASSERT_NE(empty, nullptr);
    const QRect label = empty->textRect(1.0);
    ASSERT_FALSE(label.isEmpty());
    const QImage before = view->grabPicture(5000).copy(label);
    ASSERT_FALSE(before.isNull());
    view->setTitle(empty->layoutType(), empty->layoutIndex(), name);
    QImage composed;
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            composed = ImageOps::converted(view->grabPicture(5000), QImage::Format_RGB32);
            return !composed.isNull() && composed.copy(label) != before;
        },
        10000))
        << "the new name is composed";
    const QImage shown = onWindow(view);
    ASSERT_EQ(shown.size(), composed.size());
    const QRect labelPixels = devicePixels(view, label);
    EXPECT_EQ(differingPixels(shown.copy(labelPixels), composed.copy(labelPixels)), 0) << "the new name on the window";
    EXPECT_EQ(differingPixels(shown, composed), 0) << "the window shows the composed picture";
}

class ViewWindow : public apptest::PulsedProgramTest {};

TEST_F(ViewWindow, TheWindowShowsTheComposedPictureWhereOnlyTheChangedTilesArePutOnIt)
{
    ASSERT_NO_FATAL_FAILURE(startProgram("window.tqprj", 30));
    RenderViewGL* view = WindowManager::instance()->renderer();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(barsOnProgram(), nullptr);
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return engine->framesRendered() > 1 && !engine->isFading() && engine->programOpacity() >= 1.0; }, 20000))
        << "the start's fade-in ends";

    // The bars move the program tile (and the camera's) every picture; the other tiles stay.
    const double viewPixels = double(view->width()) * view->height() * view->devicePixelRatioF()
                              * view->devicePixelRatioF();
    const qint64 pictures = view->composedPictures(), pixels = view->pixelsPresented();
    ASSERT_TRUE(apptest::waitUntil([&] { return view->composedPictures() >= pictures + 12; }, 20000));
    const double share = double(view->pixelsPresented() - pixels)
                         / (double(view->composedPictures() - pictures) * viewPixels);
    EXPECT_LT(share, 0.8) << "a picture puts its changed tiles on the window, not the whole view";
    EXPECT_GT(share, 0.0);

    // An empty slot's tile takes a new name: once the composed picture has it, so has the window,
    // and the window is the composed picture throughout.
    ASSERT_NO_FATAL_FAILURE(expectRenamedTileOnWindow(view, QStringLiteral("WWWWWWWWWWWW")));
}

// One operator's round of the main window under a window manager. Each step ends once the window
// manager has done what it was asked (the view's size or the window's state is what it asked
// for); then the view's window must show the picture the view composes.
TEST_F(ViewWindow, TheWindowShowsTheComposedPictureAfterEveryChangeTheWindowManagerMakes)
{
    apptest::DesktopWindowManager manager;
    ASSERT_TRUE(manager.running) << "openbox runs on the test's display";
    ASSERT_NO_FATAL_FAILURE(startProgram("window.tqprj", 30));
    RenderViewGL* view = WindowManager::instance()->renderer();
    ASSERT_NE(view, nullptr);
    QWidget* window = view->window();
    ASSERT_NE(barsOnProgram(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000));
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return engine->framesRendered() > 1 && !engine->isFading() && engine->programOpacity() >= 1.0; }, 20000))
        << "the start's fade-in ends";
    int differing = -1;
    ASSERT_TRUE(windowShowsComposed(view, &differing)) << differing << " pixels off at the start size";
    const QSize start = view->size();
    const auto exposed = [window] { return window->windowHandle() && window->windowHandle()->isExposed(); };
    const auto maximised = [window] { return (window->windowState() & Qt::WindowMaximized) != 0; };
    const QScreen* screen = window->windowHandle()->screen();
    const QSize screenSize = screen->size();

    struct Step {
        const char* name;
        std::function<bool()> act;  // asks the window manager
        std::function<bool()> done; // what it was asked holds
    };
    QSize grown;
    const Step steps[] = {
        {"grown",
         [&] {
             grown = window->size() + QSize(screenSize.width() - window->width(), screenSize.height() - window->height()) / 2;
             return manager.xdotool({"windowsize", manager.id(window), QString::number(grown.width()),
                                     QString::number(grown.height())});
         },
         [&] { return view->width() > start.width() && view->height() > start.height(); }},
        {"maximised", [&] { return manager.wmctrl(window, {"-b", "add,maximized_vert,maximized_horz"}); },
         [&] { return maximised() && view->width() > start.width(); }},
        {"restored", [&] { return manager.wmctrl(window, {"-b", "remove,maximized_vert,maximized_horz"}); },
         [&] { return !maximised() && exposed(); }},
        {"maximised again", [&] { return manager.wmctrl(window, {"-b", "add,maximized_vert,maximized_horz"}); },
         [&] { return maximised() && view->width() > start.width(); }},
        {"minimised", [&] { return manager.xdotool({"windowminimize", manager.id(window)}); },
         [&] { return !exposed(); }},
        {"restored from the task list", [&] { return tqtest::runTool("wmctrl", {"-i", "-a", manager.id(window)}); },
         [&] { return exposed() && maximised(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.act()) << "the window manager takes the request";
        ASSERT_TRUE(apptest::waitUntil(step.done, 10000)) << "the window manager did it";
        if (!exposed())
            continue; // nothing of the window on screen to read
        EXPECT_TRUE(windowShowsComposed(view, &differing)) << differing << " pixels off";
        // From then on the view puts only what changed on the window again, and that lands.
        EXPECT_NO_FATAL_FAILURE(expectRenamedTileOnWindow(view, QString("RENAMED %1").arg(&step - steps)));
    }

    // A dialog over the monitors, then closed: what lay under it comes back.
    SCOPED_TRACE("covered by a dialog");
    QDialog dialog(window);
    dialog.setWindowTitle(QStringLiteral("Over the view"));
    dialog.resize(view->width() / 2, view->height() / 2);
    dialog.move(view->mapToGlobal(QPoint(view->width() / 4, view->height() / 4)));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 10000));
    // The dialog on the X server's picture of the view: the window is covered where it stands.
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            const QImage composed = ImageOps::converted(view->grabPicture(5000), QImage::Format_RGB32);
            return !composed.isNull() && differingPixels(onWindow(view), composed) > 0;
        },
        10000))
        << "the dialog shows over the view";
    dialog.close();
    ASSERT_TRUE(apptest::waitUntil([&] { return !dialog.isVisible(); }, 5000));
    EXPECT_TRUE(windowShowsComposed(view, &differing)) << differing << " pixels off once the dialog closed";
    EXPECT_NO_FATAL_FAILURE(expectRenamedTileOnWindow(view, QStringLiteral("UNCOVERED")));
}

// The edges of the view that a change of the tile crosses: its part on the window (what it
// draws and the lines around it) reaches past them.
struct Crossed {
    bool left = false, top = false, right = false, bottom = false;
    void add(const Crossed& other)
    {
        left |= other.left;
        top |= other.top;
        right |= other.right;
        bottom |= other.bottom;
    }
    std::string text() const
    {
        std::string edges;
        for (const auto& edge : {std::make_pair(left, "left"), std::make_pair(top, "top"),
                                 std::make_pair(right, "right"), std::make_pair(bottom, "bottom")})
            if (edge.first)
                edges += std::string(edges.empty() ? "" : ", ") + edge.second;
        return edges.empty() ? "none" : edges;
    }
};

Crossed crossed(const RenderViewGL* view, const NormalItem* tile)
{
    const QRect part = tile->drawnBounds().adjusted(-2, -2, 2, 2);
    return {part.left() < 0, part.top() < 0, part.right() >= view->width(), part.bottom() >= view->height()};
}

// The source tile lowest in the view, the leftmost of its row: a tile of the bottom row.
NormalItem* bottomRowTile(NormalRenderer* tiles)
{
    NormalItem* lowest = nullptr;
    for (NormalItem* tile : tiles->items()) {
        if (tile->layoutType() == LayoutType::Preview || tile->layoutType() == LayoutType::Program)
            continue;
        const QRect r = tile->previewRect();
        if (!lowest || r.bottom() > lowest->previewRect().bottom()
            || (r.bottom() == lowest->previewRect().bottom() && r.left() < lowest->previewRect().left()))
            lowest = tile;
    }
    return lowest;
}

// TAKE clicked: the first composed picture in which both monitors and the first camera's tally
// show the take is what the window shows there, read back at once.
void expectTakeOnWindow(RenderViewGL* view, QPushButton* take)
{
    NormalRenderer* tiles = tilesOf(view);
    ASSERT_NE(tiles, nullptr);
    NormalItem* preview = tiles->item(LayoutType::Preview, 0);
    NormalItem* program = tiles->item(LayoutType::Program, 0);
    NormalItem* camera = tiles->item(LayoutType::Cam, 0);
    ASSERT_TRUE(preview && program && camera);
    const struct {
        const char* name;
        QRect pixels;
    } parts[] = {{"PREVIEW", devicePixels(view, preview->previewRect())},
                 {"PROGRAM", devicePixels(view, program->previewRect())},
                 {"the first camera's tally", devicePixels(view, camera->textRect(1.0))}};
    // The bars have come to the monitor that shows them: a picture taken before their first
    // shows the outgoing monitor as empty as the incoming one's camera, and the take would
    // change nothing there. The bars' columns are fully saturated, the empty camera grey.
    const auto grab = [view] { return ImageOps::converted(view->grabPicture(5000), QImage::Format_RGB32); };
    const auto showsBars = [](const QImage& image, const QRect& part) {
        for (int y = part.top(); y <= part.bottom(); y += 4)
            for (int x = part.left(); x <= part.right(); x += 4) {
                if (!image.valid(x, y))
                    continue;
                const QRgb p = image.pixel(x, y);
                const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
                const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
                if (high - low > 180)
                    return true;
            }
        return false;
    };
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            const QImage now = grab();
            return !now.isNull() && (showsBars(now, parts[0].pixels) || showsBars(now, parts[1].pixels));
        },
        20000))
        << "the bars on a monitor";
    const QImage before = grab();
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(apptest::waitUntil([&] { return take->isEnabled(); }, 5000));
    QTest::mouseClick(take, Qt::LeftButton);
    QImage composed;
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            composed = ImageOps::converted(view->grabPicture(5000), QImage::Format_RGB32);
            if (composed.isNull())
                return false;
            for (const auto& part : parts)
                if (composed.copy(part.pixels) == before.copy(part.pixels))
                    return false;
            return true;
        },
        10000))
        << "the take is composed";
    const QImage shown = onWindow(view);
    ASSERT_EQ(shown.size(), composed.size());
    for (const auto& part : parts)
        EXPECT_EQ(differingPixels(shown.copy(part.pixels), composed.copy(part.pixels)), 0)
            << part.name << " on the window with the take's first picture";
}

// At the start size, grown, maximised and restored under the window manager, a TAKE and a tile
// of the bottom row renamed are on the window with the first picture that has them. Over those
// sizes the changed parts cross the view's left, top and bottom edges.
TEST_F(ViewWindow, ATakeAndTilesAtTheViewsEdgesAreOnTheWindowWithTheirFirstPicture)
{
    apptest::DesktopWindowManager manager;
    ASSERT_TRUE(manager.running) << "openbox runs on the test's display";
    ASSERT_NO_FATAL_FAILURE(startProgram("edges.tqprj", 30));
    RenderViewGL* view = WindowManager::instance()->renderer();
    ASSERT_NE(view, nullptr);
    QWidget* window = view->window();
    ASSERT_NE(barsInSlot(), nullptr);
    ModelManager* model = ModelManager::instance();
    ASSERT_NE(model, nullptr);
    // The bars on program, the empty second camera on preview.
    model->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QStringLiteral("CAM 1"));
    model->variant(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0)->setValue(QStringLiteral("CAM 2"));
    auto* take = WindowManager::instance()->videoMixerWidget()->findChild<QPushButton*>("switcher_take_btn");
    ASSERT_NE(take, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000));
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return engine->containsProgram(0, cameraSlot()) && !engine->isFading() && engine->programOpacity() >= 1.0; },
        20000))
        << "the bars on program, the start's fade-in ended";
    const QSize start = view->size();
    const QSize screen = window->windowHandle()->screen()->size();
    const auto maximised = [window] { return (window->windowState() & Qt::WindowMaximized) != 0; };
    const auto exposed = [window] { return window->windowHandle() && window->windowHandle()->isExposed(); };
    struct Size {
        const char* name;
        std::function<bool()> act;  // asks the window manager
        std::function<bool()> done; // what it was asked holds
    };
    QSize grown, grownView, whole;
    const Size sizes[] = {
        {"the start size", [] { return true; }, [] { return true; }},
        // Grown more in width than in height: the monitors, limited by their height, reach the
        // view's top.
        {"grown",
         [&] {
             grown = QSize(screen.width() - 40, window->height() + (screen.height() - window->height()) / 4);
             return manager.xdotool({"windowsize", manager.id(window), QString::number(grown.width()),
                                     QString::number(grown.height())});
         },
         [&] {
             grownView = view->size();
             return view->width() > start.width() && view->height() > start.height();
         }},
        // Judged by the view's new size, not by the state alone: the state comes first, and the
        // grown view was wider than the start's already.
        {"maximised", [&] { return manager.wmctrl(window, {"-b", "add,maximized_vert,maximized_horz"}); },
         [&] {
             whole = view->size();
             return maximised() && view->height() > grownView.height();
         }},
        {"restored", [&] { return manager.wmctrl(window, {"-b", "remove,maximized_vert,maximized_horz"}); },
         [&] { return !maximised() && exposed() && view->size() != whole; }},
    };
    Crossed met;
    int step = 0;
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        ASSERT_TRUE(size.act()) << "the window manager takes the request";
        ASSERT_TRUE(apptest::waitUntil(size.done, 10000)) << "the window manager did it";
        // The view laid out for its new size, on the window whole.
        int differing = -1;
        ASSERT_TRUE(windowShowsComposed(view, &differing)) << differing << " pixels off";
        NormalRenderer* tiles = tilesOf(view);
        ASSERT_NE(tiles, nullptr);
        NormalItem* bottom = bottomRowTile(tiles);
        ASSERT_NE(bottom, nullptr);
        const Crossed preview = crossed(view, tiles->item(LayoutType::Preview, 0));
        const Crossed program = crossed(view, tiles->item(LayoutType::Program, 0));
        const Crossed camera = crossed(view, tiles->item(LayoutType::Cam, 0));
        const Crossed row = crossed(view, bottom);
        for (const Crossed& c : {preview, program, camera, row})
            met.add(c);
        std::cout << "[ view     ] " << size.name << ": " << view->width() << "x" << view->height()
                  << ", PREVIEW crosses " << preview.text() << ", PROGRAM " << program.text() << ", CAM 1 "
                  << camera.text() << ", the bottom row " << row.text() << std::endl;
        // Twice, so that the second camera is on preview again afterwards.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_NO_FATAL_FAILURE(expectTakeOnWindow(view, take));
        }
        ASSERT_NO_FATAL_FAILURE(expectRenamedTileOnWindow(view, QString("BOTTOM %1").arg(++step), bottom));
    }
    EXPECT_TRUE(met.left && met.top && met.bottom)
        << "the changes crossed only these edges of the view: " << met.text();
}

} // namespace
