// The switcher view on the software renderer puts on its window only the tiles that changed;
// the window, read back from the X server, shows the composed picture all the same: the moving
// program tile, a label changed on a kept tile, and the rest as the last whole picture left it.

#include "app/render/NormalItem.h"
#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/PulsedProgramFixture.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The view's window as the X server holds it, device pixels.
QImage onWindow(RenderViewGL* view)
{
    QScreen* screen = view->windowHandle() ? view->windowHandle()->screen() : QGuiApplication::primaryScreen();
    return screen->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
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

class ViewWindow : public apptest::PulsedProgramTest {};

TEST_F(ViewWindow, TheWindowShowsTheComposedPictureWhereOnlyTheChangedTilesArePutOnIt)
{
    ASSERT_NO_FATAL_FAILURE(startProgram("window.tqprj", 30));
    RenderViewGL* view = WindowManager::instance()->renderer();
    ASSERT_NE(view, nullptr);
    auto* tiles = dynamic_cast<NormalRenderer*>(view->renderers().first());
    ASSERT_NE(tiles, nullptr);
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
    NormalItem* empty = tiles->item(LayoutType::Cam, 1);
    ASSERT_NE(empty, nullptr);
    const QRect label = empty->textRect(1.0);
    ASSERT_FALSE(label.isEmpty());
    const QImage before = view->grabPicture(5000).copy(label);
    ASSERT_FALSE(before.isNull());
    view->setTitle(LayoutType::Cam, 1, QStringLiteral("WWWWWWWWWWWW"));
    QImage composed;
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            composed = view->grabPicture(5000).convertToFormat(QImage::Format_RGB32);
            return !composed.isNull() && composed.copy(label) != before;
        },
        10000))
        << "the new name is composed";
    const QImage shown = onWindow(view);
    ASSERT_EQ(shown.size(), composed.size());
    const double ratio = view->devicePixelRatioF();
    const QRect labelPixels = QRectF(QPointF(label.topLeft()) * ratio, QSizeF(label.size()) * ratio).toAlignedRect();
    EXPECT_EQ(differingPixels(shown.copy(labelPixels), composed.copy(labelPixels)), 0) << "the new name on the window";
    EXPECT_EQ(differingPixels(shown, composed), 0) << "the window shows the composed picture";
}

} // namespace
